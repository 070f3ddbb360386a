/*
 * Keeps the rules behind the services of a visit: a panel that lists, adds, edits and deletes the
 * visit's pending FRALIN lines, an entry window that prices and saves one line, the checks and
 * call that invoice the pending lines of a scope, and the saving of an invoice's observations. The
 * panel and the entry window share one dataset, the FRALIN lines of Tdmf, so the entry window
 * completes whichever row the panel appended or put in edit. Deleting or saving an edited line
 * opens a UnitOfWork on the main database and locks the line with holdLine before writing and
 * committing. A RowChangedElsewhere raised there becomes a warning or a let-go question.
 */
#include "billing/visitservices.h"

#include "billing/amounts.h"
#include "billing/ratetablestore.h"
#include "billing/servicestore.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

#include <QRegularExpression>
#include <algorithm>

namespace pv {

namespace {

// Passed to letGoAfterWriteProblem when a post fails because the row changed on another
// workstation.
const QString kLetGoLine = QStringLiteral("¿ Desea salir sin guardar ? (se perderá lo que ha escrito)");
// Shown by issueVisitInvoice when the database reports a lock conflict on the lines being
// invoiced.
const QString kLinesBusyElsewhere =
    QStringLiteral("Otro puesto está facturando o modificando estos servicios en este momento. Espere a "
                   "que termine y vuelva a intentarlo.");

// The digits of a whole number with a dot every three, Spanish style.
QString grouped(qint64 units) {
    // Example: 1234567 has 7 digits, so dots go in at i = 4 and then i = 1, giving "1.234.567".
    // Inserting from the right keeps the positions still to come valid. Three or fewer digits get
    // no dot. A minus sign would be counted as a digit, so callers pass a magnitude.
    QString digits = QString::number(units);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return digits;
}

// The FRALIN condition of the lines of a scope, and its values.
QString scopeCondition(bool earlierVisits) {
    // With earlierVisits the scope is every visit of the same historia up to and including this
    // one; otherwise it is just this visit.
    return earlierVisits ? QStringLiteral("idvisita in (select id from visitas where historia=? and id<=?)")
                         : QStringLiteral("idvisita=?");
}
// The order matches the placeholders of scopeCondition: historia then visit, or the visit alone.
std::vector<QVariant> scopeValues(const InvoicingScope& scope) {
    if (scope.earlierVisits)
        return {scope.historia, scope.visit};
    return {scope.visit};
}

// Holds a line against other workstations until the unit ends, and says whether it is still
// pending: a line deleted meanwhile is never written (as if posted over nothing), and one invoiced
// meanwhile is left as its invoice has it.
enum class LineNow { Pending, Invoiced };
// The locking select runs in the writer's transaction, so the row stays locked until that unit
// commits or rolls back. No row means the line was deleted and is thrown as a Deleted
// RowChangedElsewhere. An IDFRA other than 0 means the line already belongs to an invoice.
LineNow holdLine(fb::Transaction& writer, int id) {
    const auto rows =
        fb::queryRows(writer, QStringLiteral("select idfra from fralin where id=? with lock"), {id});
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    return rows.front().at(0).toInt() == 0 ? LineNow::Pending : LineNow::Invoiced;
}

QString invoicedElsewhere() {
    return QStringLiteral("Otro puesto ha facturado este servicio.") + blankLine() +
           QStringLiteral("No se ha hecho nada.");
}

} // namespace

// Only lines with idfra=0, that is not yet invoiced, are listed. The named parameters are filled
// in by reload(). Ordering by visit, date and id keeps the lines of each visit together.
QString pendingLinesSql(bool earlierVisits) {
    return earlierVisits ? QStringLiteral("select * from fralin where idvisita in (select id from visitas "
                                          "where historia=:HISTORIA and id<=:IDVISITA) and idfra=0 "
                                          "order by idvisita,fecha,id")
                         : QStringLiteral("select * from fralin where idfra=0 and idvisita=:IDVISITA "
                                          "order by idvisita,fecha,id");
}

// Example: -123456 cents has magnitude 123456, which gives "1.234" for the whole part and ",56",
// so the result is "-1.234,56". 500 cents gives "5" with no decimal part, and 5 cents gives "0,05"
// because the remainder is padded to two digits.
QString totalAmountText(Money amount) {
    const qint64 cents = amount.cents();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString out = (cents < 0 ? QStringLiteral("-") : QString()) + grouped(magnitude / 100);
    if (magnitude % 100 != 0)
        out += QStringLiteral(",%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return out;
}

// Only P, ignoring surrounding spaces, counts as the patient; any other value, an empty one
// included, counts as the insurer.
bool billedToPatient(const QString& facturara) {
    return facturara.trimmed() == u'P';
}

QString servicesTotalText(const std::vector<ServiceAmountRow>& rows) {
    struct Group {
        QString entity;
        bool patient;
        Money sum;
    };
    // The groups keep the order in which each (entity, party) pair first appears, and each row
    // finds its group by a linear search.
    std::vector<Group> groups;
    Money all;
    for (const ServiceAmountRow& row : rows) {
        const bool patient = billedToPatient(row.facturara);
        const Money amount = lineTotal(row.units, row.price);
        all += amount;
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& x) { return x.entity == row.entity && x.patient == patient; });
        if (g == groups.end())
            groups.push_back({row.entity, patient, amount});
        else
            g->sum += amount;
    }
    const QString total = QStringLiteral("Importe total de servicios : ") + totalAmountText(all);
    // With no lines or a single group, only the total line is returned.
    if (groups.size() <= 1)
        return total;
    const auto party = [](const Group& g) {
        return g.patient ? QStringLiteral("paciente") : QStringLiteral("seguro");
    };
    QStringList lines;
    // Two groups of the same entity differ only in party, so their lines name just the party.
    // Example: entity A with 10 to the patient and 20 to the insurer gives two "Importe a facturar
    // al" lines, a blank line and the total 30. Any other mix names the entity on every line.
    if (groups.size() == 2 && groups[0].entity == groups[1].entity) {
        for (const Group& g : groups)
            lines << QStringLiteral("Importe a facturar al ") + party(g) + QStringLiteral(" : ") +
                         totalAmountText(g.sum);
    } else {
        for (const Group& g : groups)
            lines << QStringLiteral("Importe al ") + party(g) + QStringLiteral(" por ") + g.entity +
                         QStringLiteral(" : ") + totalAmountText(g.sum);
    }
    return lines.join(lineBreak()) + blankLine() + total;
}

