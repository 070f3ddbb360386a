/*
 * Reads and writes insurers' rate tables: SERVICIOCIA prices keyed by cia and tarifa, where tarifa
 * 0 is the default table and other ids are TARIFAS rows. Reads go through dm_.reading(). Every
 * write opens its own fb::UnitOfWork, checks that the tables involved still exist, locks with
 * "with lock" the rows it relies on, and commits only at the end after every check passed. save
 * merges the user's rows with what is stored now and refuses when a service the user changed was
 * changed differently elsewhere. copy and increase work over many tables in one unit, reporting
 * progress through RateProgress.
 */
#include "billing/ratetablestore.h"

#include "billing/listingtemplate.h"
#include "billing/servicestore.h"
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

#include <map>
#include <set>
#include <utility>

namespace pv {

namespace {

// Lengths of the columns the rate-table windows write.
constexpr int kTableNameLength = 80; // TARIFAS.NOMBRE

// Shown by create, rename and delete whenever insurer is 0 or negative.
const QString kChooseInsurer = QStringLiteral("Seleccione un seguro.");

// The 64-bit value is narrowed to int.
int intOf(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

// A text column as it is stored: blank is no value at all, so the "Ver" filter, which asks for
// a name or a code that is not null, does not count blanks as data.
QVariant textValue(const QString& s) {
    // Trimming first means "  " is stored as null and " A " as "A".
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// A percentage with no value is written as null, not 0.
QVariant percentValue(const std::optional<int>& p) {
    return p ? QVariant(*p) : QVariant();
}

// An empty table name gives just the insurer's name. For example, "SEG" with "X" gives "SEG - X".
QString tableCaption(const QString& insurer, const QString& table) {
    return table.isEmpty() ? insurer : insurer + QStringLiteral(" - ") + table;
}

// Whether the rate table is still there: its insurer, and its TARIFAS row for a named one. The
// named table's row is held until the unit ends, so nobody deletes it meanwhile.
bool rateTableExists(fb::Transaction& writer, int insurer, int tariff) {
    // The default table has no TARIFAS row, so only the seguros row is checked, and it is not
    // locked.
    if (tariff == 0)
        return fb::queryExists(writer, QStringLiteral("select id from seguros where id=?"), {insurer});
    return fb::queryExists(writer, QStringLiteral("select id from tarifas where id=? and cia=? with lock"),
                           {tariff, insurer});
}

// A stored SERVICIOCIA row of a table, as the copy and the save compare it.
struct StoredPrice {
    // The SERVICIOCIA row id that copy updates and removes by, and increase updates by.
    qint64 id = 0;
    QString codigo;
    QString nombre;
    QString codigoExt;
    Money precio;
    // Empty when PORCENTAJE is null, so writing it back keeps it null.
    std::optional<int> porcentaje;
};

// Every row of one rate table, held until the unit ends.
std::vector<StoredPrice> lockedPrices(fb::Transaction& writer, int insurer, int tariff) {
    std::vector<StoredPrice> prices;
    // Only rows of this cia and tarifa are read, all locked. The order is unspecified, which is
    // why callers key them by code.
    fb::Statement select(writer,
                         QStringLiteral("select id, codigo, nombre, codigoext, precio, porcentaje from "
                                        "serviciocia where cia=? and tarifa=? with lock"));
    select.execute({insurer, tariff});
    while (select.next()) {
        StoredPrice p;
        p.id = select.asInt64("ID");
        p.codigo = select.asString("CODIGO");
        p.nombre = select.asString("NOMBRE");
        p.codigoExt = select.asString("CODIGOEXT");
        p.precio = select.asMoney("PRECIO");
        if (!select.isNull("PORCENTAJE"))
            p.porcentaje = select.asInt("PORCENTAJE");
        prices.push_back(std::move(p));
    }
    return prices;
}

// Always marked stored. nomgen stays empty because SERVICIOCIA holds no general name.
RateRow rowOf(const StoredPrice& p) {
    RateRow row;
    row.codser = p.codigo;
    row.nomcom = p.nombre;
    row.codigo = p.codigoExt;
    row.pvp = p.precio;
    row.porcentaje = p.porcentaje;
    row.stored = true;
    return row;
}

// The rows to write for the table, one per service: the user's where the user changed it, and
// otherwise what is stored now, so another workstation's changes to other services are kept. Each
// keeps the co-payment percentage stored now. Nothing when a service the user changed was changed
// elsewhere too, differently.
std::optional<std::vector<RateRow>> mergeRows(const std::vector<RateRow>& loaded,
                                              const std::vector<RateRow>& mine,
                                              const std::vector<StoredPrice>& now) {
    // Both maps are keyed by service code. emplace keeps the first row of a repeated code.
    std::map<QString, const RateRow*> read;
    std::map<QString, RateRow> stored;
    for (const RateRow& row : loaded)
        read.emplace(row.codser, &row);
    for (const StoredPrice& p : now)
        stored.emplace(p.codigo, rowOf(p));
    // Stands in as "what was read" for a code with no read row.
    static const RateRow nothing; // a service the table had no row for
    std::vector<RateRow> merged;
    for (const RateRow& row : mine) {
        std::optional<RateRow> current;
        // Each stored row the user's rows take is erased, so what is left at the end is stored
        // rows the window did not have.
        if (const auto inStore = stored.find(row.codser); inStore != stored.end()) {
            current = std::move(inStore->second);
            stored.erase(inStore);
        }
        const auto wasRead = read.find(row.codser);
        const RateRow& before = wasRead == read.end() ? nothing : *wasRead->second;
        // A row the user did not change takes whatever is stored now, whatever another workstation
        // wrote. With no stored row it stays absent.
        if (row.sameEntry(before)) {
            if (current)
                merged.push_back(*current);
            continue;
        }
        // A row read as stored must still be stored and equal to what was read. A row read as not
        // stored must still have no stored row. Otherwise the write is allowed only if elsewhere
        // stored exactly what the user typed. Example: the user sets 12 over a read 10 while
        // another station stored 11: 10≠11 and 12≠11, so nothing is merged. Had it stored 12, the
        // row goes through.
        const bool unchangedElsewhere = before.stored ? current && before.sameEntry(*current) : !current;
        if (!unchangedElsewhere && !(current && row.sameEntry(*current)))
            return std::nullopt;
        RateRow written = row;
        // The percentage always comes from the stored row, or none without one, so the window's
        // percentage is never written.
        written.porcentaje = current ? current->porcentaje : std::nullopt;
        merged.push_back(std::move(written));
    }
    // Services the window did not show (the filter, or a row added since).
    for (auto& [code, row] : stored)
        merged.push_back(std::move(row));
    return merged;
}

// One line per row that cannot be stored; empty when every row can.
QStringList rowProblems(const std::vector<RateRow>& rows) {
    // Each row is labelled with its code and general name, and may add several lines or none.
    QStringList problems;
    for (const RateRow& row : rows)
        problems << priceEntryProblems(row.codser + QStringLiteral(" ") + row.nomgen, row.pvp, row.nomcom,
                                       row.codigo);
    return problems;
}

// A rate-table name as typed: trimmed and in capitals; nullopt (already told) when it cannot be
// used, an empty name when the user gave none.
std::optional<QString> tableName(const std::optional<QString>& typed) {
    // No input gives an empty name, which both callers treat as nothing to do.
    if (!typed)
        return QString();
    const QString name = typed->trimmed().toUpper();
    // Compared after upper-casing, so "predeterminado" typed in any case is refused too.
    if (name == defaultRateTableName()) {
        ui().info(QStringLiteral("El baremo PREDETERMINADO está reservado. Seleccione otro."));
        return std::nullopt;
    }
    // Checked after trimming, so surrounding spaces do not count toward the limit.
    if (name.size() > kTableNameLength) {
        ui().info(QStringLiteral("El nombre del baremo no puede pasar de %1 letras.").arg(kTableNameLength));
        return std::nullopt;
    }
    return name;
}

// progress may be empty; then nothing is reported.
void step(const RateProgress& progress, int done, int total) {
    if (progress)
        progress(done, total);
}

} // namespace

// No SERVICIOCIA row gives nullopt, unlike a stored price of 0. Only the first row returned is
// used.
std::optional<Money> ratePrice(fb::Transaction& tr, int insurer, int tariff, const QString& code) {
    const auto rows = fb::queryRows(
        tr, QStringLiteral("select precio from serviciocia where cia=? and tarifa=? and codigo=?"),
        {insurer, tariff, code});
    if (rows.empty())
        return std::nullopt;
    return fb::value::toMoney(rows.front().front());
}

QString defaultRateTableName() {
    return QStringLiteral("PREDETERMINADO");
}

std::vector<RateChoice> readInsurers(fb::Transaction& tr) {
    std::vector<RateChoice> insurers;
    for (const auto& row :
         fb::queryRows(tr, QStringLiteral("select id, nombre from seguros order by nombre, id")))
        insurers.push_back({intOf(row[0]), fb::value::toString(row[1])});
    return insurers;
}

std::vector<RateChoice> readRateTables(fb::Transaction& tr, int insurer) {
    // The default table is always first with id 0, even for an insurer with no TARIFAS rows. Named
    // tables follow by name, then id.
    std::vector<RateChoice> tables{{0, defaultRateTableName()}};
    // A TARIFAS row 0 left by old upgrades is no rate table: 0 is the default one.
    for (const auto& row : fb::queryRows(
             tr, QStringLiteral("select id, nombre from tarifas where cia=? and id<>0 order by nombre, id"),
             {insurer}))
        tables.push_back({intOf(row[0]), fb::value::toString(row[1])});
    return tables;
}

std::vector<RateTableRef> readAllRateTables(fb::Transaction& tr) {
    std::vector<RateTableRef> tables;
    // The left outer join gives an insurer with no named tables one row with a null t.id. The
    // ordering keeps each insurer's rows together.
    const auto rows = fb::queryRows(tr, QStringLiteral("select s.id, s.nombre, t.id, t.nombre from seguros s "
                                                       "left outer join tarifas t on t.cia=s.id and t.id<>0 "
                                                       "order by s.nombre, s.id, t.nombre, t.id"));
    int lastInsurer = 0;
    for (const auto& row : rows) {
        const int insurer = intOf(row[0]);
        const QString insurerName = fb::value::toString(row[1]);
        // The first row of each insurer adds its default table, with tariff 0 and the insurer's
        // name as caption. The tables.empty() test makes this happen for the first insurer even if
        // its id equals the initial lastInsurer of 0.
        if (tables.empty() || insurer != lastInsurer)
            tables.push_back({insurer, 0, insurerName});
        lastInsurer = insurer;
        // A null t.id means the insurer has only its default table.
        if (!fb::value::isNull(row[2]))
            tables.push_back(
                {insurer, intOf(row[2]), tableCaption(insurerName, fb::value::toString(row[3]))});
    }
    return tables;
}

// A row with zero price and a blank or spaces-only name and code holds nothing. save does not
// write it, so clearing those fields removes the stored row.
bool RateRow::hasData() const {
    return !pvp.isZero() || !nomcom.trimmed().isEmpty() || !codigo.trimmed().isEmpty();
}

// Only the three fields the user types are compared, untrimmed. porcentaje, nomgen and stored are
// ignored.
bool RateRow::sameEntry(const RateRow& other) const {
    return nomcom == other.nomcom && codigo == other.codigo && pvp == other.pvp;
}

RateTableRows readRateTableRows(fb::Transaction& tr, int insurer, int tariff, RateFilter filter) {
    RateTableRows table;
    table.insurer = insurer;
    table.tariff = tariff;
    table.filter = filter;
    // Every service comes from servicios once. The table's parameters sit in the join condition,
    // so a service with no row for this table still appears, with null c.* columns, and COCODIGO
    // tells the two apart.
    QString sql = QStringLiteral(
        "select g.codigo, g.nombre as nomgen, c.codigo as cocodigo, c.nombre as nomcom, c.codigoext, "
        "c.precio, c.porcentaje from servicios g left outer join serviciocia c "
        "on g.codigo=c.codigo and c.cia=? and c.tarifa=?");
    if (filter == RateFilter::ConDatos)
        sql += QStringLiteral(" where c.precio<>0 or not c.nombre is null or not c.codigoext is null");
    sql += QStringLiteral(" order by g.nombre, g.codigo");
    fb::Statement select(tr, sql);
    select.execute({insurer, tariff});
    while (select.next()) {
        RateRow row;
        row.codser = select.asString("CODIGO");
        row.nomgen = select.asString("NOMGEN");
        // mergeRows relies on this to tell "read with no row" from "read with a row".
        row.stored = !select.isNull("COCODIGO");
        row.nomcom = select.asString("NOMCOM");
        row.codigo = select.asString("CODIGOEXT");
        row.pvp = select.asMoney("PRECIO");
        if (!select.isNull("PORCENTAJE"))
            row.porcentaje = select.asInt("PORCENTAJE");
        table.rows.push_back(std::move(row));
    }
    return table;
}

// With percent 250 (2.50 %), 1000 cents gives 1000×10250/10000 = 1025. A negative percent lowers
// the price the same way.
Money increasedPrice(Money price, Money percent) {
    // percent is in hundredths of a percent: × (10000 + p) / 10000, one exact division.
    return price.mulDiv(10000 + percent.cents(), 10000);
}

// Trailing zeros and then a bare full stop are dropped, and the full stop becomes a comma: "2.50"
// gives "2,5".
QString percentText(Money percent) {
    QString s = percent.toString();
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s.replace(u'.', u',');
}

// Each missing choice adds its own line, so the user sees them all at once. An empty list means
// copy can go on; copy dereferences origin, existing and extra only after that.
QStringList rateCopyProblems(const RateCopy& copy) {
    QStringList problems;
    if (!copy.origin)
        problems << QStringLiteral("Seleccione el baremo que desea copiar.");
    if (copy.destinations.empty())
        problems << QStringLiteral("Seleccione por lo menos un seguro de destino.");
    if (!copy.copyName && !copy.copyCode && !copy.copyPrice)
        problems << QStringLiteral("Seleccione alguno de los datos que hay que copiar.");
    if (!copy.existing)
        problems << QStringLiteral("Seleccione que hacer si un valor ya existe.");
    if (!copy.extra)
        problems << QStringLiteral("Seleccione que hacer con los datos que están en destino y no en origen.");
    return problems;
}

// Each entry gives the column, its heading, a position and a width. Each position is the previous
// one plus its width (0+22=22, 22+56=78, 78+56=134, 134+30=164).
report::ReportTemplate rateTableTemplate() {
    return columnListingTemplate(QStringLiteral("Baremos"), QStringLiteral("Baremo"),
                                 {{"CODSER", "Código", 0, 22},
                                  {"NOMGEN", "Nombre", 22, 56},
                                  {"NOMCOM", "Nombre para el seguro", 78, 56},
                                  {"CODIGO", "Código del seguro", 134, 30},
                                  {"PVP", "Precio", 164, 0, true}});
}

std::unique_ptr<report::MemoryTable> rateTableReportRows(const std::vector<RateRow>& rows) {
    auto table = std::make_unique<report::MemoryTable>(
        QStringList{QStringLiteral("CODSER"), QStringLiteral("NOMGEN"), QStringLiteral("NOMCOM"),
                    QStringLiteral("CODIGO"), QStringLiteral("PVP")});
    for (const RateRow& row : rows) {
        const int r = table->append();
        table->setValue(r, QStringLiteral("CODSER"), row.codser);
        table->setValue(r, QStringLiteral("NOMGEN"), row.nomgen);
        table->setValue(r, QStringLiteral("NOMCOM"), row.nomcom);
        table->setValue(r, QStringLiteral("CODIGO"), row.codigo);
        // A zero price prints blank rather than as 0.
        table->setValue(r, QStringLiteral("PVP"), row.pvp.isZero() ? QString() : priceText(row.pvp));
    }
    return table;
}

// Holds a reference only: the Tdm must outlive the store.
RateTableStore::RateTableStore(Tdm& dm) : dm_(dm) {}

std::vector<RateChoice> RateTableStore::insurers() {
    return readInsurers(dm_.reading());
}

std::vector<RateChoice> RateTableStore::rateTables(int insurer) {
    return readRateTables(dm_.reading(), insurer);
}

std::vector<RateTableRef> RateTableStore::allRateTables() {
    return readAllRateTables(dm_.reading());
}

RateTableRows RateTableStore::loadRows(int insurer, int tariff, RateFilter filter) {
    return readRateTableRows(dm_.reading(), insurer, tariff, filter);
}

RateSave RateTableStore::save(const RateTableRows& loaded, const std::vector<RateRow>& rows) {
    // Row problems are checked before any database work, and all of them go into one warning.
    if (const QStringList problems = rowProblems(rows); !problems.isEmpty()) {
        ui().warning(QStringLiteral("No se han guardado los cambios:") + blankLine() +
                     problems.join(lineBreak()));
        return RateSave::NotSaved;
    }
    enum class Outcome { Saved, TableGone, ChangedElsewhere };
    // Each early return leaves the unit without commit.
    const auto write = [&]() {
        fb::UnitOfWork unit(dm_.mainDatabase());
        fb::Transaction& writer = unit.main();
        if (!rateTableExists(writer, loaded.insurer, loaded.tariff))
            return Outcome::TableGone;
        // Locked after the existence check and before merging, so no other unit can change them
        // until this one ends.
        const std::vector<StoredPrice> now = lockedPrices(writer, loaded.insurer, loaded.tariff);
        const std::optional<std::vector<RateRow>> merged = mergeRows(loaded.rows, rows, now);
        if (!merged)
            return Outcome::ChangedElsewhere;
        // A price added elsewhere since the rows were held would go with the rest unseen.
        if (fb::execute(writer, QStringLiteral("delete from serviciocia where cia=? and tarifa=?"),
                        {loaded.insurer, loaded.tariff}) != static_cast<qint64>(now.size()))
            return Outcome::ChangedElsewhere;
        fb::Statement insert(writer,
                             QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, codigoext, "
                                            "nombre, precio, porcentaje) values "
                                            "(gen_id(IDSERVICIOCIA, 1), ?, ?, ?, ?, ?, ?, ?)"));
        // The table is rewritten in full. Each merged row with data gets a fresh id from
        // IDSERVICIOCIA.
        for (const RateRow& row : *merged) {
            if (!row.hasData())
                continue;
            insert.execute({loaded.insurer, loaded.tariff, row.codser, textValue(row.codigo),
                            textValue(row.nomcom), QVariant::fromValue(row.pvp),
                            percentValue(row.porcentaje)});
        }
        unit.commit();
        return Outcome::Saved;
    };
    switch (write()) {
    case Outcome::Saved:
        return RateSave::Saved;
    case Outcome::TableGone:
        ui().warning(QStringLiteral("Otro puesto ha borrado este baremo.") + blankLine() +
                     QStringLiteral("No se ha guardado nada."));
        return RateSave::NotSaved;
    case Outcome::ChangedElsewhere:
        break;
    }
    // The default answer is No. Yes gives Reload, leaving the caller to read the table again
    // without the user's edits.
    const bool reload = ui().confirm(
        QStringLiteral(
            "Otro puesto ha cambiado en este baremo alguno de los servicios que usted ha cambiado, "
            "mientras usted lo tenía abierto.") +
            blankLine() + QStringLiteral("No se ha guardado nada.") + blankLine() +
            QStringLiteral("¿ Desea cargar el baremo tal como está ahora ? (se perderán sus cambios)"),
        QStringLiteral("¡ Atención !"), Answer::No);
    return reload ? RateSave::Reload : RateSave::NotSaved;
}

// Gives the new TARIFAS id, or nullopt with no insurer, no usable name, or an insurer deleted
// meanwhile.
std::optional<int> RateTableStore::createRateTable(int insurer, const QString& insurerName) {
    if (insurer <= 0) {
        ui().info(kChooseInsurer);
        return std::nullopt;
    }
    const std::optional<QString> name = tableName(
        ui().inputText(QStringLiteral("Nuevo baremo de ") + insurerName,
                       QStringLiteral("Introduzca el nombre"), QString(), {kTableNameLength, true}));
    if (!name || name->isEmpty())
        return std::nullopt;
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    // Locking the seguros row keeps the insurer from being deleted before the insert is committed.
    if (!fb::queryExists(writer, QStringLiteral("select id from seguros where id=? with lock"), {insurer})) {
        reportWriteProblem(fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted));
        return std::nullopt;
    }
    // The id is drawn from IDTARIFAS before the insert so it can be returned. The new table's
    // porcentaje is stored as 0.
    const int id =
        intOf(fb::queryValue(writer, QStringLiteral("select gen_id(IDTARIFAS, 1) from rdb$database")));
    fb::execute(writer,
                QStringLiteral("insert into tarifas (id, cia, nombre, porcentaje) values (?, ?, ?, 0)"),
                {id, insurer, *name});
    unit.commit();
    return id;
}

bool RateTableStore::renameRateTable(int insurer, int tariff, const QString& currentName) {
    if (insurer <= 0) {
        ui().info(kChooseInsurer);
        return false;
    }
    if (tariff == 0) {
        ui().info(QStringLiteral("El baremo PREDETERMINADO no se puede editar."));
        return false;
    }
    const std::optional<QString> name =
        tableName(ui().inputText(QStringLiteral("Editar baremo"), QStringLiteral("Introduzca el nombre"),
                                 currentName, {kTableNameLength, true}));
    // A name equal to the current one after trimming and upper-casing writes nothing.
    if (!name || name->isEmpty() || *name == currentName)
        return false;
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    // Only the name that was read is replaced: a name given meanwhile elsewhere is not overwritten.
    const QVariant stored =
        fb::queryValue(writer, QStringLiteral("select nombre from tarifas where id=? and cia=? with lock"),
                       {tariff, insurer});
    if (!stored.isValid() || fb::value::toString(stored) != currentName) {
        reportWriteProblem(fb::RowChangedElsewhere(stored.isValid()
                                                       ? fb::RowChangedElsewhere::Kind::Changed
                                                       : fb::RowChangedElsewhere::Kind::Deleted));
        return false;
    }
    // The update goes by id alone; the locked read above already matched both id and cia.
    fb::execute(writer, QStringLiteral("update tarifas set nombre=? where id=?"), {*name, tariff});
    unit.commit();
    return true;
}

bool RateTableStore::deleteRateTable(int insurer, int tariff, const QString& name) {
    if (insurer <= 0) {
        ui().info(kChooseInsurer);
        return false;
    }
    if (tariff == 0) {
        ui().info(QStringLiteral("El baremo PREDETERMINADO no se puede eliminar."));
        return false;
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere eliminar el baremo ") + name + QStringLiteral(" ?"),
                      QStringLiteral("¿ ?"), Answer::No))
        return false;
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    // Reports success although nothing was deleted, so the caller reads its lists again.
    if (!rateTableExists(writer, insurer, tariff)) {
        ui().info(QStringLiteral("Otro puesto ya ha eliminado este baremo."));
        return true; // gone all the same: the lists are read again
    }
    // The table's prices go before its TARIFAS row.
    fb::execute(writer, QStringLiteral("delete from serviciocia where cia=? and tarifa=?"),
                {insurer, tariff});
    fb::execute(writer, QStringLiteral("delete from tarifas where id=?"), {tariff});
    unit.commit();
    return true;
}

