/*
 * Keeps the visit on screen, its patient, that patient's other visits and the visit's report
 * entries as four data sets read through the shared reading transaction, and writes them through
 * units of work on the main database. openVisit loads a visit and then its patient; appendVisit,
 * startNewPatient and choosePatient prepare a new visit and patient; save checks the security
 * locks against the stored date, copies insurer, policy and rate to the patient when this is its
 * latest visit, then posts the patient before the visit. The visit's time is held apart in
 * visitTime_ and merged into FECHA on every post. Navigation and lookup queries hide patients who
 * cancelled their data from everyone but the administrator.
 */
#include "clinical/tdmv.h"

#include "common/writeproblem.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "patients/patientrules.h"
#include "patients/tdmpax.h"
#include "platform/fb/dataset.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/report/reportdata.h"
#include "platform/runtime/clock.h"
#include "users/securityperiod.h"

namespace pv {

namespace {

// Reads the value as a 64-bit integer and narrows it to int.
int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

QString text(const QVariant& v) {
    return fb::value::toString(v);
}

// One pair per row: the first column as the key and the second as text, in the order the query
// returns them.
std::vector<std::pair<int, QString>> keyedList(fb::Transaction& tr, const QString& sql,
                                               const std::vector<QVariant>& params = {}) {
    std::vector<std::pair<int, QString>> out;
    for (const auto& row : fb::queryRows(tr, sql, params))
        out.emplace_back(toInt(row.at(0)), text(row.at(1)));
    return out;
}

// Whether a post would write the column: the record in edit holds another value than was read.
bool changed(const fb::DataSet& rows, const QString& column) {
    // Only a record in edit can differ from what was read; a record in insert or browse reports no
    // change.
    if (rows.state() != fb::DataSetState::Edit)
        return false;
    const QVariant now = rows.value(column), before = rows.oldValue(column);
    // A null on one side only is a change; null on both sides is not.
    if (fb::value::isNull(now) || fb::value::isNull(before))
        return fb::value::isNull(now) != fb::value::isNull(before);
    // Date-times are compared as moments, so two representations of the same moment do not count
    // as a change.
    if (now.typeId() == QMetaType::QDateTime || before.typeId() == QMetaType::QDateTime)
        return fb::value::toDateTime(now) != fb::value::toDateTime(before);
    // Everything else is compared by its bytes, which also covers blob columns exactly.
    return fb::value::toBytes(now) != fb::value::toBytes(before);
}

// The condition that hides the visits of patients who asked for the cancellation of their data.
const QString kVisiblePatient = QStringLiteral(" and (p.lopdno is null or p.lopdno<>'S')");

} // namespace

// The visit row as written: table, columns, key, and the audit columns USRMOD and FECMOD that
// save() leaves out of the security check through `unchecked`.
const fb::TableDescription& Tdmv::visitTable() {
    static const fb::TableDescription visitas = {
        QStringLiteral("VISITAS"),
        {QStringLiteral("ID"), QStringLiteral("HISTORIA"), QStringLiteral("FECHA"), QStringLiteral("MEDICO"),
         QStringLiteral("SEGURO"), QStringLiteral("POLIZA"), QStringLiteral("TARIFA"),
         QStringLiteral("VISTO"), QStringLiteral("MOTIVOC"), QStringLiteral("OBS"), QStringLiteral("USRINS"),
         QStringLiteral("FECINS"), QStringLiteral("USRMOD"), QStringLiteral("FECMOD"),
         QStringLiteral("COPAGOCIA"), QStringLiteral("COPAGOPOLIZA")},
        {QStringLiteral("ID")},
        {QStringLiteral("USRMOD"), QStringLiteral("FECMOD")}};
    return visitas;
}

// The report entry row, keyed by ID, with no column left out of any check.
const fb::TableDescription& Tdmv::entryTable() {
    static const fb::TableDescription resultados = {
        QStringLiteral("RESULTADOS"),
        {QStringLiteral("ID"), QStringLiteral("VISITA"), QStringLiteral("MEDICO"), QStringLiteral("PARRAFO"),
         QStringLiteral("FECHA"), QStringLiteral("ACTIVO"), QStringLiteral("MEMO")},
        {QStringLiteral("ID")}};
    return resultados;
}

// Every data set reads through the same reading transaction. User and paragraph names are loaded
// once here, so the calculated fields never query per row; names added later are not seen by this
// object.
Tdmv::Tdmv(Tdm& dm, ClinicalUser user)
    : dm_(dm), user_(std::move(user)), visit_(std::make_unique<fb::DataSet>(dm.reading())),
      patient_(std::make_unique<fb::DataSet>(dm.reading())),
      patientVisits_(std::make_unique<fb::DataSet>(dm.reading())),
      entries_(std::make_unique<fb::DataSet>(dm.reading())) {
    userNames_ = dm.userNames();
    for (const auto& [id, name] : keyedList(reading(), QStringLiteral("select id, nombre from parrafos")))
        paragraphNames_.insert(id, name);

    fb::DataSet& visit = *visit_;
    visit.setSelectSql(QStringLiteral("select * from visitas where id=:ID"));
    visit.setTable(visitTable());
    // The ID comes from the IDVISITAS generator only when the row is posted, so a visit being
    // inserted has no number yet.
    visit.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDVISITAS"), fb::KeyTiming::OnPost);
    // A new visit starts now, with no rate, not seen, and with the user as practitioner only when
    // the user is a doctor (0 otherwise). visitTime_ keeps hours and minutes only: 10:42:37
    // becomes 10:42.
    visit.setOnNewRecord([this](fb::DataSet& v) {
        const QDateTime now = clock().now();
        v.setValue(QStringLiteral("FECHA"), now);
        v.setValue(QStringLiteral("TARIFA"), 0);
        v.setValue(QStringLiteral("MEDICO"), user_.isDoctor ? user_.id : 0);
        v.setValue(QStringLiteral("VISTO"), QStringLiteral("N"));
        visitTime_ = QTime(now.time().hour(), now.time().minute());
    });
    // Date and time are edited apart; they meet when the visit is written.
    visit.setBeforePost([this](fb::DataSet& v) {
        // FECHA keeps its date and takes visitTime_ as its time, so a date typed with 00:00 while
        // the time field shows 09:15 is stored at 09:15. An invalid date is left as it is.
        const QDateTime fecha = v.asDateTime("FECHA");
        if (fecha.isValid())
            v.setValue(QStringLiteral("FECHA"), QDateTime(fecha.date(), visitTime_));
        const QDateTime now = clock().now();
        // A new row gets the insertion stamps and an edited one the modification stamps; both use
        // the same clock reading.
        if (v.state() == fb::DataSetState::Insert) {
            v.setValue(QStringLiteral("USRINS"), user_.id);
            v.setValue(QStringLiteral("FECINS"), now);
        } else {
            v.setValue(QStringLiteral("USRMOD"), user_.id);
            v.setValue(QStringLiteral("FECMOD"), now);
        }
    });

    fb::DataSet& patient = *patient_;
    patient.setSelectSql(QStringLiteral("select * from pacientes where historia=:HISTORIA"));
    patient.setTable(Tdmpax::table());
    // The patient's HISTORIA is also generated only on post; save() copies it into a new visit
    // afterwards.
    patient.setKeyGenerator(QStringLiteral("HISTORIA"), QStringLiteral("IDHISTORIA"), fb::KeyTiming::OnPost);
    // A new patient starts with the consent flag at 'N', the same value normaliseConsent() writes.
    patient.setOnNewRecord([](fb::DataSet& p) { p.setValue(QStringLiteral("LOPD"), QStringLiteral("N")); });
    patient.setBeforePost(derivePatientRow);

    fb::DataSet& visits = *patientVisits_;
    // The practitioner's name from the snapshot taken at construction; an id it does not hold
    // gives an empty value.
    visits.addCalculatedField(QStringLiteral("CALCMEDICO"), [this](const fb::RecordView& r) -> QVariant {
        return userNames_.value(r.asInt("MEDICO"));
    });
    // Time from the visit's date to now, split into years, months and days; recomputed each time a
    // row is read.
    auto elapsed = [](const fb::RecordView& r) { return elapsedSince(r.asDateTime("FECHA"), clock().now()); };
    visits.addCalculatedField(QStringLiteral("CALCANOS"),
                              [elapsed](const fb::RecordView& r) -> QVariant { return elapsed(r).years; });
    visits.addCalculatedField(QStringLiteral("CALCMESES"),
                              [elapsed](const fb::RecordView& r) -> QVariant { return elapsed(r).months; });
    visits.addCalculatedField(QStringLiteral("CALCDIAS"),
                              [elapsed](const fb::RecordView& r) -> QVariant { return elapsed(r).days; });
    configureEntries();
}

Tdmv::~Tdmv() = default;

fb::Transaction& Tdmv::reading() {
    return dm_.reading();
}

// A visit's entries in id order, with their names, blank flag, preview, display date and lock
// state computed per row.
void Tdmv::configureEntries() {
    fb::DataSet& entries = *entries_;
    entries.setSelectSql(QStringLiteral("select * from resultados where visita=:VISITA order by id"));
    entries.setTable(entryTable());
    entries.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDRESULTADOS"), fb::KeyTiming::OnPost);
    // The paragraph's name from the snapshot; an unknown paragraph gives an empty value.
    entries.addCalculatedField(QStringLiteral("CALCPAR"), [this](const fb::RecordView& r) -> QVariant {
        return paragraphNames_.value(r.asInt("PARRAFO"));
    });
    entries.addCalculatedField(QStringLiteral("CALCMED"), [this](const fb::RecordView& r) -> QVariant {
        // Goes through userName(), so an id missing from the snapshot is still named the way
        // auditUserName() names it.
        return userName(r.asInt("MEDICO"));
    });
    // True when the entry's plain text is blank, whatever its rich-text markup holds.
    entries.addCalculatedField(QStringLiteral("VACIO"), [](const fb::RecordView& r) -> QVariant {
        return isBlankText(entryPlainText(r.asBytes("MEMO")));
    });
    entries.addCalculatedField(QStringLiteral("CALCCONTENIDOMEMO"), [](const fb::RecordView& r) -> QVariant {
        return previewText(entryPlainText(r.asBytes("MEMO")));
    });
    entries.addCalculatedField(QStringLiteral("CALCFECHADISPLAY"), [](const fb::RecordView& r) -> QVariant {
        const QDateTime fecha = r.asDateTime("FECHA");
        return fecha.isValid() ? fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
    });
    // A paragraph period of 0 or less never locks. Otherwise the entry's date is compared with
    // today, and the administrator flag is passed on to lockedBySecurityPeriod().
    entries.addCalculatedField(QStringLiteral("CALCBLOQUEADO"), [this](const fb::RecordView& r) -> QVariant {
        return user_.parrafoModificar > 0 &&
               lockedBySecurityPeriod(user_.parrafoModificar, r.asDateTime("FECHA").date(), clock().today(),
                                      user_.administrator());
    });
}

// User -1 gets every tab; any other user gets the tabs its permission text grants, read through
// readPermisos().
VisitTabPermissions Tdmv::tabRightsOf(Tdm& dm, int user) {
    VisitTabPermissions rights{};
    if (user == -1)
        rights.fill(true);
    else
        rights = readPermisos(text(
            fb::queryValue(dm.reading(), QStringLiteral("select permisos from medicos where id=?"), {user})));
    return rights;
}

// The administrator gets every right and the default ids. A user with no medicos row keeps the
// defaults as constructed.
VisitUserDefaults Tdmv::userDefaults() {
    VisitUserDefaults defaults;
    if (user_.administrator()) {
        defaults.rights.fill(true);
        return defaults;
    }
    const auto rows = fb::queryRows(
        reading(), QStringLiteral("select permisos,idinforme,idimpreso,idhistcli from medicos where id=?"),
        {user_.id});
    if (rows.empty())
        return defaults;
    const auto& r = rows.front();
    defaults.rights = readPermisos(text(r.at(0)));
    defaults.idInforme = toInt(r.at(1));
    defaults.idImpreso = toInt(r.at(2));
    defaults.idHistcli = toInt(r.at(3));
    // A printout layout that does not exist, a 0 included, falls back to layout 1.
    if (!fb::queryExists(reading(), QStringLiteral("select id from impresoscab where id=?"),
                         {defaults.idImpreso}))
        defaults.idImpreso = 1;
    return defaults;
}

// Reopens the visit by id and then its patient (-1, no row, when the visit is missing). True when
// the visit exists or when 0, no visit, was asked for. When the visit is not found visitTime_
// keeps its earlier value.
bool Tdmv::openVisit(int id) {
    fb::DataSet& visit = *visit_;
    visit.close();
    visit.setParam(QStringLiteral("ID"), id);
    visit.open();
    const bool found = !visit.isEmpty();
    const int historia = found ? visit.asInt("HISTORIA") : -1;
    if (found) {
        const QDateTime fecha = visit.asDateTime("FECHA");
        visitTime_ = fecha.isValid() ? QTime(fecha.time().hour(), fecha.time().minute()) : QTime(0, 0);
    }
    loadPatient(historia);
    // The consent fix is written at once in its own unit, so the visit opens with nothing pending.
    if (found && normaliseConsent()) {
        // A row written before the consent flag had a default is put right at once.
        fb::UnitOfWork unit(dm_.mainDatabase());
        patient_->post(unit.main());
        unit.commit();
    }
    return found || id == 0;
}

// 0 when the visit set is closed or has no current row.
int Tdmv::visitId() const {
    return visit_->isOpen() && visit_->currentRow() >= 0 ? visit_->asInt("ID") : 0;
}

int Tdmv::historia() const {
    if (!patient_->isOpen() || patient_->currentRow() < 0)
        return 0;
    return patient_->asInt("HISTORIA");
}

// -1 is used as a key no patient has, so the set opens with no row.
void Tdmv::loadPatient(int historia) {
    fb::DataSet& patient = *patient_;
    patient.close();
    patient.setParam(QStringLiteral("HISTORIA"), historia);
    patient.open();
}

// The patient's visits, newest first; with onlyMine only those of this user as practitioner.
void Tdmv::reloadPatientVisits(bool onlyMine) {
    fb::DataSet& visits = *patientVisits_;
    visits.close();
    visits.setSelectSql(QStringLiteral("select * from visitas where historia=:HISTORIA") +
                        (onlyMine ? QStringLiteral(" and medico=:MEDICO") : QString()) +
                        QStringLiteral(" order by fecha desc"));
    // With no saved patient the key is -1, so no visit is listed.
    visits.setParam(QStringLiteral("HISTORIA"), historia() > 0 ? historia() : -1);
    if (onlyMine)
        visits.setParam(QStringLiteral("MEDICO"), user_.id);
    visits.open();
}

// Follows visitId(), so a visit not yet open or posted lists under key 0.
void Tdmv::reloadEntries() {
    fb::DataSet& entries = *entries_;
    entries.close();
    entries.setParam(QStringLiteral("VISITA"), visitId());
    entries.open();
}

// The set is opened empty (ID 0) when closed, so append() has an open set. An unsaved edit of the
// previous visit is dropped, and the patient is cleared to no row.
void Tdmv::appendVisit() {
    fb::DataSet& visit = *visit_;
    if (!visit.isOpen()) {
        visit.setParam(QStringLiteral("ID"), 0);
        visit.open();
    }
    if (visit.state() != fb::DataSetState::Browse)
        visit.cancel();
    visit.append();
    loadPatient(-1);
}

// Patient first and then visit; only sets in insert or edit are cancelled.
void Tdmv::cancelNewVisit() {
    if (patient_->isOpen() && patient_->state() != fb::DataSetState::Browse)
        patient_->cancel();
    if (visit_->isOpen() && visit_->state() != fb::DataSetState::Browse)
        visit_->cancel();
}

bool Tdmv::enteringVisit() const {
    return visit_->isOpen() && visit_->state() == fb::DataSetState::Insert;
}

bool Tdmv::enteringPatient() const {
    return patient_->isOpen() && patient_->state() == fb::DataSetState::Insert;
}

// A new patient resets insurer, rate, copay company and policy on the visit. When a patient is
// already being entered it is kept and no second row is appended.
void Tdmv::startNewPatient() {
    fb::DataSet& visit = *visit_;
    visit.edit();
    visit.setValue(QStringLiteral("SEGURO"), 0);
    visit.setValue(QStringLiteral("TARIFA"), 0);
    visit.setValue(QStringLiteral("COPAGOCIA"), 0);
    visit.setValue(QStringLiteral("POLIZA"), QString());
    if (enteringPatient())
        return;
    loadPatient(-1);
    patient_->append();
}

// The deactivated flag is checked before the cancellation flag, so a patient with both reports
// Inactive. A patient being entered is dropped first in every case.
PatientCheck Tdmv::choosePatient(int historia) {
    const auto rows = fb::queryRows(
        reading(), QStringLiteral("select desactivado, lopdno from pacientes where historia=?"), {historia});
    PatientCheck answer = PatientCheck::Found;
    if (rows.empty())
        answer = PatientCheck::NotFound;
    else if (text(rows.front().at(0)).trimmed() == QLatin1String("S"))
        answer = PatientCheck::Inactive;
    else if (text(rows.front().at(1)).trimmed() == QLatin1String("S"))
        answer = PatientCheck::Cancelled;
    if (enteringPatient())
        patient_->cancel();
    // For any answer but Found the patient is cleared and the visit is left as it was.
    if (answer != PatientCheck::Found) {
        loadPatient(-1);
        return answer;
    }
    // The visit takes the patient's number, insurer, rate and policy; the consent flag may put the
    // patient in edit as well.
    loadPatient(historia);
    fb::DataSet& visit = *visit_;
    visit.edit();
    visit.setValue(QStringLiteral("HISTORIA"), historia);
    visit.setValue(QStringLiteral("SEGURO"), patient_->value("SEGURO"));
    visit.setValue(QStringLiteral("TARIFA"), patient_->value("TARIFA"));
    visit.setValue(QStringLiteral("POLIZA"), patient_->value("POLIZA"));
    normaliseConsent();
    return answer;
}

// The left join keeps a visit whose patient row is missing: its flag reads as empty and the visit
// is Found.
VisitCheck Tdmv::checkVisit(int id) {
    const auto rows =
        fb::queryRows(reading(),
                      QStringLiteral("select p.lopdno from visitas v left outer join pacientes p "
                                     "on v.historia=p.historia where v.id=?"),
                      {id});
    if (rows.empty())
        return VisitCheck::NotFound;
    // Only non-administrators are kept from visits of patients who cancelled their data.
    if (!user_.administrator() && text(rows.front().at(0)).trimmed() == QLatin1String("S"))
        return VisitCheck::Hidden;
    return VisitCheck::Found;
}

// Rates belong to an insurer (ratesOf() filters by cia), so a new insurer clears the rate and both
// copay fields.
void Tdmv::setInsurer(int insurer) {
    fb::DataSet& visit = *visit_;
    visit.edit();
    visit.setValue(QStringLiteral("SEGURO"), insurer);
    visit.setValue(QStringLiteral("TARIFA"), 0);
    visit.setValue(QStringLiteral("COPAGOCIA"), 0);
    visit.setValue(QStringLiteral("COPAGOPOLIZA"), QString());
}

// True when the visit's rate is not one of its insurer's rates; a rate of 0 means none and passes.
// The rate is cleared only when there is a patient, saved or being entered, and the visit is not
// locked against changes; true is returned either way.
bool Tdmv::normaliseRate() {
    fb::DataSet& visit = *visit_;
    if (!visit.isOpen() || visit.currentRow() < 0)
        return false;
    const int rate = visit.asInt("TARIFA");
    if (rate == 0)
        return false;
    for (const auto& [id, name] : ratesOf(visit.asInt("SEGURO")))
        if (id == rate)
            return false;
    if ((historia() > 0 || enteringPatient()) && !locks().noModify) {
        visit.edit();
        visit.setValue(QStringLiteral("TARIFA"), 0);
    }
    return true;
}

// Any flag other than a trimmed 'S' or 'N', blank or null included, becomes 'N' and leaves the
// patient in edit; true then.
bool Tdmv::normaliseConsent() {
    fb::DataSet& patient = *patient_;
    if (!patient.isOpen() || patient.currentRow() < 0)
        return false;
    const QString lopd = patient.asString("LOPD").trimmed();
    if (lopd == QLatin1String("S") || lopd == QLatin1String("N"))
        return false;
    patient.edit();
    patient.setValue(QStringLiteral("LOPD"), QStringLiteral("N"));
    return true;
}

// Pending means the visit or the patient is in insert or edit.
bool Tdmv::pending() const {
    auto changed = [](const fb::DataSet& rows) {
        return rows.isOpen() && rows.state() != fb::DataSetState::Browse &&
               rows.state() != fb::DataSetState::Inactive;
    };
    return changed(*visit_) || changed(*patient_);
}

// The full date-time is given only when both the stored date and visitTime_ are valid; visitDate
// is the stored date alone.
VisitEntry Tdmv::entryOf() const {
    VisitEntry entry;
    const fb::DataSet& visit = *visit_;
    const fb::DataSet& patient = *patient_;
    if (visit.isOpen() && visit.currentRow() >= 0) {
        const QDateTime fecha = visit.asDateTime("FECHA");
        if (fecha.isValid() && visitTime_.isValid())
            entry.fecha = QDateTime(fecha.date(), visitTime_);
        entry.visitDate = fecha.date();
        entry.medico = visit.asInt("MEDICO");
        entry.seguro = visit.asInt("SEGURO");
    }
    if (patient.isOpen() && patient.currentRow() >= 0) {
        entry.nombre = patient.asString("NOMBRE");
        entry.app1 = patient.asString("APP1");
        entry.fnaci = patient.asDate("FNACI");
    }
    return entry;
}

VisitLocks Tdmv::locksOf(const QDate& visitDate) const {
    return visitLocks(user_.periods, visitDate, clock().today(), user_.administrator());
}

// A new visit, or no visit, has no locks. In edit the date as read is used, so typing another date
// cannot lift a lock.
VisitLocks Tdmv::locks() const {
    const fb::DataSet& visit = *visit_;
    if (enteringVisit() || visitId() == 0)
        return {};
    return locksOf(visit.state() == fb::DataSetState::Edit ? visit.oldValue("FECHA").toDateTime().date()
                                                           : visit.asDateTime("FECHA").date());
}

// Order matters: the lock check throws before anything is posted; the patient is posted before the
// visit so a new patient's generated HISTORIA can be copied into the visit; all writes share one
// commit.
void Tdmv::save() {
    fb::DataSet& visit = *visit_;
    fb::DataSet& patient = *patient_;
    const bool newVisit = visit.state() == fb::DataSetState::Insert;
    const bool newPatient = patient.state() == fb::DataSetState::Insert;
    const bool patientChanged = newPatient || patient.state() == fb::DataSetState::Edit;
    fb::UnitOfWork unit(dm_.mainDatabase());

    if (visit.state() == fb::DataSetState::Edit) {
        // The lock follows the date stored, whatever was typed or shown.
        const QVariant stored = fb::queryValue(
            unit.main(), QStringLiteral("select fecha from visitas where id=?"), {visit.asInt("ID")});
        // When the stored row is gone there is no date to lock by, so nothing is refused here.
        const VisitLocks locked =
            stored.isValid() ? locksOf(fb::value::toDateTime(stored).date()) : VisitLocks{};
        // OBS answers only to obsReadOnly; every other column except USRMOD and FECMOD answers to
        // noModify. When both apply, the noModify message is shown.
        bool refused = locked.obsReadOnly && changed(visit, QStringLiteral("OBS"));
        for (const QString& column : visitTable().columns)
            refused = refused || (locked.noModify && column != QLatin1String("OBS") &&
                                  !visitTable().unchecked.contains(column) && changed(visit, column));
        if (refused)
            throw WriteRefused(
                locked.noModify ? QStringLiteral("Debido a la configuración de seguridad esta visita no se "
                                                 "puede modificar.")
                                : QStringLiteral("Debido a la configuración de seguridad las observaciones "
                                                 "de esta visita no se pueden modificar."));
    }

    // The latest visit of the patient gives the patient its insurer, rate and policy.
    if (patient.currentRow() >= 0 || newPatient) {
        // A new visit or a new patient is the latest. Otherwise the visit is the latest when the
        // patient has no visit with a higher id, so "latest" goes by id, not by date.
        bool latest = newVisit || newPatient;
        if (!latest)
            latest = !fb::queryExists(unit.main(),
                                      QStringLiteral("select id from visitas where historia=? and id>?"),
                                      {visit.asInt("HISTORIA"), visit.asInt("ID")});
        if (latest) {
            bool differs = false;
            // The patient is put in edit only when one of the three differs, so an unchanged
            // patient is not rewritten.
            for (const char* column : {"SEGURO", "POLIZA", "TARIFA"})
                differs = differs || patient.value(column) != visit.value(column);
            if (differs) {
                patient.edit();
                for (const char* column : {"SEGURO", "POLIZA", "TARIFA"})
                    patient.setValue(QLatin1String(column), visit.value(column));
            }
        }
    }
    const bool patientWrites = patient.isOpen() && patient.state() != fb::DataSetState::Browse &&
                               patient.state() != fb::DataSetState::Inactive;
    if (patientWrites) {
        patient.post(unit.main());
        // The generated patient number is only known after this post, so it is copied into the
        // visit now.
        if (newPatient) {
            visit.edit();
            visit.setValue(QStringLiteral("HISTORIA"), patient.value("HISTORIA"));
        } else if (patientChanged && !newVisit) {
            visit.edit(); // the visit is stamped as changed with its patient
        }
    }
    // The visit is posted only when it has a change, including the edit set on it just above.
    if (visit.state() != fb::DataSetState::Browse)
        visit.post(unit.main());
    unit.commit();
}

// The security period for deleting visits is checked first; then the visit counts as invoiced when
// an invoice header names it or one of its lines belongs to an invoice (idfra>0).
DeleteRefusal Tdmv::deleteRefusal(int id) {
    const auto fecha =
        fb::queryValue(reading(), QStringLiteral("select fecha from visitas where id=?"), {id});
    if (fecha.isValid() && user_.periods.visitasBorrar > 0 &&
        lockedBySecurityPeriod(user_.periods.visitasBorrar, fb::value::toDateTime(fecha).date(),
                               clock().today(), user_.administrator()))
        return DeleteRefusal::SecurityPeriod;
    if (fb::queryExists(reading(), QStringLiteral("select id from fracab where idvisita=?"), {id}) ||
        fb::queryExists(reading(), QStringLiteral("select id from fralin where idvisita=? and idfra>0"),
                        {id}))
        return DeleteRefusal::Invoiced;
    return DeleteRefusal::None;
}

void Tdmv::removeVisit(int id) {
    // The visit, its service lines, its custom values and its documents go together or not at all.
    fb::UnitOfWork unit(dm_.mainDatabase(), dm_.documentsDatabase());
    // The row is read with a lock, so no other workstation can change it before commit; a missing
    // row means it was deleted elsewhere.
    const auto rows =
        fb::queryRows(unit.main(), QStringLiteral("select historia from visitas where id=? with lock"), {id});
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    const int historia = toInt(rows.front().at(0));
    // Invoiced meanwhile on another workstation: the invoice keeps its lines.
    if (fb::queryExists(unit.main(), QStringLiteral("select id from fracab where idvisita=?"), {id}) ||
        fb::queryExists(unit.main(), QStringLiteral("select id from fralin where idvisita=? and idfra>0"),
                        {id}))
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    // After the check above, only lines that belong to no invoice can remain for this visit.
    fb::execute(unit.main(), QStringLiteral("delete from fralin where idvisita=?"), {id});
    fb::execute(unit.documents(), QStringLiteral("delete from documentos where tipo='VIS' and idtipo2=?"),
                {id});
    fb::execute(unit.main(), QStringLiteral("delete from cpdatos where tabla='PAX' and id1=?"), {id});
    fb::execute(unit.main(), QStringLiteral("delete from visitas where id=?"), {id});
    unit.commit();
    // The deletion is logged only after the commit, and only when the log is running.
    if (TpvLog::exists())
        TpvLog::instance().post(user_.id, LogVisitaBorrar,
                                QStringLiteral("HIST=%1 VISITA=%2").arg(historia).arg(id));
}

// The visit with the highest id, not the latest date. A doctor sees only its own visits, and
// non-administrators skip patients who cancelled their data.
int Tdmv::lastVisit() {
    QString sql = QStringLiteral("select first 1 v.id from visitas v left outer join pacientes p on "
                                 "v.historia=p.historia where 1=1");
    std::vector<QVariant> params;
    if (user_.isDoctor) {
        sql += QStringLiteral(" and v.medico=?");
        params.emplace_back(user_.id);
    }
    if (!user_.administrator())
        sql += kVisiblePatient;
    sql += QStringLiteral(" order by v.id desc");
    return toInt(fb::queryValue(reading(), sql, params));
}

// The next or previous visit id from `from`. For non-administrators `hidden` counts the visits of
// cancelled-data patients passed over. From 10 forward, with 11 and 12 hidden and 13 visible: id
// 13, and the count of hidden ids above 10 and below 13 is 2. When no visit is reached, the count
// runs to the end.
VisitStep Tdmv::step(int from, bool forward, bool onlyMine) {
    const QString mine = onlyMine ? QStringLiteral(" and v.medico=?") : QString();
    std::vector<QVariant> params{from};
    if (onlyMine)
        params.emplace_back(user_.id);
    const QString direction = forward ? QStringLiteral(" where v.id>?") : QStringLiteral(" where v.id<?");
    const QString from_ =
        QStringLiteral(" from visitas v left outer join pacientes p on v.historia=p.historia") + direction +
        mine;
    VisitStep result;
    result.id = toInt(fb::queryValue(
        reading(),
        QStringLiteral("select first 1 v.id") + from_ +
            (user_.administrator() ? QString() : kVisiblePatient) +
            (forward ? QStringLiteral(" order by v.id") : QStringLiteral(" order by v.id desc")),
        params));
    if (user_.administrator())
        return result;
    // The visits passed over on the way: up to the one reached, or to the end.
    QString hidden = QStringLiteral("select count(*)") + from_ + QStringLiteral(" and p.lopdno='S'");
    // Placeholders and parameters run in the same order: `from`, then the user when onlyMine, then
    // the id reached.
    if (result.id != 0) {
        hidden += forward ? QStringLiteral(" and v.id<?") : QStringLiteral(" and v.id>?");
        params.emplace_back(result.id);
    }
    result.hidden = toInt(fb::queryValue(reading(), hidden, params));
    return result;
}

// Steps within one patient's visits by id; no cancellation filter is applied, since all belong to
// the patient already shown.
int Tdmv::patientStep(int historia, int from, bool forward, bool onlyMine) {
    std::vector<QVariant> params{historia};
    QString sql = QStringLiteral("select first 1 id from visitas where historia=?");
    if (onlyMine) {
        sql += QStringLiteral(" and medico=?");
        params.emplace_back(user_.id);
    }
    sql += forward ? QStringLiteral(" and id>? order by id") : QStringLiteral(" and id<? order by id desc");
    params.emplace_back(from);
    return toInt(fb::queryValue(reading(), sql, params));
}

// The patient's visit with the highest id, only this user's when onlyMine.
int Tdmv::patientLast(int historia, bool onlyMine) {
    std::vector<QVariant> params{historia};
    QString sql = QStringLiteral("select first 1 id from visitas where historia=?");
    if (onlyMine) {
        sql += QStringLiteral(" and medico=?");
        params.emplace_back(user_.id);
    }
    return toInt(fb::queryValue(reading(), sql + QStringLiteral(" order by id desc"), params));
}

bool Tdmv::anyVisit() {
    return fb::queryExists(reading(), QStringLiteral("select first 1 id from visitas"));
}

std::vector<std::pair<int, QString>> Tdmv::insurers() {
    return keyedList(reading(), QStringLiteral("select id,nombre from seguros order by nombre"));
}

std::vector<std::pair<int, QString>> Tdmv::ratesOf(int insurer) {
    return keyedList(reading(), QStringLiteral("select id,nombre from tarifas where cia=? order by nombre"),
                     {insurer});
}

// Practitioners are the medicos of type 'M'; activeOnly also requires activo 'S'.
std::vector<std::pair<int, QString>> practitionerList(Tdm& dm, bool activeOnly) {
    return keyedList(dm.reading(), activeOnly
                                       ? QStringLiteral("select id,nombre from medicos where tipo='M' and "
                                                        "activo='S' order by nombre")
                                       : QStringLiteral("select id,nombre from medicos where tipo='M' "
                                                        "order by nombre"));
}

// Only paragraphs with an id above 0 are listed.
std::vector<std::pair<int, QString>> paragraphList(Tdm& dm) {
    return keyedList(dm.reading(),
                     QStringLiteral("select id,nombre from parrafos where id>0 order by nombre"));
}

std::vector<std::pair<int, QString>> Tdmv::practitioners(bool activeOnly) {
    return practitionerList(dm_, activeOnly);
}

bool Tdmv::anyActivePractitioner() {
    return fb::queryExists(reading(), QStringLiteral("select id from medicos where tipo='M' and activo='S'"));
}

bool Tdmv::anyParagraph() {
    return fb::queryExists(reading(), QStringLiteral("select id from parrafos where id>0"));
}

// auditUserName() gets the id, the snapshot's name (empty when absent) and whether the id was
// found.
QString Tdmv::userName(int id) {
    const auto found = userNames_.constFind(id);
    return auditUserName(id, found == userNames_.constEnd() ? QString() : *found,
                         found != userNames_.constEnd());
}

QString Tdmv::insurerName(int id) {
    return text(fb::queryValue(reading(), QStringLiteral("select nombre from seguros where id=?"), {id}));
}

QString Tdmv::rateName(int id) {
    return text(fb::queryValue(reading(), QStringLiteral("select nombre from tarifas where id=?"), {id}));
}

// The provinces of the 200 patients with the highest numbers that have one, the most frequent
// first.
QStringList Tdmv::provinces() {
    QStringList out;
    for (const auto& row : fb::queryRows(
             reading(),
             QStringLiteral("select provincia,count(1) from ( select provincia from pacientes where "
                            "provincia is not null order by historia desc rows 200 ) group by "
                            "provincia order by 2 desc")))
        out << text(row.at(0));
    return out;
}

// "name (number)" for a patient, with kCancelledName in place of the name for non-administrators
// when the patient cancelled its data.
QString Tdmv::recentPatientText(int historia) {
    const auto rows = fb::queryRows(
        reading(), QStringLiteral("select appnom, lopdno from pacientes where historia=?"), {historia});
    if (rows.empty())
        return QStringLiteral("PACIENTE NO ENCONTRADO");
    const bool hidden = !user_.administrator() && text(rows.front().at(1)).trimmed() == QLatin1String("S");
    const QString name = hidden ? kCancelledName : text(rows.front().at(0));
    return QStringLiteral("%1 (%2)").arg(name).arg(historia);
}

// Three groups joined: invoices headed by this visit; invoices with no single visit (-1) holding a
// line of it; invoices of another visit holding a line of it. Highest id first. The last group
// uses two placeholders, hence four copies of the visit.
std::vector<VisitInvoice> Tdmv::invoices(int visit) {
    const QString columns =
        QStringLiteral("select id, serie, factura, fecha, rect, idseguro, idvisita, importe, "
                       "(select first 1 idfra from datosfactura d where d.idfra=fracab.id) from fracab ");
    const QString sql =
        columns + QStringLiteral("where idvisita=? union all ") + columns +
        QStringLiteral("where idvisita=-1 and id in (select idfra from fralin where idvisita=?) union all ") +
        columns +
        QStringLiteral("where idvisita>0 and idvisita<>? and id in (select distinct idfra from fralin where "
                       "idvisita=?) order by 1 desc");
    std::vector<VisitInvoice> out;
    for (const auto& r : fb::queryRows(reading(), sql, {visit, visit, visit, visit})) {
        VisitInvoice i;
        i.id = toInt(r.at(0));
        i.serie = text(r.at(1)).trimmed();
        i.factura = toInt(r.at(2));
        i.fecha = fb::value::isNull(r.at(3)) ? QDate() : fb::value::toDate(r.at(3));
        i.rect = text(r.at(4)).trimmed();
        // Own billing data means insurer 1 together with a datosfactura row for the invoice.
        i.ownBillingData = toInt(r.at(5)) == 1 && !fb::value::isNull(r.at(8));
        i.idVisita = toInt(r.at(6));
        i.importe = fb::value::toMoney(r.at(7));
        out.push_back(i);
    }
    return out;
}

// Insurer 1 always pays by method 1; any other takes its insurer's setting.
int Tdmv::defaultPaymentMethod(int insurer) {
    if (insurer == 1)
        return 1;
    return toInt(
        fb::queryValue(reading(), QStringLiteral("select formap from seguros where id=?"), {insurer}));
}

// One label row: every label field that is also a patient column is copied from the patient. The
// visit's number, date and policy then override it, with the practitioner and the visit's insurer
// given as names.
void Tdmv::fillVisitLabel(report::MemoryTable& labels) {
    labels.clear();
    const int row = labels.append();
    const fb::DataSet& visit = *visit_;
    const fb::DataSet& patient = *patient_;
    for (const QString& field : labels.fieldNames())
        if (patient.fieldIndex(field) >= 0)
            labels.setValue(row, field, patient.value(field));
    labels.setValue(row, QStringLiteral("VISITA"), visit.value("ID"));
    labels.setValue(row, QStringLiteral("FECHA"), visit.value("FECHA"));
    labels.setValue(row, QStringLiteral("POLIZA"), visit.value("POLIZA"));
    labels.setValue(row, QStringLiteral("MEDICO"), userName(visit.asInt("MEDICO")));
    labels.setValue(row, QStringLiteral("SEGURO"), insurerName(visit.asInt("SEGURO")));
}

// Patient columns as above, but the policy comes from the visit and the insurer name from the
// patient's insurer.
void Tdmv::fillPatientLabel(report::MemoryTable& labels) {
    labels.clear();
    const int row = labels.append();
    const fb::DataSet& patient = *patient_;
    for (const QString& field : labels.fieldNames())
        if (patient.fieldIndex(field) >= 0)
            labels.setValue(row, field, patient.value(field));
    labels.setValue(row, QStringLiteral("POLIZA"), visit_->value("POLIZA"));
    labels.setValue(row, QStringLiteral("SEGURO"), insurerName(patient.asInt("SEGURO")));
}

// DESC is quoted because it is an SQL keyword; a code with no row gives "No encontrado".
QString Tdmv::diagnosisDescription(const QString& code) {
    const QVariant found =
        fb::queryValue(reading(), QStringLiteral("select \"DESC\" from ciedia where codigo=?"), {code});
    return found.isValid() ? text(found) : QStringLiteral("No encontrado");
}

} // namespace pv
