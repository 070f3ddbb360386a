#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class Transaction;
} // namespace fb

// The insurer that stands for the patient as the billed party ("PRIVADO").
constexpr int kPrivateInsurer = 1;
// The agenda colour of an insurer's patients when the insurer has none of its own (AGCOLOR 0 or
// empty): a pale green, as a Windows colour value (0x00BBGGRR).
constexpr std::int32_t kDefaultInsurerColour = 12639424;

// Whether a value can be stored as an insurer's colour: 0 (the default) or a plain RGB colour.
bool isInsurerColour(qint64 value);
// The colour an insurer's appointments are painted with: its AGCOLOR, or the default for 0, empty
// or anything that is not a plain RGB colour.
std::int32_t insurerColour(const QVariant& agcolor);

// "Hay <n> pacientes que utilizan este seguro" and why it cannot go.
QString insurerInUseMessage(qint64 patients);

// The insurers store: the insurers (SEGUROS) as the list "Seguros" and the editor TfSeguros2 work
// on them — one data set over every column, ordered by name, read through the data module's
// read-only transaction; a new insurer takes its ID from IDSEGUROS when it is first posted — with
// the number of documents each one has, and the commands of both windows, each one a unit of
// work. Messages and questions go through the UI service. A write that meets an insurer another
// workstation changed or deleted meanwhile is reported and nothing is written; other database
// errors go to the caller. After every write the program's shared insurer list is read again.
class InsurerStore {
public:
    explicit InsurerStore(Tdm& dm);
    ~InsurerStore();
    InsurerStore(const InsurerStore&) = delete;
    InsurerStore& operator=(const InsurerStore&) = delete;

    fb::DataSet& seguros() { return *seguros_; }
    // Reads the list and the document counts again, staying on the same insurer when it is still
    // there.
    void reload();
    // The documents (kind "SEG") an insurer has, as last read.
    int documentCount(int insurer) const { return documents_.value(insurer); }

    // The list's commands.
    void Nuevo();
    // Reads the current insurer again before it is edited; false, with a message, when another
    // workstation deleted it (it then leaves the list).
    bool reloadForEdit();
    bool Borrar();

    // The editor's commands, on the current row.
    bool isNew() const;
    // Every payment method, by name: the choices of "Forma de pago predeterminada".
    std::vector<std::pair<int, QString>> paymentMethods();
    bool Guardar();
    // Drops what was typed (a new insurer leaves the list).
    void Cancelar();
    // Stores the agenda colour (a Windows colour value; 0 = the default) and, for an insurer
    // already saved, writes it at once with whatever else was typed. A value that is not a plain
    // RGB colour is refused and nothing changes. False when nothing was stored.
    bool setAgendaColour(qint64 colour);
    bool resetAgendaColour() { return setAgendaColour(0); }
    // The colour the current insurer's appointments are painted with.
    std::int32_t agendaColour() const;

private:
    // Whether the row a command writes holds what the user typed (the editor's commands) or only
    // what the command itself did (the list's).
    enum class Typed { Yes, No };
    // Runs a command's writes as one unit of work, over both databases when `documents` is set;
    // false when the row changed elsewhere (reported) or `steps` refused.
    bool writeUnit(Typed typed, bool documents,
                   const std::function<bool(fb::Transaction& main, fb::Transaction* docs)>& steps);
    qint64 patientsUsing(fb::Transaction& tr, int insurer);
    void readDocumentCounts();
    // After a write: the shared list and this one read again, on the given insurer.
    void afterWrite(int insurer);

    Tdm& dm_;
    std::unique_ptr<fb::DataSet> seguros_;
    QHash<int, int> documents_;
};

} // namespace pv