// A single entity is chosen even when it is not marked as default. With several, the first one
// marked predeterminada in the given order wins. With none marked, the result is 0, which save()
// later refuses.
int defaultEntityOf(const std::vector<EntityFlag>& entities) {
    if (entities.size() == 1)
        return entities.front().id;
    for (const EntityFlag& e : entities)
        if (e.predeterminada)
            return e.id;
    return 0;
}

// The checks run in order: empty, not a signed whole number, zero, then range. "0" and "-0" get
// the same message as an empty entry. "-3" passes the pattern but fails the range. A digit string
// too long for toLongLong leaves ok false and gets the range message. "12" gives 12.
UnitsEntry parseUnits(const QString& typed) {
    const QString t = typed.trimmed();
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    if (t.isEmpty())
        return {std::nullopt, QStringLiteral("Introduzca las unidades.")};
    if (!whole.match(t).hasMatch())
        return {std::nullopt, QStringLiteral("Las unidades deben ser un número entero, sin decimales.")};
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok && n == 0)
        return {std::nullopt, QStringLiteral("Introduzca las unidades.")};
    if (!ok || n < 1 || n > 32767)
        return {std::nullopt, QStringLiteral("Las unidades deben estar entre 1 y 32767.")};
    return {static_cast<int>(n), {}};
}

// ---- The panel ----

VisitServices::VisitServices(Tdm& dm, Tdmf& tdmf) : dm_(dm), tdmf_(tdmf) {}

fb::DataSet& VisitServices::lines() {
    return tdmf_.IbdFralin();
}

void VisitServices::setVisit(const ServicesVisit& visit) {
    visit_ = visit;
    tdmf_.idSeguro = visit.insurer;
    reload();
}

void VisitServices::setEarlierVisits(bool on) {
    earlierVisits_ = on;
    reload();
}

