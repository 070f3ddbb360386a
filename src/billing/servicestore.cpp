/*
 * Keeps the service catalogue and each service's prices across every insurer's rate tables. A data
 * set over SERVICIOS is shared by reload, Nuevo, Guardar, Borrar and the search and order setters.
 * setSearch and setOrder only record values, and reload applies them. Guardar validates, posts in
 * a unit of work, then calls reload. Prices are read per service with readServicePrices, checked
 * by priceEntryProblems and parsed by parsePrice. savePrices merges the user's rows with what is
 * stored now and rewrites all of the service's SERVICIOCIA rows in one locked unit; the two report
 * helpers turn rows into a printable listing.
 */
#include "billing/servicestore.h"

#include "billing/listingtemplate.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

#include <QRegularExpression>
#include <map>
#include <utility>

namespace pv {

namespace {

// The data set's table: it writes these three columns and identifies a row by ID, which the
// constructor has generated from IDSERVICIOS when a new row is posted.
const fb::TableDescription kServicios = {
    QStringLiteral("SERVICIOS"),
    {QStringLiteral("ID"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")},
    {QStringLiteral("ID")}};

// Lengths of the SERVICIOCIA columns the prices window writes.
constexpr int kNombreLength = 80;
// Both limits are checked against trimmed text, the same text savePrices writes, so surrounding
// blanks never count toward the length.
constexpr int kCodigoExtLength = 20;

// Used twice by Borrar: once before the question and once inside the unit, when a line was
// invoiced meanwhile.
QString invoicedMessage(qint64 lines) {
    return QStringLiteral("Este servicio aparece en %1 facturas").arg(lines) + lineBreak() +
           QStringLiteral("y por lo tanto no se puede borrar");
}

// invoiced=true counts lines with idfra<>0 and false those with idfra=0, the pending ones. Taking
// the transaction lets Borrar count through its writer, inside the unit that deletes.
qint64 countLines(fb::Transaction& tr, const QString& code, bool invoiced) {
    return fb::value::toInt64(
        fb::queryValue(tr,
                       invoiced ? QStringLiteral("select count(*) from fralin where codser=? and idfra<>0")
                                : QStringLiteral("select count(*) from fralin where codser=? and idfra=0"),
                       {code}));
}

// The service's price in every rate table of every insurer: the insurers' extra tables and their
// default one (tariff 0, no name), each joined with the service's row in it. The code is a
// condition of the join (which the unique index on insurer, tariff and code answers), so with every
// table listed those without a row come with empty values; the other filter keeps those with one.
QString pricesSql(PriceFilter filter) {
    // Each insurer gets one synthetic row with tariff 0 and name '', so in "order by segnom,
    // tarnom" its default table sorts before its named tables. segid and tarid break ties between
    // equal names. The single ? is the service code.
    QString sql = QStringLiteral(
        "select xxx.*, sc.codigo, sc.nombre as sernomcom, sc.codigoext, sc.precio, sc.porcentaje as serpor "
        "from (select s.id as segid, s.nombre as segnom, t.id as tarid, t.nombre as tarnom, "
        "t.porcentaje as tarpor, t.copago from seguros s, tarifas t where s.id=t.cia "
        "union all "
        "select s.id as segid, s.nombre as segnom, 0 as tarid, '' as tarnom, s.porcentaje as tarpor, "
        "s.copago "
        "from seguros s) xxx "
        "left outer join serviciocia sc on xxx.segid=sc.cia and xxx.tarid=sc.tarifa and sc.codigo=?");
    // A where clause after a left join drops every table whose joined row is null, so only tables
    // with a stored row remain.
    if (filter == PriceFilter::ConDatos)
        sql += QStringLiteral(" where sc.codigo is not null");
    return sql + QStringLiteral(" order by segnom, tarnom, segid, tarid");
}

using TableKey = std::pair<int, int>;

// A rate table is identified by (insurer, tariff); an insurer's default table is (insurer, 0).
TableKey keyOf(const ServicePriceRow& row) {
    return {row.insurer, row.tariff};
}

// What the user can change in a row.
bool sameEntry(const ServicePriceRow& a, const ServicePriceRow& b) {
    // Texts are compared as they stand, so an added trailing blank counts as a change; stored and
    // porcentaje are not compared.
    return a.nombre == b.nombre && a.codigoExt == b.codigoExt && a.precio == b.precio;
}

// Whether a rate table's row is stored as it was read.
bool sameStored(const ServicePriceRow& read, const ServicePriceRow* now) {
    // Cases: no row read and none now is the same; a row read but gone now is different; no row
    // read but one now is different; a row read and a row now are the same only when the entries
    // match.
    if (!now)
        return !read.stored;
    return read.stored && sameEntry(read, *now);
}

// The rows to write for the service, one per rate table: the user's where the user changed it,
// and otherwise what is stored now, so another workstation's changes to other rate tables are
// kept. Each keeps the co-payment percentage stored now. Nothing when a rate table the user
// changed was changed elsewhere too, differently.
std::optional<std::vector<ServicePriceRow>> mergePrices(const std::vector<ServicePriceRow>& loaded,
                                                        const std::vector<ServicePriceRow>& mine,
                                                        const std::vector<ServicePriceRow>& now) {
    // emplace keeps the first row of a duplicate key. Entries of `stored` are erased as the user's
    // rows match them, so what remains afterwards are the tables the window did not show.
    std::map<TableKey, const ServicePriceRow*> read, stored;
    for (const ServicePriceRow& row : loaded)
        read.emplace(keyOf(row), &row);
    for (const ServicePriceRow& row : now)
        stored.emplace(keyOf(row), &row);
    std::vector<ServicePriceRow> merged;
    for (const ServicePriceRow& row : mine) {
        const auto inStore = stored.find(keyOf(row));
        const ServicePriceRow* current = inStore == stored.end() ? nullptr : inStore->second;
        const auto wasRead = read.find(keyOf(row));
        // A default row with blank texts and the default price, standing for a table the window
        // showed without a row.
        static const ServicePriceRow nothing; // a rate table the service had no row in
        const ServicePriceRow& before = wasRead == read.end() ? nothing : *wasRead->second;
        if (current)
            stored.erase(inStore);
        // Not changed by the user: the current stored row is written back as it is. When no row
        // exists now, nothing is written, so a price removed elsewhere stays removed.
        if (sameEntry(row, before)) {
            if (current)
                merged.push_back(*current);
            continue;
        }
        // Example: read 10, typed 12, stored now 11 gives a conflict and nullopt. Stored now 12
        // agrees with the user, so no conflict. Stored now 10 means nothing changed elsewhere, so
        // 12 is written.
        const bool changedElsewhere = !sameStored(before, current);
        if (changedElsewhere && !(current && sameEntry(row, *current)))
            return std::nullopt;
        ServicePriceRow written = row;
        // The percentage comes from the row stored now, or is null when the table has no row now;
        // what the window read is ignored.
        written.porcentaje = current ? current->porcentaje : std::nullopt;
        merged.push_back(std::move(written));
    }
    // Rate tables the window did not show (or that got a price since).
    for (const auto& [key, row] : stored)
        merged.push_back(*row);
    return merged;
}

// One line per row that cannot be stored; empty when every row can.
QStringList rowProblems(const std::vector<ServicePriceRow>& rows) {
    // Collects the problems of every row, so the warning lists them all at once.
    QStringList problems;
    for (const ServicePriceRow& row : rows)
        problems << priceEntryProblems(row.caption, row.precio, row.nombre, row.codigoExt);
    return problems;
}

} // namespace

// Negative and too high are exclusive checks on the price. The name and code lengths are checked
// independently, so one row can yield up to three lines, each prefixed by the row's caption.
QStringList priceEntryProblems(const QString& caption, Money price, const QString& name,
                               const QString& code) {
    QStringList problems;
    if (price < Money())
        problems << caption + QStringLiteral(": el precio no puede ser negativo.");
    else if (price > kMaxPrice)
        problems << caption + QStringLiteral(": el precio no puede pasar de 999999,99.");
    if (name.trimmed().size() > kNombreLength)
        problems << caption + QStringLiteral(": el nombre para el seguro no puede pasar de %1 letras.")
                                  .arg(kNombreLength);
    if (code.trimmed().size() > kCodigoExtLength)
        problems << caption + QStringLiteral(": el código del seguro no puede pasar de %1 letras.")
                                  .arg(kCodigoExtLength);
    return problems;
}

// The first column is the default order and the fallback for an unknown one.
const QStringList& serviceOrderColumns() {
    static const QStringList columns = {QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")};
    return columns;
}

// An order not in the list falls back to NOMBRE, e.g. "NIF" gives "order by nombre"; "CODIGO"
// gives "order by codigo".
QString serviceListSql(bool searching, const QString& order) {
    // Only a whitelisted column name ever reaches the text; the search is a bound value.
    const QString column = serviceOrderColumns().contains(order) ? order : serviceOrderColumns().front();
    return QStringLiteral("select * from servicios") +
           (searching ? QStringLiteral(" where nombre containing :BUSCAR") : QString()) +
           QStringLiteral(" order by ") + column.toLower();
}

// A row with a zero price and blank texts has no data: savePrices skips it, which removes that
// table's stored price for the service.
bool ServicePriceRow::hasData() const {
    return !precio.isZero() || !nombre.trimmed().isEmpty() || !codigoExt.trimmed().isEmpty();
}

// The caption is the insurer's name alone for a default table and "insurer - table" otherwise.
// stored is true when the left join found a row, shown by a non-null CODIGO. porcentaje stays
// nullopt when SERPOR is null.
ServicePrices readServicePrices(fb::Transaction& tr, const QString& code, PriceFilter filter) {
    ServicePrices prices;
    prices.code = code;
    prices.filter = filter;
    fb::Statement select(tr, pricesSql(filter));
    select.execute({code});
    while (select.next()) {
        ServicePriceRow row;
        row.insurer = select.asInt("SEGID");
        row.insurerName = select.asString("SEGNOM");
        row.tariff = select.asInt("TARID");
        row.tariffName = select.asString("TARNOM");
        row.caption = row.tariffName.isEmpty() ? row.insurerName
                                               : row.insurerName + QStringLiteral(" - ") + row.tariffName;
        row.stored = !select.isNull("CODIGO");
        row.nombre = select.asString("SERNOMCOM");
        row.codigoExt = select.asString("CODIGOEXT");
        row.precio = select.asMoney("PRECIO");
        if (!select.isNull("SERPOR"))
            row.porcentaje = select.asInt("SERPOR");
        prices.rows.push_back(std::move(row));
    }
    return prices;
}

// Blank text is a zero price with no message. Examples: " 025,5" gives whole "25" and decimals
// "5", so 2550 cents. ",5" gives 50 cents. "-0,00" is accepted as zero. "." has no digits and
// "1.234,5" does not match, so both are errors. "1,500" is refused for its three decimals.
PriceEntry parsePrice(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {Money(), {}};
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch m = number.match(t);
    QString whole = m.captured(2);
    const QString decimals = m.captured(3);
    if (!m.hasMatch() || (whole.isEmpty() && decimals.isEmpty()))
        return {std::nullopt, QStringLiteral("El precio debe ser un número, por ejemplo 25,50.")};
    // Leading zeros are stripped before the length check, so "0000012" passes as 12.
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    const bool zero = whole.isEmpty() && decimals.count(u'0') == decimals.size();
    if (m.captured(1) == u'-' && !zero)
        return {std::nullopt, QStringLiteral("El precio no puede ser negativo.")};
    if (decimals.size() > 2)
        return {std::nullopt, QStringLiteral("El precio no puede tener más de dos decimales.")};
    if (whole.size() > 6)
        return {std::nullopt, QStringLiteral("El precio no puede pasar de 999999,99.")};
    // The decimals are padded and cut to two digits: "5" becomes "50", "" becomes "00".
    const qint64 cents = whole.toLongLong() * 100 + (decimals + QStringLiteral("00")).left(2).toLongLong();
    return {Money::fromCents(cents), {}};
}

// Shows the decimal comma that parsePrice accepts back.
QString priceText(Money price) {
    return price.toString().replace(u'.', u',');
}

report::ReportTemplate servicePricesTemplate() {
    // The field names match those servicePricesReportRows fills, and the price is printed as
    // priceText makes it.
    return columnListingTemplate(QStringLiteral("Servicios por seguro"), QStringLiteral("Precios"),
                                 {{"SEGURO", "Seguro - Baremo", 0, 66},
                                  {"NOMBRE", "Nombre para el seguro", 66, 66},
                                  {"CODIGOEXT", "Código del seguro", 132, 36},
                                  {"PRECIO", "Precio", 168, 0, true}});
}

std::unique_ptr<report::MemoryTable> servicePricesReportRows(const std::vector<ServicePriceRow>& rows) {
    auto table = std::make_unique<report::MemoryTable>(
        QStringList{QStringLiteral("SEGURO"), QStringLiteral("NOMBRE"), QStringLiteral("CODIGOEXT"),
                    QStringLiteral("PRECIO")});
    for (const ServicePriceRow& row : rows) {
        const int r = table->append();
        table->setValue(r, QStringLiteral("SEGURO"), row.caption);
        table->setValue(r, QStringLiteral("NOMBRE"), row.nombre);
        table->setValue(r, QStringLiteral("CODIGOEXT"), row.codigoExt);
        table->setValue(r, QStringLiteral("PRECIO"), priceText(row.precio));
    }
    return table;
}

// The data set reads through the reading transaction; the order starts as the first allowed
// column.
ServiceStore::ServiceStore(Tdm& dm)
    : dm_(dm), servicios_(std::make_unique<fb::DataSet>(dm.reading())),
      order_(serviceOrderColumns().front()) {
    servicios_->setTable(kServicios);
    servicios_->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDSERVICIOS"), fb::KeyTiming::OnPost);
}

ServiceStore::~ServiceStore() = default;

// Takes effect only at the next reload.
void ServiceStore::setSearch(const QString& text) {
    search_ = text;
}

// A column not in the list is refused and the current order is kept.
bool ServiceStore::setOrder(const QString& column) {
    if (!serviceOrderColumns().contains(column))
        return false;
    order_ = column;
    return true;
}

// The current row's ID is kept only while browsing a row, so the reopened list comes back to the
// same service. BUSCAR is bound only when the SQL has the where clause that uses it.
void ServiceStore::reload() {
    fb::DataSet& s = *servicios_;
    const bool onRow = s.isOpen() && s.currentRow() >= 0 && s.state() == fb::DataSetState::Browse;
    const QVariant id = onRow ? s.value("ID") : QVariant();
    std::map<QString, QVariant> params;
    if (!search_.isEmpty())
        params.emplace(QStringLiteral("BUSCAR"), search_);
    OpenDataSetSql(s, serviceListSql(!search_.isEmpty(), order_), params);
    if (!fb::value::isNull(id))
        s.locate(QStringLiteral("ID"), id);
}

// Fetches further rows as the scan needs them. The match is a case-sensitive prefix test on
// NOMBRE. Returns false when the list is closed or no name starts with the letter.
bool ServiceStore::locateLetter(QChar letter) {
    fb::DataSet& s = *servicios_;
    if (!s.isOpen())
        return false;
    const int name = s.fieldIndex(QStringLiteral("NOMBRE"));
    for (int row = 0;; ++row) {
        while (row >= s.recordCount() && s.canFetchMore())
            s.fetchMore();
        if (row >= s.recordCount())
            return false;
        if (fb::value::toString(s.valueAt(row, name)).startsWith(letter))
            return s.moveTo(row);
    }
}

// Opens the list first so that append has an open data set.
bool ServiceStore::Nuevo() {
    if (!servicios_->isOpen())
        reload();
    servicios_->append();
    return true;
}

// False when no row is current, or when the row no longer exists, which is reported.
bool ServiceStore::reloadForEdit() {
    if (servicios_->currentRow() < 0)
        return false;
    if (servicios_->reloadCurrent())
        return true;
    ui().warning(QStringLiteral("Otro puesto ha borrado este servicio."));
    return false;
}

bool ServiceStore::isNew() const {
    return servicios_->state() == fb::DataSetState::Insert;
}

// Code and name are trimmed and upper-cased before they are checked and written. The code is
// checked and set only for a new service, so an existing service's code is never rewritten.
ServiceSave ServiceStore::Guardar() {
    fb::DataSet& s = *servicios_;
    const bool isNew = s.state() == fb::DataSetState::Insert;
    if (!isNew && s.currentRow() < 0)
        return ServiceSave::NotSaved;
    const QString code = s.asString("CODIGO").trimmed().toUpper();
    const QString name = s.asString("NOMBRE").trimmed().toUpper();
    // Reads through the reading transaction and warns with the name of the service that already
    // holds the code.
    const auto codeTaken = [&]() -> bool {
        const auto rows = fb::queryRows(
            dm_.reading(), QStringLiteral("select codigo, nombre from servicios where codigo=?"), {code});
        if (rows.empty())
            return false;
        ui().warning(QStringLiteral("Este codigo ya existe en el servicio") + lineBreak() +
                     fb::value::toString(rows.front().at(1)));
        return true;
    };
    if (isNew) {
        if (code.isEmpty()) {
            ui().warning(QStringLiteral("Debe introducir un código de servicio."));
            return ServiceSave::CodeProblem;
        }
        if (codeTaken())
            return ServiceSave::CodeProblem;
    }
    if (name.isEmpty()) {
        ui().warning(QStringLiteral("Debe introducir un nombre."));
        return ServiceSave::NameProblem;
    }
    s.edit();
    if (isNew)
        s.setValue(QStringLiteral("CODIGO"), code);
    s.setValue(QStringLiteral("NOMBRE"), name);
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        s.post(unit.main());
        unit.commit();
    } catch (const fb::RowChangedElsewhere& e) {
        reportChangedElsewhere(e);
        return ServiceSave::NotSaved;
    } catch (const fb::Error& e) {
        // Another workstation gave the same code a moment ago: told like a code that was there.
        if (isNew && e.isUniqueViolation() && codeTaken())
            return ServiceSave::CodeProblem;
        throw;
    }
    // Reopens the list so the saved row shows in its place within the current order and search.
    reload();
    return ServiceSave::Saved;
}

// A deleted row only gets a warning. For a changed row the user is asked, with No as the default,
// and on yes the typed values are cancelled and the row is read again.
void ServiceStore::reportChangedElsewhere(const fb::RowChangedElsewhere& e) {
    fb::DataSet& s = *servicios_;
    if (e.kind() == fb::RowChangedElsewhere::Kind::Deleted) {
        ui().warning(e.message() + blankLine() +
                     QStringLiteral("Lo que ha escrito no se ha guardado. Puede copiarlo antes de salir."));
        return;
    }
    if (!ui().confirm(e.message() + blankLine() + QStringLiteral("Lo que ha escrito no se ha guardado.") +
                          blankLine() +
                          QStringLiteral("¿ Desea ver los datos actuales del servicio ? (se perderá lo que "
                                         "ha escrito)"),
                      QStringLiteral("¡ Atención !"), Answer::No))
        return;
    s.cancel();
    reloadForEdit();
}

// Does nothing unless a row is being inserted or edited.
void ServiceStore::Cancelar() {
    const fb::DataSetState state = servicios_->state();
    if (state == fb::DataSetState::Insert || state == fb::DataSetState::Edit)
        servicios_->cancel();
}

// Only a browsed current row can be deleted. Invoiced lines block deletion; pending lines are
// mentioned in the question and deleted along with the service's prices.
bool ServiceStore::Borrar() {
    fb::DataSet& s = *servicios_;
    if (s.currentRow() < 0 || s.state() != fb::DataSetState::Browse)
        return false;
    const QString code = s.asString("CODIGO");
    const qint64 invoiced = countLines(dm_.reading(), code, true);
    if (invoiced > 0) {
        ui().warning(invoicedMessage(invoiced));
        return false;
    }
    QString question = QStringLiteral("Se borrará este servicio de todos los seguros.") + lineBreak() +
                       QStringLiteral("¿ Desea borrar este servicio ?");
    if (const qint64 pending = countLines(dm_.reading(), code, false); pending > 0)
        question = QStringLiteral("Este servicio aparece sin facturar en %1 visitas.").arg(pending) +
                   lineBreak() + QStringLiteral("Se borrarán también esos servicios sin facturar.") +
                   blankLine() + question;
    if (!ui().confirm(question, QStringLiteral("¡ Atención !"), Answer::No))
        return false;
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        fb::Transaction& writer = unit.main();
        fb::execute(writer, QStringLiteral("delete from serviciocia where codigo=?"), {code});
        fb::execute(writer, QStringLiteral("delete from fralin where codser=? and idfra=0"), {code});
        // A line of the service may have been invoiced on another workstation since the question.
        if (const qint64 now = countLines(writer, code, true); now > 0) {
            ui().warning(invoicedMessage(now));
            return false;
        }
        s.remove(writer);
        unit.commit();
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        reportWriteProblem(e);
        s.reloadCurrent();
        return false;
    }
}

ServicePrices ServiceStore::loadPrices(const QString& code, PriceFilter filter) {
    return readServicePrices(dm_.reading(), code, filter);
}

// All rows are validated before anything is opened. The write runs as one unit: it locks the
// service and its price rows, merges the user's rows against those read through the writer,
// deletes every price of the service and inserts the merged rows.
PricesSave ServiceStore::savePrices(const ServicePrices& loaded, const std::vector<ServicePriceRow>& rows) {
    if (const QStringList problems = rowProblems(rows); !problems.isEmpty()) {
        ui().warning(QStringLiteral("No se han guardado los cambios:") + blankLine() +
                     problems.join(lineBreak()));
        return PricesSave::NotSaved;
    }
    const QString& code = loaded.code;
    enum class Outcome { Saved, ServiceGone, ChangedElsewhere };
    const auto write = [&]() {
        fb::UnitOfWork unit(dm_.mainDatabase());
        fb::Transaction& writer = unit.main();
        // The service and its prices are held until the unit ends: nobody deletes the service
        // nor changes a price between the check and the write.
        if (!fb::queryExists(writer, QStringLiteral("select id from servicios where codigo=? with lock"),
                             {code}))
            return Outcome::ServiceGone;
        const auto held = fb::queryRows(
            writer, QStringLiteral("select id from serviciocia where codigo=? with lock"), {code});
        const std::optional<std::vector<ServicePriceRow>> merged =
            mergePrices(loaded.rows, rows, readServicePrices(writer, code, PriceFilter::ConDatos).rows);
        if (!merged)
            return Outcome::ChangedElsewhere;
        // A price added elsewhere since the rows were held would go with the rest unseen.
        if (fb::execute(writer, QStringLiteral("delete from serviciocia where codigo=?"), {code}) !=
            static_cast<qint64>(held.size()))
            return Outcome::ChangedElsewhere;
        fb::Statement insert(writer,
                             QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, codigoext, "
                                            "nombre, precio, porcentaje) values "
                                            "(gen_id(IDSERVICIOCIA, 1), ?, ?, ?, ?, ?, ?, ?)"));
        for (const ServicePriceRow& row : *merged) {
            // Rows without data are skipped, so clearing a row removes that table's price.
            if (!row.hasData())
                continue;
            insert.execute({row.insurer, row.tariff, code, row.codigoExt.trimmed(), row.nombre.trimmed(),
                            QVariant::fromValue(row.precio),
                            row.porcentaje ? QVariant(*row.porcentaje) : QVariant()});
        }
        unit.commit();
        return Outcome::Saved;
    };
    switch (write()) {
    case Outcome::Saved:
        return PricesSave::Saved;
    case Outcome::ServiceGone:
        ui().warning(QStringLiteral("Otro puesto ha borrado este servicio.") + blankLine() +
                     QStringLiteral("No se ha guardado nada."));
        return PricesSave::NotSaved;
    case Outcome::ChangedElsewhere:
        break;
    }
    // No is the default answer; Reload tells the caller to read the prices again, discarding the
    // typed ones.
    const bool reload = ui().confirm(
        QStringLiteral(
            "Otro puesto ha cambiado este servicio en alguno de los baremos que usted ha cambiado, "
            "mientras usted los tenía abiertos.") +
            blankLine() + QStringLiteral("No se ha guardado nada.") + blankLine() +
            QStringLiteral("¿ Desea cargar los precios actuales ? (se perderán sus cambios)"),
        QStringLiteral("¡ Atención !"), Answer::No);
    return reload ? PricesSave::Reload : PricesSave::NotSaved;
}

} // namespace pv
