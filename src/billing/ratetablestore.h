#pragma once

#include "platform/money/money.h"
#include "platform/report/reportdata.h"
#include "platform/report/reporttemplate.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class Transaction;
} // namespace fb

// The price of a service in a rate table (insurer, tariff; tariff 0 the insurer's default table):
// the one source of prices, with no fallback to another table. nullopt when the service is not in
// that rate table; a row with an empty price is priced 0.
std::optional<Money> ratePrice(fb::Transaction& tr, int insurer, int tariff, const QString& code);

// The name of the default rate table, which has no TARIFAS row (tariff 0).
QString defaultRateTableName();

// One entry of a chooser: a key and the text shown.
struct RateChoice {
    int key = 0;
    QString name;
    bool operator==(const RateChoice&) const = default;
};

// One rate table of one insurer, as the destination and increase lists show it: the insurer's
// name for its default table, "insurer - table" for the others.
struct RateTableRef {
    int insurer = 0;
    int tariff = 0;
    QString caption;
    bool operator==(const RateTableRef&) const = default;
};

// Every insurer ordered by name.
std::vector<RateChoice> readInsurers(fb::Transaction& tr);
// The "Baremo" chooser of an insurer: "PREDETERMINADO" (0), then its TARIFAS by name.
std::vector<RateChoice> readRateTables(fb::Transaction& tr, int insurer);
// Every rate table of every insurer: for each insurer by name its default table, then its TARIFAS
// by name.
std::vector<RateTableRef> readAllRateTables(fb::Transaction& tr);

// "Ver": every service of the catalogue, or only those with a price, a name or a code in the table.
enum class RateFilter { Todos, ConDatos };

// One service of the catalogue in one rate table, as the grid shows it.
struct RateRow {
    QString codser; // the service code
    QString nomgen; // the service's internal name
    QString nomcom; // the name for the insurer
    QString codigo; // the insurer's code (SERVICIOCIA.CODIGOEXT)
    Money pvp;
    std::optional<int> porcentaje; // the service's own co-payment percentage, carried unchanged
    bool stored = false;           // the table had a row for the service when it was read

    // A row worth storing: a price, or a name or code that is not blank.
    bool hasData() const;
    // What the grid lets the user change is the same.
    bool sameEntry(const RateRow& other) const;
    bool operator==(const RateRow&) const = default;
};

// A rate table's rows as they were read: what a save checks is still stored.
struct RateTableRows {
    int insurer = 0;
    int tariff = 0;
    RateFilter filter = RateFilter::Todos;
    std::vector<RateRow> rows; // by internal name
};

RateTableRows readRateTableRows(fb::Transaction& tr, int insurer, int tariff, RateFilter filter);

// The new price of an increase by `percent` (two decimals): price × (1 + percent / 100), exact,
// rounded to the cent half to even.
Money increasedPrice(Money price, Money percent);
// The percentage as the question quotes it: "10", "2,5", "-3".
QString percentText(Money percent);

// What "Copiar Baremo" is asked to do.
enum class WhenExisting { Reemplazar, Conservar };
enum class WhenExtra { Conservar, Eliminar };
struct RateCopy {
    std::optional<RateTableRef> origin;
    std::vector<RateTableRef> destinations;
    bool copyName = true;
    bool copyCode = true;
    bool copyPrice = true;
    std::optional<WhenExisting> existing;
    std::optional<WhenExtra> extra;
};
// One line per thing missing from the request; empty when it can run.
QStringList rateCopyProblems(const RateCopy& copy);

// Progress of a long operation: steps done of the total.
using RateProgress = std::function<void(int done, int total)>;

// What became of "Guardar cambios": Reload when the table changed elsewhere and the user wants to
// see it as it now is (what was typed is let go).
enum class RateSave { Saved, NotSaved, Reload };

// "Imprimir" of "Baremos": [nomreg] and [texto] at the top, then a line per row of the data set
// "Baremo" (CODSER, NOMGEN, NOMCOM, CODIGO, PVP).
report::ReportTemplate rateTableTemplate();
std::unique_ptr<report::MemoryTable> rateTableReportRows(const std::vector<RateRow>& rows);

// The rate-table store: the lists the three rate-table windows choose from, the rows of one rate
// table, and every write of them as one unit of work: saving a table, creating, renaming and
// deleting one, copying one onto others and increasing prices. Messages and questions go through
// the UI service. A rate table another workstation deleted or changed meanwhile is reported and
// nothing is written; other database errors reach the caller with nothing written.
class RateTableStore {
public:
    explicit RateTableStore(Tdm& dm);

    std::vector<RateChoice> insurers();
    std::vector<RateChoice> rateTables(int insurer);
    std::vector<RateTableRef> allRateTables();
    RateTableRows loadRows(int insurer, int tariff, RateFilter filter);

    // Checks the rows, then as one unit replaces the table's prices with a row per service that has
    // data, each keeping its stored co-payment percentage. A service the user did not change keeps
    // what is stored now, so another workstation's changes to other services survive. Refused, with
    // nothing written, when a row is not valid, when the table or its insurer was deleted
    // elsewhere, or when another workstation changed a service the user changed too (the user is
    // asked whether to load the table again).
    RateSave save(const RateTableRows& loaded, const std::vector<RateRow>& rows);

    // "Nuevo baremo": asks the name; the new table's key, or nullopt when nothing was created.
    std::optional<int> createRateTable(int insurer, const QString& insurerName);
    // "Editar baremo": asks the new name; true when the table was renamed.
    bool renameRateTable(int insurer, int tariff, const QString& currentName);
    // "Eliminar baremo": asks, then deletes the table's prices and the table as one unit; visits
    // and service lines that name it are left as they are. True when deleted.
    bool deleteRateTable(int insurer, int tariff, const QString& name);

    // "Copiar": validation, the question, then one unit over every destination; "Copia terminada."
    // True when the copy was committed.
    bool copy(const RateCopy& request, const RateProgress& progress = {});
    // "Ok" of "Aumentar Baremos": validation, the question, then one unit over the tables;
    // "Proceso terminado.". True when the increase was committed.
    bool increase(const std::vector<RateTableRef>& tables, Money percent, const RateProgress& progress = {});

private:
    Tdm& dm_;
};

} // namespace pv