void VisitServices::reload() {
    fb::DataSet& l = lines();
    // The current ID is remembered only when an open dataset is browsing a row, so the cursor can
    // return to the same line after reopening if that line is still pending.
    const bool onRow = l.isOpen() && l.currentRow() >= 0 && l.state() == fb::DataSetState::Browse;
    const QVariant id = onRow ? l.value("ID") : QVariant();
    // Any insert or edit in progress is discarded before the dataset is reopened.
    if (l.state() != fb::DataSetState::Browse && l.isOpen())
        l.cancel();
    // Names of masters may have changed on another workstation since the last reading.
    tdmf_.clearLookups();
    std::map<QString, QVariant> params{{QStringLiteral("IDVISITA"), visit_.id}};
    // HISTORIA appears only in the earlier-visits query, so it is passed only then.
    if (earlierVisits_)
        params.emplace(QStringLiteral("HISTORIA"), visit_.historia);
    OpenDataSetSql(l, pendingLinesSql(earlierVisits_), params);
    l.fetchAll();
    // The remembered line is searched for only when an ID was taken before reopening.
    if (!fb::value::isNull(id))
        l.locate(QStringLiteral("ID"), id);
}

bool VisitServices::hasLines() {
    return lines().isOpen() && !lines().isEmpty();
}

// Insurer 1, the one whose visits get lines billed to the patient (FACTURARA P) in Nuevo, takes
// payment method 1 without a query. Any other insurer takes the formap stored for it in seguros.
int VisitServices::insurerPaymentMethod(int insurer) {
    if (insurer == 1)
        return 1;
    return fb::queryValue(dm_.reading(), QStringLiteral("select formap from seguros where id=?"), {insurer})
        .toInt();
}

// Refuses when there is no visit or no entity at all. Otherwise it appends a row filled from the
// visit and leaves it in insert mode for the entry window to complete and post.
bool VisitServices::Nuevo() {
    if (visit_.id == 0) {
        ui().info(QStringLiteral("Antes de introducir servicios debe introducir una visita.") + lineBreak() +
                  QStringLiteral("Para crear una visita clique el botón \"Nueva visita\" situado en la "
                                 "esquina inferior izquierda."));
        return false;
    }
    std::vector<EntityFlag> entities;
    for (const auto& row :
         fb::queryRows(dm_.reading(), QStringLiteral("select id, predeterminada from empresas order by id")))
        entities.push_back({row.at(0).toInt(), fb::value::toString(row.at(1)).trimmed() == u'S'});
    if (entities.empty()) {
        ui().info(
            QStringLiteral("No tiene creada ninguna empresa.") + lineBreak() +
            QStringLiteral("Para crear una empresa, vaya al menú Facturación, Empresas/Profesionales."));
        return false;
    }
    fb::DataSet& l = lines();
    // The lines are opened first when needed, so append() has an open dataset to work on.
    if (!l.isOpen())
        reload();
    l.append();
    l.setValue(QStringLiteral("IDVISITA"), visit_.id);
    l.setValue(QStringLiteral("CANT"), 1);
    l.setValue(QStringLiteral("IDFRA"), 0);
    l.setValue(QStringLiteral("IDMEDICO"), visit_.practitioner);
    l.setValue(QStringLiteral("IDEMPRESA"), defaultEntityOf(entities));
    // A visit of insurer 1 bills the patient, and any other visit bills its insurer.
    l.setValue(QStringLiteral("FACTURARA"), visit_.insurer == 1 ? QStringLiteral("P") : QStringLiteral("S"));
    l.setValue(QStringLiteral("FECHA"), visit_.date);
    l.setValue(QStringLiteral("FORMAP"), insurerPaymentMethod(visit_.insurer));
    l.setValue(QStringLiteral("TARIFA"), visit_.tariff);
    // BAREMO starts at 0 and is set by priceLine once a code is priced.
    l.setValue(QStringLiteral("BAREMO"), 0);
    return true;
}

