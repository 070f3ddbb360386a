#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class Transaction;
struct TableDescription;
} // namespace fb

// What the "Facturación" tab shows of the entity's series and counters.
struct SeriesTab {
    QString series;                 // empty: the entity has no series yet
    QString seriesLabel;            // "Serie actual : A" / "No ha introducido una serie de facturas."
    QString correctiveSeriesLabel;  // "Serie actual : AR" / the same text
    QString counterLabel;           // "Ultima factura emitida : 41"; empty without series
    QString correctiveCounterLabel; // the same for the corrective counter
    QString seriesButton;           // "Cambiar serie" / "Introducir serie"
    bool countersEnabled = false;   // "Cambiar Contadores"
    // The counters' values, for the "Contadores" page (nothing when a counter is missing).
    std::optional<qint64> counter;
    std::optional<qint64> correctiveCounter;
};

// A row of "Ver series utilizadas": one of the entity's counters.
struct UsedSeries {
    QString series;      // the counter's name after its nine first characters (FRA + six digits)
    qint64 lastNumber;   // the counter's value
    QString lastInvoice; // the date of the invoice with that series and number, or "???"
};

// What became of a new series typed on the "Serie de facturación" page.
enum class SeriesOutcome {
    Nothing,   // the field was empty
    Refused,   // a bad series, or the user did not want to reuse one: the field is cleared
    NotStored, // the write did not go through (reported): the field stays
    Stored,    // the entity has the series, with its counters
};

// What became of a save of the entity editor.
enum class EntitySave {
    Saved,
    Refused, // validation failed or the row changed elsewhere; the editor stays with what was typed
    LetGo,   // the row changed or went elsewhere and the user let the typed changes go
};

// The invoicing entities ("Empresas - Profesionales"): the list and its editor over EMPRESAS
// (every column, keyed on ID, which IDEMPRESAS gives when a new row is posted, read through the
// read-only transaction), how many documents each entity has, and the entity's invoice series
// and their counters. Every write is one unit of work; messages and questions go through the UI
// service. A row another workstation changed or deleted meanwhile is reported and never written
// over; other database errors are not caught.
//
// Counter names come only from counterName() and counterPrefix() with the entity's id and a
// checked series; counters are made, set and dropped with CREATE / ALTER / DROP SEQUENCE, and a
// value written into one is an integer the program formats, never typed text.
class EntityStore {
public:
    explicit EntityStore(Tdm& dm);
    ~EntityStore();
    EntityStore(const EntityStore&) = delete;
    EntityStore& operator=(const EntityStore&) = delete;

    static const fb::TableDescription& table();
    static constexpr int kNewEntityColour = 15780518; // F0CAA6: the light blue of invoice headers

    // "select * from empresas order by nombre", with the calculated field DOC (the entity's
    // documents) for the list's "Doc" column.
    fb::DataSet& empresas() { return *empresas_; }
    // Reads the list and the document counts again; the current row stays on `id` when given.
    void refresh(std::optional<int> id = std::nullopt);
    int documentCount(int id) const;

    // The list's commands.
    // A new entity with its starting values, in insert state until the editor saves or cancels.
    void Nuevo();
    // Reads the current entity again before it is edited; false, with a message, when another
    // workstation deleted it (it then leaves the list).
    bool reloadForEdit();
    // Deletes the current entity after its checks and the user's yes: its counters, its documents
    // and the row, in one unit over both databases. True when it was deleted.
    bool Borrar();
    // Why the entity cannot be deleted (its invoices, its pending service lines); empty if it can.
    QString deletionRefusal(fb::Transaction& reader, int id);

    // The editor's commands, on the current row.
    // Opens the editor on the row: an IRPFSW that is neither S nor N becomes N and is written.
    // False, with the reason shown, when the row cannot be opened (deleted elsewhere).
    bool prepareEditor();
    EntitySave Guardar();
    // The data-protection footnote (RTF) of the entity, and the edited one, saved by "Guardar".
    QByteArray lopdText() const;
    void setLopdText(const QByteArray& rtf);

    // The "Facturación" tab.
    SeriesTab seriesTab();
    // A new series: checked; when its counter exists, reused only on the user's yes; then, in one
    // unit, stored in the row (with whatever else was typed, as "Guardar" checks it) and its two
    // counters made where missing, starting at 0.
    SeriesOutcome NuevaSerie(const QString& typed);
    // "Cambiar Contadores": both counters of the current series to the typed whole numbers.
    bool CambiarContadores(const QString& last, const QString& lastCorrective);
    // "Arreglar contadores": both counters to the highest invoice numbers of their series.
    bool ArreglarContadores();
    std::vector<UsedSeries> seriesUtilizadas();

private:
    int currentId() const;
    QString currentSeries() const;
    void readDocumentCounts();

    Tdm& dm_;
    std::unique_ptr<fb::DataSet> empresas_;
    QHash<int, int> documents_;
};

// The checks of the editor's values before anything is written: one line per failure.
QStringList entityProblems(const QString& name, const QVariant& irpfPercent);

} // namespace pv
