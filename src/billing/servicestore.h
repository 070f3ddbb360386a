#pragma once

#include "platform/money/money.h"
#include "platform/report/reportdata.h"
#include "platform/report/reporttemplate.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class RowChangedElsewhere;
class Transaction;
} // namespace fb

// The columns the service list may be ordered by (its two column titles).
const QStringList& serviceOrderColumns();
// The list's select: every service, or those whose name contains the bound :BUSCAR, in the order
// of `order` when it is one of serviceOrderColumns(), by name otherwise.
QString serviceListSql(bool searching, const QString& order);

// What became of the service editor's "Guardar": which field the user is sent back to, or
// NotSaved when the row changed or went elsewhere (already told).
enum class ServiceSave { Saved, CodeProblem, NameProblem, NotSaved };

// "Ver" of "Servicios por seguro": every rate table, or only those where the service has a price,
// a name or a code.
enum class PriceFilter { Todos, ConDatos };

// One rate table (insurer and tariff, 0 the insurer's default table) with the service's price in
// it, as "Servicios por seguro" shows and saves it.
struct ServicePriceRow {
    int insurer = 0;
    QString insurerName;
    int tariff = 0;
    QString tariffName; // empty for the default rate table
    QString caption;    // "Seguro - Baremo": the insurer, and " - " and the rate table when it has a name
    QString nombre;     // the service's name for the insurer
    QString codigoExt;  // the insurer's code for the service
    Money precio;
    std::optional<int> porcentaje; // the service's own co-payment percentage in this table
    bool stored = false;           // the table had a row for the service when it was read

    // A row worth keeping: a price, or a name or code that is not blank.
    bool hasData() const;
    bool operator==(const ServicePriceRow&) const = default;
};

// The prices of one service as they were read; what a save checks is still stored.
struct ServicePrices {
    QString code;
    PriceFilter filter = PriceFilter::Todos;
    std::vector<ServicePriceRow> rows;
};

// Reads the prices of a service in every rate table (PriceFilter::Todos) or in those where it has
// a row, ordered by insurer and rate-table name: one query.
ServicePrices readServicePrices(fb::Transaction& tr, const QString& code, PriceFilter filter);

// A price as typed in the grid: digits with at most two decimals after a comma or a full stop;
// empty is 0. Otherwise `problem` says what is wrong.
struct PriceEntry {
    std::optional<Money> value;
    QString problem;
};
PriceEntry parsePrice(const QString& text);
// A price as the grid and the print show it: "0,40", "1250,00".
QString priceText(Money price);
// The largest price a price column holds (NUMERIC(8,2)).
constexpr Money kMaxPrice = Money::fromCents(99999999);
// What is wrong with one rate table's price, name and code for a service, one line each, each
// line starting with `caption` (which row it is).
QStringList priceEntryProblems(const QString& caption, Money price, const QString& name, const QString& code);

// What became of "Guardar cambios": Reload when the prices changed elsewhere and the user wants to
// see them as they now are (what was typed is let go).
enum class PricesSave { Saved, NotSaved, Reload };

// "Imprimir" of "Servicios por seguro": the caption [texto] and the practice [nomreg] at the top,
// then a line per rate table of the data set "Precios" (SEGURO, NOMBRE, CODIGOEXT, PRECIO).
report::ReportTemplate servicePricesTemplate();
std::unique_ptr<report::MemoryTable> servicePricesReportRows(const std::vector<ServicePriceRow>& rows);

// The services store: the service catalogue (SERVICIOS) as the list and its editor work on it,
// the deletion of a service with its prices and pending lines, and the prices of one service in
// every rate table ("Servicios por seguro"). Every write is one unit of work; messages and
// questions go through the UI service. A service another workstation changed or deleted meanwhile
// is reported and nothing is written; other database errors reach the caller.
class ServiceStore {
public:
    explicit ServiceStore(Tdm& dm);
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    fb::DataSet& servicios() { return *servicios_; }

    // The list: the search text (the name contains it, literally) and the active order column.
    void setSearch(const QString& text);
    const QString& search() const { return search_; }
    // False, and nothing changes, for a column that is not one of serviceOrderColumns().
    bool setOrder(const QString& column);
    const QString& order() const { return order_; }
    // Reads the list again with the search and the order, keeping the current service when it is
    // still listed.
    void reload();
    // Moves to the first listed service whose name starts with the letter (capitals as given).
    bool locateLetter(QChar letter);

    // The list's commands.
    bool Nuevo();
    // Reads the current service again before it is edited; false, with a message, when another
    // workstation deleted it (it then leaves the list).
    bool reloadForEdit();
    bool Borrar();

    // The editor's commands, on the current row.
    bool isNew() const;
    ServiceSave Guardar();
    void Cancelar();

    // "Servicios por seguro".
    ServicePrices loadPrices(const QString& code, PriceFilter filter);
    // Checks the rows, then, as one unit of work, replaces every price of the service with a row
    // per rate table that has data, each keeping its stored co-payment percentage. A rate table
    // the user did not change keeps what is stored now, so changes another workstation saved
    // meanwhile to other rate tables survive. Refused, with nothing written, when a row is not
    // valid, when the service was deleted elsewhere, or when another workstation changed a rate
    // table the user changed too (the user is asked whether to load the prices again).
    PricesSave savePrices(const ServicePrices& loaded, const std::vector<ServicePriceRow>& rows);

private:
    void reportChangedElsewhere(const fb::RowChangedElsewhere& e);

    Tdm& dm_;
    std::unique_ptr<fb::DataSet> servicios_;
    QString search_;
    QString order_;
};

} // namespace pv