bool VisitServices::Editar() {
    fb::DataSet& l = lines();
    if (l.currentRow() < 0)
        return false;
    // The row is reread from the database first, and a false result is taken to mean it was
    // deleted elsewhere.
    if (!l.reloadCurrent()) {
        ui().warning(QStringLiteral("Otro puesto ha borrado este servicio."));
        return false;
    }
    // A non-zero IDFRA means the line was invoiced meanwhile. The reload drops it from the list,
    // since only lines with idfra=0 are read.
    if (l.asInt("IDFRA") != 0) {
        ui().warning(QStringLiteral("Otro puesto ha facturado este servicio."));
        reload();
        return false;
    }
    l.edit();
    return true;
}

bool VisitServices::Borrar() {
    fb::DataSet& l = lines();
    // Only a row being browsed can be deleted; a row being inserted or edited is refused without a
    // question.
    if (l.currentRow() < 0 || l.state() != fb::DataSetState::Browse)
        return false;
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere borrar este servicio ?"),
                      QStringLiteral("Atención"), Answer::No))
        return false;
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        // The lock and the delete share one transaction, so no other workstation can invoice the
        // line between the check and the removal.
        if (holdLine(unit.main(), l.asInt("ID")) == LineNow::Invoiced) {
            ui().warning(invoicedElsewhere());
            reload();
            return false;
        }
        l.remove(unit.main());
        unit.commit();
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        // A deletion or change elsewhere is reported, and the list is reread to match the
        // database.
        reportWriteProblem(e);
        reload();
        return false;
    }
}

QString VisitServices::totalText() {
    fb::DataSet& l = lines();
    std::vector<ServiceAmountRow> rows;
    if (l.isOpen()) {
        // Fetching everything first makes recordCount cover every line, not only those read so
        // far.
        l.fetchAll();
        // Each field index is looked up once and then read per row. The entity is taken from the
        // lookup name LKNOMEMPRESA, so the totals are grouped by entity name.
        const int entity = l.fieldIndex(QStringLiteral("LKNOMEMPRESA"));
        const int party = l.fieldIndex(QStringLiteral("FACTURARA"));
        const int units = l.fieldIndex(QStringLiteral("CANT"));
        const int price = l.fieldIndex(QStringLiteral("PVP"));
        for (int r = 0; r < l.recordCount(); ++r)
            rows.push_back({fb::value::toString(l.valueAt(r, entity)),
                            fb::value::toString(l.valueAt(r, party)),
                            static_cast<int>(fb::value::toInt64(l.valueAt(r, units))),
                            fb::value::toMoney(l.valueAt(r, price))});
    }
    return servicesTotalText(rows);
}

void VisitServices::Total() {
    ui().info(totalText(), QStringLiteral("Total de servicios"));
}

// Invoicing is allowed only with a visit that has lines. When the insurer and tariff pair requires
// a copayment, a copayer must be chosen first.
bool VisitServices::mayInvoice() {
    if (visit_.id == 0 || !hasLines())
        return false;
    const CopaymentSettings copayment = tdmf_.copaymentSettings(visit_.insurer, visit_.tariff);
    if (copayment.copago && visit_.copayer == 0) {
        ui().warning(QStringLiteral("Seleccione el Copago"));
        return false;
    }
    return true;
}

// ---- The service entry window ----

ServiceEntry::ServiceEntry(Tdm& dm, Tdmf& tdmf, ServiceEntryParams params)
    : dm_(dm), tdmf_(tdmf), params_(params) {
    tdmf_.idSeguro = params_.paramIdCia;
    // An edit in progress (set up by Editar) marks an existing line; any other state is taken as a
    // new line from Nuevo.
    editing_ = line().state() == fb::DataSetState::Edit;
    // An edited line already priced from the patient's tables (BAREMO 1) lists the insurer-1
    // tables with its own TARIFA. Any other line lists the visit insurer's tables with the visit
    // tariff.
    const bool patientTables = editing_ && line().asInt("BAREMO") == 1;
    if (patientTables)
        rates_ = rateTablesOf(1, line().asInt("TARIFA"));
    else
        rates_ = rateTablesOf(params_.paramIdCia, params_.paramIdTarifa);
}

fb::DataSet& ServiceEntry::line() {
    return tdmf_.IbdFralin();
}

