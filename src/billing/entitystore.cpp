/*
 * Keeps the invoicing entities in a data set read through the reading transaction. Every write
 * runs inside inUnit, which commits or rolls back a unit of work and turns a row changed or
 * deleted on another workstation into a report. Each series an entity uses has an ordinary counter
 * and a corrective counter, kept as database sequences whose names come from the entity and the
 * series. NuevaSerie creates them, CambiarContadores and ArreglarContadores set them, and Borrar
 * drops them together with the entity's documents in the second database. Document counts come
 * from one grouped query per refresh and feed the calculated DOC column.
 */
#include "billing/entitystore.h"

#include "billing/invoiceseries.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace pv {

namespace {

const QString kNoSeries = QStringLiteral("No ha introducido una serie de facturas.");
const QString kCaution = QStringLiteral("¡ Atención !");
// A counter's value becomes invoice numbers (INTEGER): the next one must still fit.
constexpr qint64 kHighestCounter = 2147483646;

QString flag(const fb::DataSet& ds, const char* field) {
    // Trimmed so that a padded stored value still compares equal to 'S' or 'N'.
    return ds.asString(field).trimmed();
}

// Runs `steps` as one unit of work on the main database, or on both databases when
// `withDocuments`; the unit commits when the steps return true and rolls back otherwise. A row
// that another workstation changed or deleted rolls the whole unit back and is then handed to
// `changed`. Whether the unit committed.
bool inUnit(Tdm& dm, bool withDocuments, const std::function<bool(fb::UnitOfWork&)>& steps,
            const std::function<void(const fb::RowChangedElsewhere&)>& changed) {
    // Only RowChangedElsewhere is caught here; any other exception passes on to the caller.
    try {
        // With withDocuments the unit spans both databases, so deleting the entity's documents is
        // part of the same unit as its row.
        std::unique_ptr<fb::UnitOfWork> unit =
            withDocuments ? std::make_unique<fb::UnitOfWork>(dm.mainDatabase(), dm.documentsDatabase())
                          : std::make_unique<fb::UnitOfWork>(dm.mainDatabase());
        if (!steps(*unit))
            return false;
        unit->commit();
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        // The unit is rolled back by now, and the data set holds what it held before.
        changed(e);
        return false;
    }
}

void reportOnly(const fb::RowChangedElsewhere& e) {
    reportWriteProblem(e);
}

bool sequenceExists(fb::Transaction& tr, const QString& name) {
    // Looks the counter up by its exact name in rdb$generators, the engine's list of sequences.
    return fb::queryExists(tr, QStringLiteral("select 1 from rdb$generators where rdb$generator_name=?"),
                           {name});
}

// A counter's current value; nothing when the series cannot have counters or the counter is
// missing (an entity whose series was set outside the program).
std::optional<qint64> counterValue(fb::Transaction& tr, int entity, const QString& series, bool corrective) {
    // A series that fails checkSeries never reaches a counter lookup, so the tab shows a blank
    // last number.
    if (checkSeries(series) != SeriesProblem::None)
        return std::nullopt;
    const QString name = counterName(entity, series, corrective);
    if (!sequenceExists(tr, name))
        return std::nullopt;
    return fb::currentGeneratorValue(tr, name);
}

// Sets a counter so that the next invoice gets value + 1, made first when it is missing (an
// entity whose series was set outside the program). The value goes through SET GENERATOR, whose
// meaning every server from Firebird 3 on shares; ALTER SEQUENCE ... RESTART WITH and CREATE
// SEQUENCE ... START WITH would make a newer server give the value itself next, repeating the last
// invoice's number. The name is a checked counter name.
void setCounter(fb::Transaction& writer, const QString& name, qint64 value) {
    if (!sequenceExists(writer, name))
        fb::execute(writer, QStringLiteral("CREATE SEQUENCE %1").arg(fb::checkedIdentifier(name)));
    fb::setGeneratorValue(writer, name, value);
}

// The entity, as the unit sees it now, still exists and still has the series the tab showed.
void requireSeries(fb::Transaction& writer, int id, const QString& series) {
    const auto rows = fb::queryRows(writer, QStringLiteral("select serie from empresas where id=?"), {id});
    // These throws reach inUnit's handler, which rolls back and reports them the same way as a
    // failed post.
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    if (fb::value::toString(rows.front().at(0)).trimmed() != series)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
}

void requireRow(fb::Transaction& writer, int id) {
    // Throws the same Deleted kind that a failed post would, so the caller's handler treats the
    // two alike.
    if (!fb::queryExists(writer, QStringLiteral("select id from empresas where id=?"), {id}))
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
}

// A percentage in cents when it has at most two decimals.
std::optional<qint64> percentInCents(const QVariant& value) {
    // An empty percentage counts as 0, which passes the 0 to 100 check.
    if (fb::value::isNull(value))
        return 0;
    // A Money value is already in whole cents; any other type goes through a double and is checked
    // below.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().cents();
    const double hundredths = fb::value::toDouble(value) * 100.0;
    const double whole = std::round(hundredths);
    // The 1e-6 tolerance absorbs binary error: 15.25 × 100 lands on 1525 within it, while 15.255 ×
    // 100 = 1525.5 is refused.
    if (std::abs(hundredths - whole) > 1e-6)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

// A typed counter value: a whole number from 0 up.
std::optional<qint64> counterInput(const QString& typed) {
    // Only digits, at most ten of them, so toLongLong cannot overflow; a value such as 9999999999
    // matches the pattern and is then refused by the bound.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    const QString text = typed.trimmed();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 value = text.toLongLong();
    // kHighestCounter leaves room for the next invoice number, value + 1, to stay within INTEGER.
    if (value > kHighestCounter)
        return std::nullopt;
    return value;
}

qint64 highestInvoice(fb::Transaction& tr, const QString& series) {
    // Takes the highest invoice number stored under exactly this series; the caller passes the
    // series with "R" appended for corrective invoices.
    return fb::value::toInt64(
        fb::queryValue(tr, QStringLiteral("select max(factura) from fracab where serie=?"), {series}));
}

} // namespace

QStringList entityProblems(const QString& name, const QVariant& irpfPercent) {
    QStringList problems;
    // Problems are gathered together so that the user sees all of them in one warning.
    if (name.trimmed().isEmpty())
        problems << QStringLiteral("Debe introducir un nombre");
    const std::optional<qint64> percent = percentInCents(irpfPercent);
    // No value means the rate had more than two decimals. The range check that follows works in
    // cents: 0 to 10000 is 0 % to 100 %.
    if (!percent)
        problems << QStringLiteral("El porcentaje de IRPF no puede tener más de dos decimales.");
    else if (*percent < 0 || *percent > 10000)
        problems << QStringLiteral("El porcentaje de IRPF debe estar entre 0 y 100.");
    return problems;
}

const fb::TableDescription& EntityStore::table() {
    // Built on the first call and shared after that. It names the table, the columns the data set
    // writes and ID as the key.
    static const fb::TableDescription empresas = {
        QStringLiteral("EMPRESAS"),
        {QStringLiteral("ID"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"),
         QStringLiteral("DIRECCION2"), QStringLiteral("POBLACION"), QStringLiteral("CP"),
         QStringLiteral("PROVINCIA"), QStringLiteral("TELEFONO"), QStringLiteral("FAX"),
         QStringLiteral("EMAIL"), QStringLiteral("NIF"), QStringLiteral("OBS"), QStringLiteral("SERIE"),
         QStringLiteral("COLORI"), QStringLiteral("PREDETERMINADA"), QStringLiteral("IRPFSW"),
         QStringLiteral("IRPFPOR"), QStringLiteral("LOPDTXT")},
        {QStringLiteral("ID")}};
    return empresas;
}

EntityStore::EntityStore(Tdm& dm) : dm_(dm), empresas_(std::make_unique<fb::DataSet>(dm.reading())) {
    fb::DataSet& m = *empresas_;
    m.setTable(table());
    m.setSelectSql(QStringLiteral("select * from empresas order by nombre"));
    // IDs are taken from IDEMPRESAS when a new row is posted, which is why Guardar reads ID only
    // after post.
    m.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDEMPRESAS"), fb::KeyTiming::OnPost);
    // The documents live in another database: counted once per reading of the list, not per row.
    m.addCalculatedField(QStringLiteral("DOC"), [this](const fb::RecordView& row) -> QVariant {
        return documentCount(row.asInt("ID"));
    });
    refresh();
}

EntityStore::~EntityStore() = default;

void EntityStore::readDocumentCounts() {
    // Cleared first, so that an entity whose documents are all gone falls back to documentCount's
    // 0.
    documents_.clear();
    for (const auto& row :
         fb::queryRows(dm_.readingDocuments(), QStringLiteral("select idtipo1, count(*) from documentos "
                                                              "where tipo='EMP' group by idtipo1")))
        documents_.insert(static_cast<int>(fb::value::toInt64(row.at(0))),
                          static_cast<int>(fb::value::toInt64(row.at(1))));
}

void EntityStore::refresh(std::optional<int> id) {
    // Counts are read before the rows reopen, so the calculated DOC column uses fresh numbers.
    readDocumentCounts();
    fb::DataSet& m = *empresas_;
    m.close();
    m.open();
    // With an id the cursor goes back to that entity; without one it stays where open leaves it.
    if (id)
        m.locate(QStringLiteral("ID"), *id);
}

int EntityStore::documentCount(int id) const {
    // An entity missing from the map has no documents, and value gives 0 for it.
    return documents_.value(id);
}

int EntityStore::currentId() const {
    return empresas_->asInt("ID");
}

QString EntityStore::currentSeries() const {
    return empresas_->asString("SERIE").trimmed();
}

void EntityStore::Nuevo() {
    fb::DataSet& m = *empresas_;
    m.append();
    // A new entity starts with no withholding, a rate of 0 and not as the default.
    m.setValue(QStringLiteral("COLORI"), kNewEntityColour);
    m.setValue(QStringLiteral("IRPFSW"), QStringLiteral("N"));
    m.setValue(QStringLiteral("IRPFPOR"), QVariant::fromValue(Money()));
    m.setValue(QStringLiteral("PREDETERMINADA"), QStringLiteral("N"));
}

bool EntityStore::reloadForEdit() {
    fb::DataSet& m = *empresas_;
    // A negative row means there is no current entity, for example in an empty list.
    if (m.currentRow() < 0)
        return false;
    if (m.reloadCurrent())
        return true;
    ui().warning(QStringLiteral("Otro puesto ha borrado esta empresa."));
    return false;
}

bool EntityStore::prepareEditor() {
    fb::DataSet& m = *empresas_;
    if (m.currentRow() < 0)
        return false;
    // A row being inserted already has Nuevo's flags, so nothing needs to be repaired.
    if (m.state() == fb::DataSetState::Insert)
        return true;
    const QString irpf = flag(m, "IRPFSW");
    // Any other IRPFSW value, empty included, is written back as 'N' before the editor opens.
    if (irpf == u'S' || irpf == u'N')
        return true;
    m.edit();
    m.setValue(QStringLiteral("IRPFSW"), QStringLiteral("N"));
    const bool written = inUnit(
        dm_, false,
        [&](fb::UnitOfWork& unit) {
            m.post(unit.main());
            return true;
        },
        reportOnly);
    if (written)
        return true;
    // The row as it now is, or none: the editor opens only on an entity that is still there.
    m.cancel();
    return m.reloadCurrent();
}

QByteArray EntityStore::lopdText() const {
    return empresas_->asBytes("LOPDTXT");
}

void EntityStore::setLopdText(const QByteArray& rtf) {
    fb::DataSet& m = *empresas_;
    // Nothing is posted here: the text reaches the database with the next post, in Guardar.
    m.edit();
    m.setValue(QStringLiteral("LOPDTXT"), rtf);
}

EntitySave EntityStore::Guardar() {
    fb::DataSet& m = *empresas_;
    if (m.currentRow() < 0)
        return EntitySave::Refused;
    // The name is trimmed and put in capitals before it is checked, so "  acme " is checked and
    // stored as "ACME".
    const QString name = m.asString("NOMBRE").trimmed().toUpper();
    const QStringList problems = entityProblems(name, m.value("IRPFPOR"));
    if (!problems.isEmpty()) {
        ui().warning(problems.join(lineBreak()), kCaution);
        return EntitySave::Refused;
    }
    m.edit();
    m.setValue(QStringLiteral("NOMBRE"), name);
    // Read after edit(): Insert means the row is new, and for a new row requireRow is skipped.
    const bool isNew = m.state() == fb::DataSetState::Insert;
    const bool isDefault = flag(m, "PREDETERMINADA") == u'S';
    // Set inside the unit but read only after a commit, so a rolled-back change brings no notice.
    bool defaultMoved = false;
    bool letGo = false;
    const bool written = inUnit(
        dm_, false,
        [&](fb::UnitOfWork& unit) {
            m.post(unit.main());
            const int id = m.asInt("ID");
            // An unchanged row writes nothing: it must still be there to count as saved.
            if (!isNew)
                requireRow(unit.main(), id);
            // At most one default entity: the one saved now takes the place of the other.
            if (isDefault)
                defaultMoved = fb::execute(unit.main(),
                                           QStringLiteral("update empresas set predeterminada='N' "
                                                          "where predeterminada='S' and id<>?"),
                                           {id}) > 0;
            return true;
        },
        [&](const fb::RowChangedElsewhere& e) {
            // letGo holds the user's answer to whether this entity's changes are to be discarded.
            letGo =
                letGoAfterWriteProblem(e, QStringLiteral("¿ Desea descartar los cambios de esta empresa ?"));
        });
    if (!written) {
        // Without letting go, the data set keeps the typed values, so the user can change them and
        // save again.
        if (!letGo)
            return EntitySave::Refused;
        // cancel drops the typed values, and reloadCurrent shows the row as another workstation
        // left it, or takes it out of the list if it was deleted.
        m.cancel();
        if (m.currentRow() >= 0)
            m.reloadCurrent();
        return EntitySave::LetGo;
    }
    // Re-reading puts a renamed entity in its place in the name order, brings the cursor back to
    // it, and shows any other entity whose default flag was cleared.
    refresh(m.asInt("ID"));
    if (defaultMoved)
        ui().info(
            QStringLiteral("Se ha cambiado la empresa predeterminada en la introducción de servicios."));
    return EntitySave::Saved;
}

QString EntityStore::deletionRefusal(fb::Transaction& reader, int id) {
    // Reads through whichever transaction it is given, so the same check serves both before the
    // confirmation and again inside the deleting unit.
    const qint64 invoices = fb::value::toInt64(
        fb::queryValue(reader, QStringLiteral("select count(*) from fracab where idempresa=?"), {id}));
    if (invoices > 0)
        return QStringLiteral("Hay %1 facturas de esta empresa").arg(invoices) + lineBreak() +
               QStringLiteral("y por lo tanto no se puede borrar");
    // Lines with idfra 0 are the entity's services that are still waiting to be invoiced.
    const qint64 pending = fb::value::toInt64(fb::queryValue(
        reader, QStringLiteral("select count(*) from fralin where idempresa=? and idfra=0"), {id}));
    if (pending > 0)
        return QStringLiteral("Hay %1 servicios para facturar en esta empresa").arg(pending) + lineBreak() +
               QStringLiteral("y por lo tanto no se puede borrar.");
    return {};
}

bool EntityStore::Borrar() {
    fb::DataSet& m = *empresas_;
    // Only a row that is being browsed can be deleted, not one being edited or inserted.
    if (m.currentRow() < 0 || m.state() != fb::DataSetState::Browse)
        return false;
    const int id = currentId();
    const QString refusal = deletionRefusal(dm_.reading(), id);
    if (!refusal.isEmpty()) {
        ui().warning(refusal, kCaution);
        return false;
    }
    if (ui().ask(MessageKind::Confirmation, kCaution,
                 QStringLiteral("¿ Seguro que quiere borrar la empresa %1 ?").arg(flag(m, "NOMBRE")),
                 {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
        return false;
    bool gone = false;
    const bool deleted = inUnit(
        dm_, true,
        [&](fb::UnitOfWork& unit) {
            // Another workstation may have invoiced with the entity since the check above.
            const QString late = deletionRefusal(unit.main(), id);
            if (!late.isEmpty()) {
                ui().warning(late, kCaution);
                // Returning false leaves the unit uncommitted, so nothing has been dropped or
                // deleted and Borrar returns false.
                return false;
            }
            // The prefix narrows the list, and isCounterOf keeps only the names that belong to
            // this entity.
            const auto sequences =
                fb::queryRows(unit.main(),
                              QStringLiteral("select rdb$generator_name from rdb$generators "
                                             "where rdb$generator_name starting with ?"),
                              {counterPrefix(id)});
            for (const auto& row : sequences) {
                const QString name = fb::value::toString(row.at(0)).trimmed();
                if (isCounterOf(id, name))
                    fb::execute(unit.main(),
                                QStringLiteral("DROP SEQUENCE %1").arg(fb::checkedIdentifier(name)));
            }
            // The documents live in the second database, which is why this unit spans both.
            fb::execute(unit.documents(),
                        QStringLiteral("delete from documentos where tipo='EMP' and idtipo1=?"), {id});
            m.remove(unit.main());
            return true;
        },
        [&](const fb::RowChangedElsewhere& e) {
            reportWriteProblem(e);
            gone = e.kind() == fb::RowChangedElsewhere::Kind::Deleted;
        });
    // Only a deletion on another workstation re-reads the row; a change there leaves the list as
    // it was.
    if (gone && m.currentRow() >= 0)
        m.reloadCurrent(); // it leaves the list
    // Drops the count so the map holds no id that no longer exists.
    if (deleted)
        documents_.remove(id);
    return deleted;
}

SeriesTab EntityStore::seriesTab() {
    SeriesTab tab;
    const fb::DataSet& m = *empresas_;
    if (m.currentRow() < 0)
        return tab;
    tab.series = currentSeries();
    // With no series, both labels say so and the function returns before any counter is read.
    if (tab.series.isEmpty()) {
        tab.seriesLabel = kNoSeries;
        tab.correctiveSeriesLabel = kNoSeries;
        tab.seriesButton = QStringLiteral("Introducir serie");
        return tab;
    }
    const int id = currentId();
    tab.seriesLabel = QStringLiteral("Serie actual : ") + tab.series;
    // The corrective series is the ordinary one with "R" appended, the same series
    // ArreglarContadores reads corrective invoices from.
    tab.correctiveSeriesLabel = QStringLiteral("Serie actual : ") + tab.series + QStringLiteral("R");
    tab.counter = counterValue(dm_.reading(), id, tab.series, false);
    tab.correctiveCounter = counterValue(dm_.reading(), id, tab.series, true);
    const auto counterText = [](const std::optional<qint64>& value) {
        // A missing counter leaves the number after the label blank.
        return QStringLiteral("Ultima factura emitida : ") + (value ? QString::number(*value) : QString());
    };
    tab.counterLabel = counterText(tab.counter);
    tab.correctiveCounterLabel = counterText(tab.correctiveCounter);
    tab.seriesButton = QStringLiteral("Cambiar serie");
    // Only a series the program could have given has counters it can set.
    tab.countersEnabled = checkSeries(tab.series) == SeriesProblem::None;
    return tab;
}

SeriesOutcome EntityStore::NuevaSerie(const QString& typed) {
    fb::DataSet& m = *empresas_;
    const QString series = typed.trimmed().toUpper();
    const SeriesProblem problem = checkSeries(series);
    // An empty entry, or no current entity, does nothing and is not reported as a refusal.
    if (problem == SeriesProblem::Empty || m.currentRow() < 0)
        return SeriesOutcome::Nothing;
    if (problem != SeriesProblem::None) {
        ui().warning(seriesProblemMessage(problem), QStringLiteral("Atención"));
        return SeriesOutcome::Refused;
    }
    // The series is stored by writing the entity, with whatever else was typed in the editor.
    const QString name = m.asString("NOMBRE").trimmed().toUpper();
    const QStringList problems = entityProblems(name, m.value("IRPFPOR"));
    if (!problems.isEmpty()) {
        ui().warning(problems.join(lineBreak()), kCaution);
        return SeriesOutcome::NotStored;
    }
    const int id = currentId();
    const QString ordinary = counterName(id, series);
    const QString corrective = counterName(id, series, true);
    // An existing ordinary counter means the series was used before, so the user must confirm
    // reusing it before anything is written.
    if (sequenceExists(dm_.reading(), ordinary) &&
        !ui().confirm(QStringLiteral("Esta serie ya existe. ¿ Desea utilizarla ?"), kCaution))
        return SeriesOutcome::Refused;
    m.edit();
    m.setValue(QStringLiteral("NOMBRE"), name);
    m.setValue(QStringLiteral("SERIE"), series);
    const bool written = inUnit(
        dm_, false,
        [&](fb::UnitOfWork& unit) {
            m.post(unit.main());
            // Catches an entity deleted on another workstation even when the post itself wrote
            // nothing.
            requireRow(unit.main(), id);
            // A series used before keeps its counters and their values; a new one starts at 0, so
            // its first invoice is number 1. The series and both counters are made together.
            for (const QString& counter : {ordinary, corrective})
                if (!sequenceExists(unit.main(), counter))
                    fb::execute(unit.main(),
                                QStringLiteral("CREATE SEQUENCE %1").arg(fb::checkedIdentifier(counter)));
            return true;
        },
        reportOnly);
    // NotStored tells the caller the series was valid but could not be written.
    return written ? SeriesOutcome::Stored : SeriesOutcome::NotStored;
}

bool EntityStore::CambiarContadores(const QString& last, const QString& lastCorrective) {
    const fb::DataSet& m = *empresas_;
    // With no current entity the series is empty, which checkSeries refuses, so nothing happens.
    const QString series = m.currentRow() < 0 ? QString() : currentSeries();
    if (checkSeries(series) != SeriesProblem::None)
        return false;
    const std::optional<qint64> ordinaryValue = counterInput(last);
    const std::optional<qint64> correctiveValue = counterInput(lastCorrective);
    QStringList problems;
    // The rule text quotes kHighestCounter, so the message always matches what counterInput
    // accepts.
    const QString rule = QStringLiteral(" debe ser un número entero entre 0 y %1.").arg(kHighestCounter);
    // Both typed values are checked before any write, and both problems are shown in one warning.
    if (!ordinaryValue)
        problems << QStringLiteral("El nº de la última factura emitida") + rule;
    if (!correctiveValue)
        problems << QStringLiteral("El nº de la última factura rectificativa emitida") + rule;
    if (!problems.isEmpty()) {
        ui().warning(problems.join(lineBreak()), kCaution);
        return false;
    }
    const int id = currentId();
    return inUnit(
        dm_, false,
        [&](fb::UnitOfWork& unit) {
            // The series is read again inside the unit; if another workstation changed it, the
            // unit rolls back and neither counter is set.
            requireSeries(unit.main(), id, series);
            setCounter(unit.main(), counterName(id, series), *ordinaryValue);
            // Both counters are set in the same unit, so a rollback leaves both as they were.
            setCounter(unit.main(), counterName(id, series, true), *correctiveValue);
            return true;
        },
        reportOnly);
}

bool EntityStore::ArreglarContadores() {
    const fb::DataSet& m = *empresas_;
    const QString series = m.currentRow() < 0 ? QString() : currentSeries();
    if (checkSeries(series) != SeriesProblem::None)
        return false;
    if (!ui().confirm(QStringLiteral("Esta opción restablece los contadores de facturas en función de las "
                                     "facturas que tiene emitidas.") +
                          lineBreak() +
                          QStringLiteral("Se comprobará las últimas facturas emitidas (normales y "
                                         "rectificativas) y se pondrá") +
                          lineBreak() + QStringLiteral("esos valores en los contadores.") + lineBreak() +
                          QStringLiteral("¿ Desea continuar ?"),
                      QStringLiteral("Información")))
        return false;
    const int id = currentId();
    const bool written = inUnit(
        dm_, false,
        [&](fb::UnitOfWork& unit) {
            requireSeries(unit.main(), id, series);
            // The counter becomes the highest invoice number already in the series: with invoices
            // up to 57 it is set to 57, and the next invoice gets 58.
            setCounter(unit.main(), counterName(id, series), highestInvoice(unit.main(), series));
            setCounter(unit.main(), counterName(id, series, true),
                       highestInvoice(unit.main(), series + QStringLiteral("R")));
            return true;
        },
        reportOnly);
    if (written)
        ui().info(QStringLiteral("Se han corregido los contadores de facturas."), QStringLiteral("Atención"));
    return written;
}

std::vector<UsedSeries> EntityStore::seriesUtilizadas() {
    std::vector<UsedSeries> used;
    if (empresas_->currentRow() < 0)
        return used;
    const int id = currentId();
    fb::Transaction& reading = dm_.reading();
    const auto sequences = fb::queryRows(reading,
                                         QStringLiteral("select rdb$generator_name from rdb$generators "
                                                        "where rdb$generator_name starting with ? "
                                                        "order by rdb$generator_name"),
                                         {counterPrefix(id)});
    for (const auto& row : sequences) {
        const QString name = fb::value::toString(row.at(0)).trimmed();
        if (!isCounterOf(id, name))
            continue;
        UsedSeries series;
        series.series = seriesOfCounter(name);
        series.lastNumber = fb::currentGeneratorValue(reading, name);
        // Finds the invoice that carries the counter's current number, which is the last one
        // issued in that series.
        const QVariant date =
            fb::queryValue(reading, QStringLiteral("select fecha from fracab where serie=? and factura=?"),
                           {series.series, series.lastNumber});
        series.lastInvoice = date.isValid() ? fb::value::toString(date) : QStringLiteral("???");
        used.push_back(series);
    }
    return used;
}

} // namespace pv