bool RateTableStore::copy(const RateCopy& request, const RateProgress& progress) {
    if (const QStringList problems = rateCopyProblems(request); !problems.isEmpty()) {
        ui().info(problems.join(lineBreak()));
        return false;
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere copiar el baremo seleccionado ?"),
                      QStringLiteral("¿ ?"), Answer::No))
        return false;
    const RateTableRef& origin = *request.origin;
    std::vector<RateTableRef> destinations;
    // seen starts with the origin, so the origin picked as a destination and any destination
    // picked twice are both skipped.
    std::set<std::pair<int, int>> seen{{origin.insurer, origin.tariff}};
    for (const RateTableRef& d : request.destinations)
        if (seen.insert({d.insurer, d.tariff}).second)
            destinations.push_back(d);
    // Reemplazar overwrites every copied field. Otherwise only a zero price or a blank name or
    // code is filled.
    const bool replace = *request.existing == WhenExisting::Reemplazar;
    const bool removeExtra = *request.extra == WhenExtra::Eliminar;

    BusyIndicator busy;
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    QStringList gone;
    // Every table is checked before any write, and all the missing ones are named in one warning.
    if (!rateTableExists(writer, origin.insurer, origin.tariff))
        gone << origin.caption;
    for (const RateTableRef& d : destinations)
        if (!rateTableExists(writer, d.insurer, d.tariff))
            gone << d.caption;
    if (!gone.isEmpty()) {
        ui().warning(QStringLiteral("Otro puesto ha borrado estos baremos:") + lineBreak() +
                     gone.join(lineBreak()) + blankLine() + QStringLiteral("No se ha copiado nada."));
        return false;
    }
    const std::vector<StoredPrice> from = lockedPrices(writer, origin.insurer, origin.tariff);
    std::set<QString> originCodes;
    for (const StoredPrice& p : from)
        originCodes.insert(p.codigo);
    const int perTable = static_cast<int>(from.size());
    // With 40 origin rows, 3 destinations and removal on, this is 40×3×2=240. Each removal pass
    // counts as perTable steps, however many rows it deletes.
    const int total = perTable * static_cast<int>(destinations.size()) * (removeExtra ? 2 : 1);
    int done = 0;
    step(progress, done, total);

    fb::Statement insert(
        writer, QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, codigoext, nombre, "
                               "precio) values (gen_id(IDSERVICIOCIA, 1), ?, ?, ?, ?, ?, ?)"));
    fb::Statement update(writer,
                         QStringLiteral("update serviciocia set codigoext=?, nombre=?, precio=? where id=?"));
    fb::Statement remove(writer, QStringLiteral("delete from serviciocia where id=?"));
    for (const RateTableRef& d : destinations) {
        // The destination's rows are held too: its co-payment percentages stay as they are.
        std::map<QString, StoredPrice> to;
        for (StoredPrice& p : lockedPrices(writer, d.insurer, d.tariff))
            to.emplace(p.codigo, std::move(p));
        for (const StoredPrice& o : from) {
            const auto found = to.find(o.codigo);
            // A code the destination lacks starts as an empty row with zero price and id 0, and is
            // inserted below.
            StoredPrice target =
                found == to.end() ? StoredPrice{0, o.codigo, {}, {}, Money(), {}} : found->second;
            const StoredPrice before = target;
            // With Reemplazar off, a destination price of 0 takes the origin's 15, but a
            // destination price of 20 stays.
            if (request.copyPrice && (replace || target.precio.isZero()))
                target.precio = o.precio;
            if (request.copyName && (replace || target.nombre.trimmed().isEmpty()))
                target.nombre = o.nombre;
            if (request.copyCode && (replace || target.codigoExt.trimmed().isEmpty()))
                target.codigoExt = o.codigoExt;
            // Neither statement touches porcentaje. Inserted rows leave it unset, and existing
            // rows keep theirs. An existing row is updated only when a field actually changed.
            if (found == to.end())
                insert.execute({d.insurer, d.tariff, o.codigo, textValue(target.codigoExt),
                                textValue(target.nombre), QVariant::fromValue(target.precio)});
            else if (target.precio != before.precio || target.nombre != before.nombre ||
                     target.codigoExt != before.codigoExt)
                update.execute({textValue(target.codigoExt), textValue(target.nombre),
                                QVariant::fromValue(target.precio), target.id});
            step(progress, ++done, total);
        }
        if (removeExtra) {
            // `to` holds only the rows present before this pass, so rows just inserted are never
            // removed.
            for (const auto& [code, p] : to)
                if (!originCodes.count(code))
                    remove.execute({p.id});
            done += perTable;
            step(progress, done, total);
        }
    }
    unit.commit();
    ui().info(QStringLiteral("Copia terminada."));
    return true;
}