// Only for edited lines. It warns when a patient visit (insurer 1) holds a line billed to an
// insurer, or when an insurer's visit holds a line priced from another insurer's tables. BAREMO 1
// is accepted under any insurer.
void ServiceEntry::warnOnOpening() {
    if (!editing_)
        return;
    const int baremo = line().asInt("BAREMO");
    if (params_.paramIdCia == 1 && toInsurer())
        ui().warning(QStringLiteral(
            "Este servicio tiene un \"Facturar al\" que no coincide con el seguro actual del paciente."));
    else if (params_.paramIdCia != 1 && baremo != 1 && baremo != params_.paramIdCia)
        ui().warning(
            QStringLiteral(
                "Este servicio tiene un baremo que no coincide con el seguro actual del paciente.") +
            lineBreak() +
            QStringLiteral("Para actualizar el precio del servicio al baremo actual clique en el botón "
                           "\"Actualizar precio\""));
}

std::vector<std::pair<int, QString>> ServiceEntry::practitioners() {
    return tdmf_.IbqMedActivos();
}

std::vector<std::pair<int, QString>> ServiceEntry::entities() {
    return tdmf_.IbqEmpresas();
}

bool ServiceEntry::toInsurer() const {
    return !billedToPatient(tdmf_.IbdFralin().asString("FACTURARA"));
}

// Item 0, PREDETERMINADO, is always first. The selection is kept only when its id is among the
// items, so a tariff that this insurer lacks leaves nothing selected: selected 5 with tables 3 and
// 7 gives no selection.
RateTableChoice ServiceEntry::rateTablesOf(int insurer, std::optional<int> selected) {
    RateTableChoice choice;
    choice.insurer = insurer;
    choice.items.emplace_back(0, QStringLiteral("PREDETERMINADO"));
    for (const auto& row : fb::queryRows(
             dm_.reading(), QStringLiteral("select id, nombre from tarifas where cia=? order by nombre"),
             {insurer}))
        choice.items.emplace_back(row.at(0).toInt(), fb::value::toString(row.at(1)));
    if (selected && std::any_of(choice.items.begin(), choice.items.end(),
                                [&](const auto& item) { return item.first == *selected; }))
        choice.selected = selected;
    return choice;
}

std::vector<std::pair<int, QString>> ServiceEntry::paymentMethods() {
    // For insurer billing the list holds methods of type S, or untyped methods other than 1. For
    // patient billing it holds type P or id 1, the method that Nuevo and setBilledTo give to
    // patient lines.
    const QString sql =
        toInsurer()
            ? QStringLiteral("select id, nombre from formaspago where tipo=? or (tipo is null and id<>1) "
                             "order by nombre")
            : QStringLiteral("select id, nombre from formaspago where tipo=? or id=1 order by nombre");
    std::vector<std::pair<int, QString>> methods;
    for (const auto& row :
         fb::queryRows(dm_.reading(), sql, {toInsurer() ? QStringLiteral("S") : QStringLiteral("P")}))
        methods.emplace_back(row.at(0).toInt(), fb::value::toString(row.at(1)));
    return methods;
}

// Switching the party replaces the rate tables and the payment method, then reprices the line. On
// the patient side, the visit tariff stays selected only when the visit itself is of insurer 1.
void ServiceEntry::setBilledTo(bool insurer) {
    fb::DataSet& l = line();
    if (insurer) {
        l.setValue(QStringLiteral("FACTURARA"), QStringLiteral("S"));
        rates_ = rateTablesOf(params_.paramIdCia, params_.paramIdTarifa);
        l.setValue(QStringLiteral("FORMAP"), params_.paramIdFormaPagoSeguro);
    } else {
        l.setValue(QStringLiteral("FACTURARA"), QStringLiteral("P"));
        rates_ = rateTablesOf(1, params_.paramIdCia == 1 ? std::optional<int>(params_.paramIdTarifa)
                                                         : std::nullopt);
        l.setValue(QStringLiteral("FORMAP"), 1);
    }
    priceLine();
}

void ServiceEntry::chooseRateTable(int tariff) {
    rates_.selected = tariff;
    priceLine();
}

void ServiceEntry::setCode(const QString& code) {
    line().setValue(QStringLiteral("CODSER"), code.trimmed().toUpper());
}

