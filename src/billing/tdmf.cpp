/*
 * Reads and writes a visit's invoicing data: pending and invoiced service lines (FRALIN), invoice
 * headers (FRACAB) and an invoice's billing address (DATOSFACTURA). Each data set is opened for
 * one visit or invoice id, and the display names its calculated fields show come from per-id
 * caches that are filled by single-row queries on first use and emptied by clearLookups.
 * issueInvoice does all its writing in one unit of work. It locks the pending lines, moves them
 * onto a new invoice id, adds up base, withholding and total, takes a number from the entity's
 * counter through takeNumber, and inserts the header and any address before committing. The
 * activity log is written only after the commit. allocateInvoiceNumber reads the entity's current
 * series and also goes through takeNumber, so both paths share one duplicate check.
 */
#include "billing/tdmf.h"

#include "billing/amounts.h"
#include "billing/invoiceseries.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

namespace pv {

namespace {

// Reads an id or quantity column as an int for the lookups and totals below; the value is used
// directly as a cache key.
int asInt(const fb::RecordView& r, const char* field) {
    return r.value(field).toInt();
}

} // namespace

// The message is kept both as what() and as a QString, so the UI can show it without converting it
// back.
InvoiceNumberRefused::InvoiceNumberRefused(QString message)
    : std::runtime_error(message.toStdString()), message_(std::move(message)) {}

// Thrown by issueInvoice when no pending line matches, or when every matched line was moved
// elsewhere before it could be taken.
NothingToInvoice::NothingToInvoice() : std::runtime_error("No hay ningún servicio para facturar") {}

// Built once on first call. Its column list also drives FralinactToFralin, so a column added here
// is copied there too.
const fb::TableDescription& Tdmf::lineTable() {
    static const fb::TableDescription fralin = {
        QStringLiteral("FRALIN"),
        {QStringLiteral("ID"), QStringLiteral("IDFRA"), QStringLiteral("IDVISITA"), QStringLiteral("CODSER"),
         QStringLiteral("CANT"), QStringLiteral("PVP"), QStringLiteral("IDMEDICO"),
         QStringLiteral("IDEMPRESA"), QStringLiteral("OBS"), QStringLiteral("FACTURARA"),
         QStringLiteral("FECHA"), QStringLiteral("FORMAP"), QStringLiteral("BAREMO"),
         QStringLiteral("TARIFA"), QStringLiteral("COPAGOPVP"), QStringLiteral("COPAGOPOR")},
        {QStringLiteral("ID")}};
    return fralin;
}

const fb::TableDescription& Tdmf::invoiceTable() {
    static const fb::TableDescription fracab = {
        QStringLiteral("FRACAB"),
        {QStringLiteral("ID"), QStringLiteral("IDEMPRESA"), QStringLiteral("IDSEGURO"),
         QStringLiteral("IDVISITA"), QStringLiteral("SERIE"), QStringLiteral("FACTURA"),
         QStringLiteral("FECHA"), QStringLiteral("BIMP1"), QStringLiteral("IRPFIMP"),
         QStringLiteral("IRPFPOR"), QStringLiteral("IMPORTE"), QStringLiteral("RECT"),
         QStringLiteral("SERIER"), QStringLiteral("FACTURAR"), QStringLiteral("OBS"),
         QStringLiteral("IMPCOBRADO"), QStringLiteral("IMPCOBRADOINC"), QStringLiteral("NUMCOBRO")},
        {QStringLiteral("ID")}};
    return fracab;
}

// All four data sets read through dm_.reading(). Only fralin_ and fracab_ get IDs from generators
// (IDFRALIN with OnPost timing, IDFRACAB with the default), and only fralin_ gets the line
// lookups; fralinAct_ is a plain line set.
Tdmf::Tdmf(Tdm& dm) : dm_(dm) {
    fralin_ = std::make_unique<fb::DataSet>(dm_.reading());
    fralin_->setTable(lineTable());
    fralin_->setSelectSql(QStringLiteral("select * from fralin where idvisita=:IDVISITA order by id"));
    fralin_->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDFRALIN"), fb::KeyTiming::OnPost);
    addLineFields(*fralin_);

    fralinAct_ = std::make_unique<fb::DataSet>(dm_.reading());
    fralinAct_->setTable(lineTable());
    fralinAct_->setSelectSql(QStringLiteral("select * from fralin where idvisita=:IDVISITA order by id"));

    fracab_ = std::make_unique<fb::DataSet>(dm_.reading());
    fracab_->setTable(invoiceTable());
    fracab_->setSelectSql(QStringLiteral("select * from fracab where idvisita=:IDVISITA order by fecha, id"));
    fracab_->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDFRACAB"));
    // Calculated per record. Through nameOf, each entity id costs one query until clearLookups is
    // called.
    fracab_->addCalculatedField(QStringLiteral("LKNOMEMP"), [this](const fb::RecordView& r) -> QVariant {
        return nameOf(entities_, "select nombre from empresas where id=?", asInt(r, "IDEMPRESA"));
    });
    fracab_->addCalculatedField(QStringLiteral("LKNOMCIA"), [this](const fb::RecordView& r) -> QVariant {
        return nameOf(insurers_, "select nombre from seguros where id=?", asInt(r, "IDSEGURO"));
    });
    // The flag is tested first, so when it is off no DATOSFACTURA query runs for any row.
    fracab_->addCalculatedField(QStringLiteral("SWDATOSFRA"), [this](const fb::RecordView& r) -> QVariant {
        return swCalcularSwDatosfra && hasBillingAddress(asInt(r, "ID"), asInt(r, "IDSEGURO"));
    });

    // Keyed by IDFRA alone: an invoice has at most one billing address row.
    datosFra_ = std::make_unique<fb::DataSet>(dm_.reading());
    datosFra_->setTable({QStringLiteral("DATOSFACTURA"),
                         {QStringLiteral("IDFRA"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"),
                          QStringLiteral("DIRECCION2"), QStringLiteral("POBLACION"), QStringLiteral("CP"),
                          QStringLiteral("PROVINCIA"), QStringLiteral("NIF")},
                         {QStringLiteral("IDFRA")}});
    datosFra_->setSelectSql(QStringLiteral("select * from datosfactura where idfra=:IDFRA"));
}

Tdmf::~Tdmf() = default;

// Adds the line lookups to whichever line set is passed. The lambdas capture this, so the set must
// not outlive the Tdmf.
void Tdmf::addLineFields(fb::DataSet& lines) {
    lines.addCalculatedField(QStringLiteral("LKNOMMED"), [this](const fb::RecordView& r) -> QVariant {
        return nameOf(practitioners_, "select nombre from medicos where id=?", asInt(r, "IDMEDICO"));
    });
    lines.addCalculatedField(QStringLiteral("LKNOMEMPRESA"), [this](const fb::RecordView& r) -> QVariant {
        return nameOf(entities_, "select nombre from empresas where id=?", asInt(r, "IDEMPRESA"));
    });
    lines.addCalculatedField(QStringLiteral("LKFORMAP"), [this](const fb::RecordView& r) -> QVariant {
        return nameOf(paymentMethods_, "select nombre from formaspago where id=?", asInt(r, "FORMAP"));
    });
    // The insurer whose names the line shows: its BAREMO, or the visit's insurer for lines written
    // before BAREMO existed; a line billed to the patient reads the patient price lists.
    const auto lineNames = [this](const fb::RecordView& r) {
        // Example: FACTURARA 'P' with BAREMO 7 reads insurer 1; FACTURARA empty with BAREMO 7
        // reads 7; BAREMO 0 falls back to idSeguro. The trimmed text must equal "P" exactly.
        const int baremo = asInt(r, "BAREMO");
        const int insurer = fb::value::toString(r.value("FACTURARA")).trimmed() == u'P' ? 1
                            : baremo != 0                                               ? baremo
                                                                                        : idSeguro;
        return serviceNames(insurer, asInt(r, "TARIFA"), fb::value::toString(r.value("CODSER")));
    };
    // lineNames is copied into both fields. The second field's call hits serviceNames_ for the
    // same key, so a row costs at most one names query.
    lines.addCalculatedField(QStringLiteral("LKNOMSERCOM"), [lineNames](const fb::RecordView& r) -> QVariant {
        const std::optional<ServiceNames> names = lineNames(r);
        return names ? names->forInsurer : QString();
    });
    lines.addCalculatedField(QStringLiteral("LKNOMSER"), [lineNames](const fb::RecordView& r) -> QVariant {
        const std::optional<ServiceNames> names = lineNames(r);
        return names ? names->internal : QString();
    });
    lines.addCalculatedField(QStringLiteral("CALCTARIFA"), [this](const fb::RecordView& r) -> QVariant {
        return tariffCaption(asInt(r, "BAREMO"), asInt(r, "TARIFA"));
    });
    // Computed from CANT and PVP with no query, through the same lineTotal that issueInvoice uses
    // for the base.
    lines.addCalculatedField(QStringLiteral("CALCTOTAL"), [](const fb::RecordView& r) -> QVariant {
        return QVariant::fromValue(lineTotal(asInt(r, "CANT"), fb::value::toMoney(r.value("PVP"))));
    });
}

// Whatever the query yields is stored, including an empty name. Each id is therefore read at most
// once per cache until clearLookups.
QString Tdmf::nameOf(QHash<int, QString>& cache, const char* sql, int id) {
    const auto found = cache.constFind(id);
    if (found != cache.constEnd())
        return *found;
    const QString name = fb::value::toString(fb::queryValue(dm_.reading(), QString::fromLatin1(sql), {id}));
    cache.insert(id, name);
    return name;
}

// Empties all five id caches and the service-name cache. Until then, names changed in the database
// keep showing as first read.
void Tdmf::clearLookups() {
    for (QHash<int, QString>* cache : {&practitioners_, &entities_, &insurers_, &paymentMethods_, &tariffs_})
        cache->clear();
    serviceNames_.clear();
}

fb::DataSet& Tdmf::IbdFralin() {
    return *fralin_;
}

// Reuses fralin_'s own select and binds the visit to :IDVISITA.
void Tdmf::openVisitLines(int visit) {
    OpenDataSetSql(*fralin_, fralin_->selectSql(), {{QStringLiteral("IDVISITA"), visit}});
}

fb::DataSet& Tdmf::IbdFralinAct() {
    return *fralinAct_;
}

fb::DataSet& Tdmf::IbqFracab() {
    return *fracab_;
}

void Tdmf::openVisitInvoices(int visit) {
    OpenDataSetSql(*fracab_, fracab_->selectSql(), {{QStringLiteral("IDVISITA"), visit}});
}

fb::DataSet& Tdmf::IbdDatosFra() {
    return *datosFra_;
}

void Tdmf::openBillingAddress(int invoice) {
    OpenDataSetSql(*datosFra_, datosFra_->selectSql(), {{QStringLiteral("IDFRA"), invoice}});
}

// Read fresh on each call, unlike the name caches, ordered by name.
std::vector<std::pair<int, QString>> Tdmf::IbqEmpresas() {
    std::vector<std::pair<int, QString>> entities;
    for (const auto& row :
         fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from empresas order by nombre")))
        entities.emplace_back(row[0].toInt(), fb::value::toString(row[1]));
    return entities;
}

// Lists only practitioners with ACTIVO 'S' and TIPO 'M'.
std::vector<std::pair<int, QString>> Tdmf::IbqMedActivos() {
    std::vector<std::pair<int, QString>> practitioners;
    for (const auto& row :
         fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from medicos where activo='S' and "
                                                     "tipo='M' order by nombre")))
        practitioners.emplace_back(row[0].toInt(), fb::value::toString(row[1]));
    return practitioners;
}

// The key joins the three values, e.g. "5|0|CONS". A code with no SERVICIOS row caches nullopt, so
// it is not queried again.
std::optional<ServiceNames> Tdmf::serviceNames(int insurer, int tariff, const QString& code) {
    const QString key = QStringLiteral("%1|%2|%3").arg(insurer).arg(tariff).arg(code);
    const auto found = serviceNames_.constFind(key);
    if (found != serviceNames_.constEnd())
        return *found;
    // Thanks to the outer join, an existing service always yields its own name, even when the
    // insurer or rate table has no SERVICIOCIA row for it.
    const auto rows =
        fb::queryRows(dm_.reading(),
                      QStringLiteral("select sc.nombre, ss.nombre from servicios ss "
                                     "left outer join serviciocia sc on sc.codigo=ss.codigo and "
                                     "sc.cia=? and sc.tarifa=? where ss.codigo=?"),
                      {insurer, tariff, code});
    std::optional<ServiceNames> names;
    if (!rows.empty())
        names = ServiceNames{fb::value::toString(rows.front()[0]), fb::value::toString(rows.front()[1])};
    serviceNames_.insert(key, names);
    return names;
}

// Example: BAREMO 3 with TARIFA 12 gives "<insurer 3> : <rate table 12>"; TARIFA 0 gives just the
// insurer's name; BAREMO 0 gives an empty caption.
QString Tdmf::tariffCaption(int baremo, int tariff) {
    if (baremo == 0)
        return {};
    QString caption = nameOf(insurers_, "select nombre from seguros where id=?", baremo);
    if (tariff > 0) {
        // A rate table deleted since the line was priced reads as "???"; names are read once.
        auto found = tariffs_.constFind(tariff);
        if (found == tariffs_.constEnd()) {
            const QVariant name = fb::queryValue(
                dm_.reading(), QStringLiteral("select nombre from tarifas where id=?"), {tariff});
            // insert returns the iterator to the new entry, so the append below needs no second
            // lookup.
            found =
                tariffs_.insert(tariff, name.isValid() ? fb::value::toString(name) : QStringLiteral("???"));
        }
        caption += QStringLiteral(" : ") + *found;
    }
    return caption;
}

// A non-zero tariff takes the settings from that rate table and ignores the insurer; tariff 0
// reads the insurer's own row. A missing row gives default settings.
CopaymentSettings Tdmf::copaymentSettings(int insurer, int tariff) {
    const auto rows =
        tariff != 0
            ? fb::queryRows(dm_.reading(),
                            QStringLiteral("select copago, porcentaje from tarifas where id=?"), {tariff})
            : fb::queryRows(dm_.reading(),
                            QStringLiteral("select copago, porcentaje from seguros where id=?"), {insurer});
    if (rows.empty())
        return {};
    // Co-payment is on only when COPAGO, trimmed, is exactly "S".
    return {fb::value::toString(rows.front()[0]).trimmed() == u'S', rows.front()[1].toInt()};
}

// Lists every service priced in one rate table (tariff 0 the insurer's default) from VW_SERCIA, by
// generic name and then code.
std::vector<RateTableService> Tdmf::rateTableServices(int insurer, int tariff) {
    std::vector<RateTableService> services;
    for (const auto& row :
         fb::queryRows(dm_.reading(),
                       QStringLiteral("select codigo, nomgen, nomcom, codigoext, precio from "
                                      "vw_sercia where cia=? and tarifa=? order by nomgen, codigo"),
                       {insurer, tariff}))
        services.push_back({fb::value::toString(row[0]), fb::value::toString(row[1]),
                            fb::value::toString(row[2]), fb::value::toString(row[3]),
                            fb::value::toMoney(row[4])});
    return services;
}

// Only insurer 1 invoices can have an address here; any other insurer gives false without a query.
bool Tdmf::hasBillingAddress(int invoice, int insurer) {
    return insurer == 1 &&
           fb::queryExists(dm_.reading(), QStringLiteral("select idfra from datosfactura where idfra=?"),
                           {invoice});
}

// The menu hint is added only when invoicing from a visit.
QString noSeriesMessage(const QString& entityName, NumberingCaller caller) {
    QString message = QStringLiteral("La empresa ") + entityName +
                      QStringLiteral(" no tiene definida su serie de facturación.");
    if (caller == NumberingCaller::Visit)
        message += QStringLiteral("\nPara asignar la serie de facturación vaya al menú Facturación, "
                                  "Empresas/Profesionales, Editar, pestaña Facturación");
    return message;
}

// The menu option named in the steps depends on the caller: corrective invoicing points to a
// different option.
QString duplicateInvoiceMessage(const QString& entityName, NumberingCaller caller) {
    const QString option = caller == NumberingCaller::Correction
                               ? QStringLiteral("     opción Empresas/Autónomos,")
                               : QStringLiteral("     opción Empresas/Profesionales,");
    return QStringList{
        QStringLiteral("El número de factura que esta intentando emitir ya existe."),
        QStringLiteral("Esto significa que tiene mal configurados los contadores de facturas."),
        QStringLiteral("Para solucionarlo siga los siguiente pasos:"),
        QStringLiteral("     vaya al menú Facturacion,"),
        option,
        QStringLiteral("     seleccione la empresa ") + entityName,
        QStringLiteral("     clique sobre Editar,"),
        QStringLiteral("     seleccione la pestaña Facturación,"),
        QStringLiteral("     clique sobre Cambiar Contadores,"),
        QStringLiteral("     y finalmente clique sobre Arreglar contadores.")}
        .join(u'\n');
}

// Writes through the caller's transaction, so the counter increment commits or is lost with the
// caller's invoice.
InvoiceNumber Tdmf::allocateInvoiceNumber(fb::Transaction& writer, int entity, bool corrective,
                                          NumberingCaller caller) {
    // The entity's series as it is now, not as a list read earlier holds it.
    const auto rows =
        fb::queryRows(writer, QStringLiteral("select nombre, serie from empresas where id=?"), {entity});
    // An unknown entity passes an empty name and series, which takeNumber refuses with the
    // no-series message.
    return takeNumber(writer, entity, rows.empty() ? QString() : fb::value::toString(rows.front()[0]),
                      rows.empty() ? QString() : fb::value::toString(rows.front()[1]).trimmed(), corrective,
                      caller);
}

InvoiceNumber Tdmf::takeNumber(fb::Transaction& writer, int entity, const QString& name,
                               const QString& series, bool corrective, NumberingCaller caller) {
    // Refused before any counter is read or moved.
    if (series.isEmpty())
        throw InvoiceNumberRefused(noSeriesMessage(name, caller));
    const QString counter = counterName(entity, series, corrective);
    // A corrective invoice is stored under the series with "R" appended, e.g. "A" becomes "AR",
    // and is checked against that.
    const QString stored = corrective ? series + QStringLiteral("R") : series;
    // The next number already on an invoice means the counter lags behind the invoices, unless
    // another workstation took that number between the two reads: every number the store gives
    // is taken from the counter before its invoice is written, so a counter that moved meanwhile
    // is read again rather than refused. The counter and the check are read in one statement.
    const QString check =
        QStringLiteral("select c.n, (select count(*) from fracab where serie=? and factura=c.n+1) "
                       "from (select gen_id(%1, 0) as n from rdb$database) c")
            .arg(counter);
    auto read = [&writer, &check, &stored] {
        return fb::queryRows(writer, check, {stored}, fb::Reuse::Keep).front();
    };
    auto state = read();
    // Example: counter 41 with invoice 42 on file. If the re-read still gives 41, the number is
    // refused. If it gives 42, the loop checks 43 instead.
    while (state[1].toLongLong() > 0) {
        const auto again = read();
        if (again[0].toLongLong() == state[0].toLongLong())
            throw InvoiceNumberRefused(duplicateInvoiceMessage(name, caller));
        state = again;
    }
    // Moves the counter by one and uses the new value, e.g. 41 gives invoice 42.
    return {stored, static_cast<int>(fb::nextGeneratorValue(writer, counter, 1, fb::Reuse::Keep))};
}

// Issuing runs once per invoice, often many in a row: its statements are kept prepared on the
// connection. Kept statements stay bound to the counters they name, which is safe here: a counter
// is only ever dropped with its entity, whose id is never given again.
IssuedInvoice Tdmf::issueInvoice(const InvoiceRequest& request, int user) {
    // Every write below goes through writer; commit is reached only when every step succeeded, so
    // a throw before it commits nothing.
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();

    // The lines first, each still pending and locked against other workstations: a line another
    // workstation is invoicing fails at once (no wait), and lines it invoiced meanwhile are no
    // longer pending, so an invoice never goes out empty and no number is taken for nothing.
    // A line whose billed party is not the patient is an insurer line, as the invoicing window
    // lists them.
    const QString visits =
        request.earlierVisits
            ? QStringLiteral("idvisita in (select id from visitas where historia=? and id<=?)")
            : QStringLiteral("idvisita=?");
    const QString party =
        request.toInsurer ? QStringLiteral("coalesce(facturara, '')<>'P'") : QStringLiteral("facturara='P'");
    // The order matches the placeholders: HISTORIA and the visit for the earlier-visits subquery,
    // or just the visit, then the entity.
    std::vector<QVariant> params;
    if (request.earlierVisits)
        params = {request.historia, request.visit, request.entity};
    else
        params = {request.visit, request.entity};
    const auto lines = fb::queryRows(writer,
                                     QStringLiteral("select id from fralin where ") + visits +
                                         QStringLiteral(" and idfra=0 and idempresa=? and ") + party +
                                         QStringLiteral(" order by idvisita, fecha, id for update with lock"),
                                     params, fb::Reuse::Keep);
    if (lines.empty())
        throw NothingToInvoice();

    // Then each line is moved onto the invoice only if it is still pending, and its amount read
    // back from the row moved: under read committed the locking read can hand back a line that
    // another workstation invoiced and committed between its read and its lock, and such a line
    // is neither moved nor counted.
    IssuedInvoice issued;
    // The invoice id is taken first so each line can be pointed at it before the header row
    // exists.
    issued.id =
        static_cast<int>(fb::nextGeneratorValue(writer, QStringLiteral("IDFRACAB"), 1, fb::Reuse::Keep));
    fb::Statement move(writer,
                       QStringLiteral("update fralin set idfra=? where id=? and idfra=0 returning cant, pvp"),
                       fb::Reuse::Keep);
    for (const auto& line : lines) {
        move.execute({issued.id, line[0]});
        // Example: of three locked lines, one invoiced elsewhere meanwhile updates no row and is
        // skipped, so the base and count cover two.
        if (move.affectedRows() == 1 && move.next()) {
            issued.base += lineTotal(move.asInt(0), move.asMoney(1));
            ++issued.lines;
        }
    }
    if (issued.lines == 0)
        throw NothingToInvoice();

    const auto entity = fb::queryRows(
        writer, QStringLiteral("select nombre, serie, irpfsw, irpfpor from empresas where id=?"),
        {request.entity}, fb::Reuse::Keep);
    // Withholding applies only to insurer invoices whose entity has IRPFSW 'S'. The rate comes
    // from IRPFPOR, or is empty when the entity is missing.
    const bool withholds =
        request.toInsurer && !entity.empty() && fb::value::toString(entity.front()[2]).trimmed() == u'S';
    const Withholding w =
        withholding(issued.base, withholds, entity.empty() ? Money() : fb::value::toMoney(entity.front()[3]));
    issued.withholding = w.amount;
    issued.total = w.total;

    // Uses the entity row already read here rather than allocateInvoiceNumber, so the entity is
    // read once. An empty series still refuses the whole invoice.
    issued.number = takeNumber(writer, request.entity,
                               entity.empty() ? QString() : fb::value::toString(entity.front()[0]),
                               entity.empty() ? QString() : fb::value::toString(entity.front()[1]).trimmed(),
                               false, NumberingCaller::Visit);
    // Insurer invoices record the visit's insurer; patient invoices record 1. RECT, SERIER and
    // FACTURAR get fixed values, and empty observations are stored as null.
    fb::execute(
        writer,
        QStringLiteral("insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, bimp1, "
                       "irpfimp, irpfpor, importe, rect, serier, facturar, obs) values "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', '', 0, ?)"),
        {issued.id, request.entity, request.toInsurer ? request.visitInsurer : 1, request.visit,
         issued.number.serie, issued.number.factura, request.date, QVariant::fromValue(issued.base),
         QVariant::fromValue(w.amount), QVariant::fromValue(w.rate), QVariant::fromValue(w.total),
         request.observations.isEmpty() ? QVariant() : QVariant(request.observations)},
        fb::Reuse::Keep);
    // An address is written only for a patient invoice that was given one; for insurer invoices it
    // is ignored.
    if (request.address && !request.toInsurer) {
        const BillingAddress& a = *request.address;
        fb::execute(
            writer,
            QStringLiteral("insert into datosfactura (idfra, nombre, direccion, direccion2, cp, poblacion, "
                           "provincia, nif) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {issued.id, a.nombre, a.direccion, a.direccion2, a.cp, a.poblacion, a.provincia, a.nif},
            fb::Reuse::Keep);
    }
    unit.commit();
    // The invoice exists from here on: an entry the activity log refuses is told as what it is,
    // and the invoice is still handed back, to be shown.
    const QString number = issued.number.serie + u'-' + QString::number(issued.number.factura);
    try {
        // Nothing is logged when no activity log exists. Only fb::Error is turned into a warning;
        // any other exception reaches the caller after the commit.
        if (TpvLog::exists())
            TpvLog::instance().post(user, LogFacturaEmitida,
                                    QStringLiteral("VISITA=%1 FRA=%2").arg(request.visit).arg(number));
    } catch (const fb::Error& e) {
        ui().warning(QStringLiteral("La factura %1 se ha emitido, pero no se ha podido anotar en el registro "
                                    "de actividad.")
                             .arg(number) +
                         blankLine() +
                         e.userText(QStringLiteral("la base de datos del registro de actividad")),
                     QStringLiteral("Aviso"));
    }
    return issued;
}

// Copies every FRALIN column but ID into the current record of `to`, so the target keeps or gets
// its own key.
void Tdmf::FralinactToFralin(const fb::DataSet& from, fb::DataSet& to) {
    for (const QString& field : lineTable().columns)
        if (field != u"ID")
            to.setValue(field, from.value(field));
}

} // namespace pv