bool RateTableStore::increase(const std::vector<RateTableRef>& tables, Money percent,
                              const RateProgress& progress) {
    QStringList problems;
    // percent is in hundredths of a percent: -10000 is -100 %.
    if (percent.isZero())
        problems << QStringLiteral("No ha introducido un porcentaje.");
    else if (percent <= Money::fromCents(-10000))
        problems << QStringLiteral(
            "Un porcentaje de -100 % o menos dejaría los precios a cero o en negativo. "
            "Introduzca un porcentaje mayor que -100.");
    if (tables.empty())
        problems << QStringLiteral("No ha seleccionado ningún seguro.");
    if (!problems.isEmpty()) {
        ui().info(problems.join(lineBreak()));
        return false;
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere aumentar un ") + percentText(percent) +
                          QStringLiteral(" % los baremos seleccionados ?"),
                      QStringLiteral("¿ ?"), Answer::No))
        return false;

    BusyIndicator busy;
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    fb::Statement update(writer, QStringLiteral("update serviciocia set precio=? where id=?"));
    std::set<std::pair<int, int>> seen;
    QStringList tooHigh;
    int done = 0;
    const int total = static_cast<int>(tables.size());
    step(progress, done, total);
    for (const RateTableRef& t : tables) {
        // A table ticked twice is still increased once.
        if (!seen.insert({t.insurer, t.tariff}).second)
            continue;
        for (const StoredPrice& p : lockedPrices(writer, t.insurer, t.tariff)) {
            const Money raised = increasedPrice(p.precio, percent);
            // Prices above kMaxPrice are collected rather than written, and the rest of the table
            // goes on.
            if (raised > kMaxPrice) {
                tooHigh << t.caption + QStringLiteral(", ") + p.codigo;
                continue;
            }
            // A price the increase leaves as it was, such as 0, is not updated.
            if (raised != p.precio)
                update.execute({QVariant::fromValue(raised), p.id});
        }
        step(progress, ++done, total);
    }
    if (!tooHigh.isEmpty()) {
        ui().warning(
            QStringLiteral("Estos precios pasarían de 999999,99, el mayor precio que se puede guardar:") +
            lineBreak() + tooHigh.join(lineBreak()) + blankLine() +
            QStringLiteral("No se ha aumentado ningún precio."));
        // Returns before commit.
        return false;
    }
    unit.commit();
    ui().info(QStringLiteral("Proceso terminado."));
    return true;
}

} // namespace pv