// The price is looked up for the party's insurer (the visit insurer, or 1 for the patient), the
// chosen tariff and the code. A missing price clears the code. A found one writes PVP, BAREMO and
// TARIFA together, so the three stay consistent.
PriceResult ServiceEntry::priceLine() {
    fb::DataSet& l = line();
    const QString code = l.asString("CODSER").trimmed();
    if (code.isEmpty())
        return PriceResult::NoCode;
    const int insurer = toInsurer() ? params_.paramIdCia : 1;
    const int tariff = chosenTariff();
    const std::optional<Money> price = ratePrice(dm_.reading(), insurer, tariff, code);
    if (!price) {
        ui().info(QStringLiteral("Este servicio no existe o no está en el baremo."));
        l.setValue(QStringLiteral("CODSER"), QString());
        return PriceResult::NotInRateTable;
    }
    l.setValue(QStringLiteral("PVP"), QVariant::fromValue(*price));
    l.setValue(QStringLiteral("BAREMO"), insurer);
    l.setValue(QStringLiteral("TARIFA"), tariff);
    return PriceResult::Priced;
}

// Same as priceLine, except that a missing code is reported to the user instead of passing
// silently.
PriceResult ServiceEntry::updatePrice() {
    if (line().asString("CODSER").trimmed().isEmpty()) {
        ui().info(QStringLiteral("Introduzca el código del servicio."));
        return PriceResult::NoCode;
    }
    return priceLine();
}

void ServiceEntry::writeLine(const ServiceEntryForm& form) {
    fb::DataSet& l = line();
    // Only what differs is written into the record: a field the user left alone stays out of the
    // update, so another workstation's change to it survives.
    const auto set = [&l](const QString& field, const QVariant& value) {
        // Values are compared as text, so an int 3 and a string "3" count as equal and are not
        // rewritten.
        if (fb::value::toString(l.value(field)) != fb::value::toString(value))
            l.setValue(field, value);
    };
    set(QStringLiteral("IDMEDICO"), form.medico);
    set(QStringLiteral("IDEMPRESA"), form.empresa);
    set(QStringLiteral("FORMAP"), form.formap == 0 ? QVariant() : QVariant(form.formap));
    set(QStringLiteral("TARIFA"), chosenTariff());
    set(QStringLiteral("BAREMO"), toInsurer() ? params_.paramIdCia : 1);
    set(QStringLiteral("FECHA"), form.fecha);
    set(QStringLiteral("CODSER"), form.code.trimmed().toUpper());
    set(QStringLiteral("OBS"), form.obs.trimmed());
}

// The form is written into the record before it is validated, so the typed values remain even when
// saving is refused. Every problem is gathered into one message. Units and price are set only when
// they differ from the record.
EntrySave ServiceEntry::save(const ServiceEntryForm& form) {
    fb::DataSet& l = line();
    writeLine(form);
    QStringList problems;
    if (form.code.trimmed().isEmpty())
        problems << QStringLiteral("Introduzca un servicio.");
    const UnitsEntry units = parseUnits(form.units);
    if (!units.value)
        problems << units.problem;
    const PriceEntry price = parsePrice(form.price);
    if (!price.value)
        problems << price.problem;
    if (form.medico == 0)
        problems << QStringLiteral("Seleccione el médico que realiza el servicio.");
    if (form.empresa == 0)
        problems << QStringLiteral("Seleccione la empresa que factura el servicio.");
    if (form.formap == 0)
        problems << QStringLiteral("Seleccione la forma de pago del servicio.");
    if (!form.fecha.isValid())
        problems << QStringLiteral("Introduzca la fecha del servicio.");
    if (!problems.isEmpty()) {
        ui().info(problems.join(lineBreak()));
        return EntrySave::Refused;
    }
    if (l.asInt("CANT") != *units.value)
        l.setValue(QStringLiteral("CANT"), *units.value);
    if (l.asMoney("PVP") != *price.value)
        l.setValue(QStringLiteral("PVP"), QVariant::fromValue(*price.value));
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        // Only an edited line is locked and checked, since a new line has no row yet. A line
        // invoiced meanwhile has its edit cancelled and is let go.
        if (editing_ && holdLine(unit.main(), l.asInt("ID")) == LineNow::Invoiced) {
            ui().warning(invoicedElsewhere());
            l.cancel();
            return EntrySave::LetGo;
        }
        l.post(unit.main());
        unit.commit();
        return EntrySave::Saved;
    } catch (const fb::RowChangedElsewhere& e) {
        // The user is asked with kLetGoLine. A refusal keeps the record in edit for another try,
        // and an acceptance cancels the edit.
        if (!letGoAfterWriteProblem(e, kLetGoLine))
            return EntrySave::NotSaved;
        l.cancel();
        return EntrySave::LetGo;
    }
}

void ServiceEntry::cancel() {
    const fb::DataSetState state = line().state();
    // A browsing dataset is left untouched.
    if (state == fb::DataSetState::Insert || state == fb::DataSetState::Edit)
        line().cancel();
}

// ---- The invoicing window ----

std::vector<std::pair<int, QString>> invoicingEntities(fb::Transaction& tr, const InvoicingScope& scope) {
    // Lists the entities that have at least one pending line in the scope, ordered by name.
    std::vector<std::pair<int, QString>> entities;
    for (const auto& row : fb::queryRows(
             tr,
             QStringLiteral("select id, nombre from empresas where id in (select distinct idempresa "
                            "from fralin where ") +
                 scopeCondition(scope.earlierVisits) + QStringLiteral(" and idfra=0) order by nombre"),
             scopeValues(scope)))
        entities.emplace_back(row.at(0).toInt(), fb::value::toString(row.at(1)));
    return entities;
}

// Says which parties the scope's pending lines bill to, with entity 0 standing for every entity.
BilledPartyKinds billedPartyKinds(fb::Transaction& tr, const InvoicingScope& scope, int entity) {
    std::vector<QVariant> values = scopeValues(scope);
    QString sql = QStringLiteral("select distinct facturara from fralin where ") +
                  scopeCondition(scope.earlierVisits) + QStringLiteral(" and idfra=0");
    if (entity != 0) {
        sql += QStringLiteral(" and idempresa=?");
        values.push_back(entity);
    }
    BilledPartyKinds kinds;
    for (const auto& row : fb::queryRows(tr, sql, values)) {
        if (billedToPatient(fb::value::toString(row.at(0))))
            kinds.patient = true;
        else
            kinds.insurer = true;
    }
    return kinds;
}

std::optional<IssuedInvoice> issueVisitInvoice(Tdm& dm, Tdmf& tdmf, const InvoicingScope& scope,
                                               InvoicingForm form, int user) {
    const QString caption = QStringLiteral("Atención");
    // The checks run in order: entity chosen, party chosen, entity has a series, and the address
    // is complete when the invoice carries its own address.
    if (form.entity == 0) {
        ui().warning(QStringLiteral("Debe seleccionar la empresa/profesional que emite la factura."),
                     caption);
        return std::nullopt;
    }
    // An empty toInsurer means no party was chosen.
    if (!form.toInsurer) {
        ui().warning(QStringLiteral("Debe seleccionar si quiere facturar los servicios facturables al "
                                    "paciente o al seguro."),
                     caption);
        return std::nullopt;
    }
    const auto entity = fb::queryRows(
        dm.reading(), QStringLiteral("select nombre, serie from empresas where id=?"), {form.entity});
    // An entity that has no row still gets a message, with an empty name.
    if (entity.empty() || fb::value::toString(entity.front().at(1)).trimmed().isEmpty()) {
        ui().warning(noSeriesMessage(entity.empty() ? QString() : fb::value::toString(entity.front().at(0)),
                                     NumberingCaller::Visit),
                     caption);
        return std::nullopt;
    }
    // The address is only for invoices to the patient (the box is hidden otherwise).
    const bool ownAddress = form.ownAddress && !*form.toInsurer;
    if (ownAddress) {
        BillingAddress& a = form.address;
        for (QString* field :
             {&a.nombre, &a.direccion, &a.direccion2, &a.cp, &a.poblacion, &a.provincia, &a.nif})
            *field = field->trimmed();
        // The name and the NIF are uppercased after trimming; direccion2 is trimmed but not
        // required.
        a.nombre = a.nombre.toUpper();
        a.nif = a.nif.toUpper();
        const std::pair<const QString*, const char*> required[] = {
            {&a.nombre, "Debe introducir el nombre."},       {&a.direccion, "Debe introducir la dirección."},
            {&a.cp, "Debe introducir el código postal."},    {&a.poblacion, "Debe introducir la población."},
            {&a.provincia, "Debe introducir la provincia."}, {&a.nif, "Debe introducir el NIF."}};
        QStringList problems;
        for (const auto& [value, message] : required)
            if (value->isEmpty())
                problems << QString::fromUtf8(message);
        if (!problems.isEmpty()) {
            ui().warning(problems.join(lineBreak()), caption);
            return std::nullopt;
        }
    }
    InvoiceRequest request;
    request.visit = scope.visit;
    request.historia = scope.historia;
    request.earlierVisits = scope.earlierVisits;
    request.entity = form.entity;
    request.toInsurer = *form.toInsurer;
    request.visitInsurer = scope.insurer;
    request.date = form.date;
    request.observations = form.observations;
    if (ownAddress)
        request.address = form.address;
    try {
        // The issued invoice is returned as is. Each caught error shows a warning and ends in
        // nullopt.
        return tdmf.issueInvoice(request, user);
    } catch (const InvoiceNumberRefused& e) {
        ui().warning(e.message(), caption);
    } catch (const fb::Error& e) {
        // The lines are locked while another workstation invoices them (or saves one of them).
        ui().warning(QStringLiteral("Ha ocurrido un error al emitir la factura.") + lineBreak() +
                         (e.isLockConflict() ? kLinesBusyElsewhere : e.userText()),
                     caption);
    } catch (const std::runtime_error& e) {
        ui().warning(QStringLiteral("Ha ocurrido un error al emitir la factura.") + lineBreak() +
                         QString::fromUtf8(e.what()),
                     caption);
    }
    return std::nullopt;
}

// ---- The observations of an invoice ----

QString monthlyInvoiceMessage() {
    return QStringLiteral("Para gestionar las facturas mensuales, utilice la opción de menú "
                          "\"Facturación\" -> \"Facturación mensual\"");
}

InvoiceObservations::InvoiceObservations(Tdm& dm)
    : dm_(dm), invoice_(std::make_unique<fb::DataSet>(dm.reading())) {
    invoice_->setTable(Tdmf::invoiceTable());
}

InvoiceObservations::~InvoiceObservations() = default;

// Opens the invoice by id. An empty result means it was deleted elsewhere. IDVISITA -1 marks a
// monthly invoice, which is closed and refused with a pointer to the monthly invoicing menu.
bool InvoiceObservations::open(int invoice) {
    OpenDataSetSql(*invoice_, QStringLiteral("select * from fracab where id=:ID"),
                   {{QStringLiteral("ID"), invoice}});
    if (invoice_->isEmpty()) {
        ui().warning(QStringLiteral("Otro puesto ha borrado esta factura."));
        return false;
    }
    if (invoice_->asInt("IDVISITA") == -1) {
        ui().info(monthlyInvoiceMessage());
        invoice_->close();
        return false;
    }
    return true;
}

QString InvoiceObservations::caption() const {
    // Example: SERIE "A " and FACTURA "12" give "Factura A - 12"; only the series is trimmed.
    return QStringLiteral("Factura ") + invoice_->asString("SERIE").trimmed() + QStringLiteral(" - ") +
           invoice_->asString("FACTURA");
}

ObservationsSave InvoiceObservations::save() {
    fb::DataSet& f = *invoice_;
    if (f.state() == fb::DataSetState::Browse)
        return ObservationsSave::Saved; // nothing typed, nothing to write
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        f.post(unit.main());
        unit.commit();
        return ObservationsSave::Saved;
    } catch (const fb::RowChangedElsewhere& e) {
        // A refusal keeps the typed observations in edit, and an acceptance drops them.
        if (!letGoAfterWriteProblem(e, kLetGoLine))
            return ObservationsSave::NotSaved;
        f.cancel();
        return ObservationsSave::LetGo;
    }
}

void InvoiceObservations::cancel() {
    // Mirrors ServiceEntry::cancel: only an insert or edit in progress is cancelled.
    const fb::DataSetState state = invoice_->state();
    if (state == fb::DataSetState::Insert || state == fb::DataSetState::Edit)
        invoice_->cancel();
}

} // namespace pv
