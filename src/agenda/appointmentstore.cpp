#include "agenda/appointmentstore.h"

#include "agenda/agendaday.h"
#include "agenda/bookstore.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "patients/patientrules.h"
#include "platform/fb/dataset.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/textsearch.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"

#include <QHash>

#include <map>

namespace pv {

namespace {

const QString kColumns = QStringLiteral(
    "id, idagenda, fecha, horaini, minini, historia, nombre, app1, app2, movil, telefono, "
    "obs, primera, seguro, "
    "tiempo, smsenviado, emailenviado, email, motivoc, usrins, fecins, usrmod, fecmod, "
    "(select x.lopdno from pacientes x where x.historia=apuntes.historia and apuntes.historia>0)");

int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

QString text(const QVariant& v) {
    return fb::value::toString(v);
}

AppointmentRow rowOf(const std::vector<QVariant>& r) {
    AppointmentRow a;
    a.id = toInt(r.at(0));
    a.idagenda = toInt(r.at(1));
    a.fecha = fb::value::isNull(r.at(2)) ? QDate() : fb::value::toDateTime(r.at(2)).date();
    a.horaini = text(r.at(3)).trimmed();
    a.minini = text(r.at(4)).trimmed();
    a.historia = toInt(r.at(5));
    a.nombre = text(r.at(6));
    a.app1 = text(r.at(7));
    a.app2 = text(r.at(8));
    a.movil = text(r.at(9));
    a.telefono = text(r.at(10));
    a.obs = text(r.at(11));
    a.primera = text(r.at(12)).trimmed();
    a.seguro = toInt(r.at(13));
    a.tiempo = toInt(r.at(14));
    a.smsEnviado = toInt(r.at(15));
    a.emailEnviado = toInt(r.at(16));
    a.email = text(r.at(17));
    a.motivoc = text(r.at(18));
    a.usrins = toInt(r.at(19));
    a.fecins = fb::value::isNull(r.at(20)) ? QDateTime() : fb::value::toDateTime(r.at(20));
    a.usrmod = toInt(r.at(21));
    a.fecmod = fb::value::isNull(r.at(22)) ? QDateTime() : fb::value::toDateTime(r.at(22));
    a.patientHidden = patientHiddenFromUser(text(r.at(23)).trimmed());
    return a;
}

std::optional<AppointmentRow> readIn(fb::Transaction& tr, int id, bool lock) {
    const auto rows =
        fb::queryRows(tr,
                      QStringLiteral("select ") + kColumns + QStringLiteral(" from apuntes where id=?") +
                          (lock ? QStringLiteral(" with lock") : QString()),
                      {id});
    if (rows.empty())
        return std::nullopt;
    return rowOf(rows.front());
}

QDateTime dayStart(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

// The columns the form writes, with their values in a row.
std::map<QString, QVariant> editable(const AppointmentRow& a) {
    return {{QStringLiteral("FECHA"), dayStart(a.fecha)},
            {QStringLiteral("HORAINI"), a.horaini},
            {QStringLiteral("MININI"), a.minini},
            {QStringLiteral("HISTORIA"), a.historia},
            {QStringLiteral("NOMBRE"), a.nombre},
            {QStringLiteral("APP1"), a.app1},
            {QStringLiteral("APP2"), a.app2},
            {QStringLiteral("MOVIL"), a.movil},
            {QStringLiteral("TELEFONO"), a.telefono},
            {QStringLiteral("OBS"), a.obs.toUtf8()},
            {QStringLiteral("PRIMERA"), a.primera},
            {QStringLiteral("SEGURO"), a.seguro},
            {QStringLiteral("TIEMPO"), a.tiempo},
            {QStringLiteral("SMSENVIADO"), a.smsEnviado},
            {QStringLiteral("EMAIL"), a.email},
            {QStringLiteral("MOTIVOC"), a.motivoc}};
}

// A name column as the search compares it: whatever the case and accents ("martinez" finds
// "MARTÍNEZ"), as the patients' look-up does. `column` is a program constant.
QString foldedName(const fb::Transaction& tr, const char* column) {
    return fb::accentFreeText(tr, QLatin1String(column));
}

// The names of the appointments are at most this long: a longer word is in none of them.
constexpr int kNameLength = 30;

// Beyond this many names holding a word (a single letter, a syllable) looking each one up costs
// more than reading the appointments in date order and testing their names.
constexpr int kMostNamesLookedUp = 200;
// The names one search compares as they are stored, at most: their values travel with the
// statement, whose message has a size limit.
constexpr int kMostNameValues = 2 * kMostNamesLookedUp;

// What the names appointments were given say of a word, compared without regard to case and
// accents: the first names and the surnames that hold it, as the database keeps them (a name
// once, however many appointments carry it). Each list is cut short past kMostNamesLookedUp.
struct NamesHolding {
    QStringList firstNames;
    QStringList surnames;
    bool any() const { return !firstNames.isEmpty() || !surnames.isEmpty(); }
    bool complete() const {
        return firstNames.size() <= kMostNamesLookedUp && surnames.size() <= kMostNamesLookedUp;
    }
    // Values an exact test of the appointments' names takes: the first names once, the surnames
    // for each surname column.
    qsizetype values() const { return firstNames.size() + 2 * surnames.size(); }
};

NamesHolding namesHolding(fb::Transaction& tr, const QString& word) {
    NamesHolding holding;
    if (word.size() > kNameLength)
        return holding;
    const QString sql =
        QStringLiteral("select first %1 valor from apuntesnombres where campo=? and %2 containing ?")
            .arg(kMostNamesLookedUp + 1)
            .arg(foldedName(tr, "valor"));
    for (const auto& r : fb::queryRows(tr, sql, {QStringLiteral("N"), word}))
        holding.firstNames << text(r.at(0));
    for (const auto& r : fb::queryRows(tr, sql, {QStringLiteral("A"), word}))
        holding.surnames << text(r.at(0));
    return holding;
}

// "p.app1 in (?,?)" for the values given, which are appended to `params`.
QString inList(const char* column, const QStringList& values, std::vector<QVariant>& params) {
    for (const QString& v : values)
        params.push_back(v);
    return QStringLiteral("%1 in (%2)")
        .arg(QLatin1String(column), QStringList(values.size(), QStringLiteral("?")).join(u','));
}

} // namespace

QString AppointmentRow::displayName() const {
    return appointmentDisplayName(nombre, app1, app2);
}

QString AppointmentRow::shownName() const {
    return patientHidden ? kCancelledName : displayName();
}

bool AppointmentRow::takePatient(int patientHistoria, const PatientForAppointment& patient) {
    historia = patientHistoria;
    nombre = patient.nombre;
    app1 = patient.app1;
    app2 = patient.app2;
    if (telefono.trimmed().isEmpty())
        telefono = patient.telefono;
    if (movil.trimmed().isEmpty())
        movil = patient.movil;
    if (seguro == 0)
        seguro = patient.seguro;
    if (!email.trimmed().isEmpty() || patient.email.trimmed().isEmpty())
        return true;
    // An address the file kept from before it was checked would stop the appointment from being
    // saved: the appointment goes without it.
    if (!isEmailAddress(patient.email))
        return false;
    email = patient.email.trimmed().toLower();
    return true;
}

QString emailLeftOutNote(const QString& fileEmail) {
    return QStringLiteral("El correo electrónico de la ficha del paciente (") + fileEmail.trimmed() +
           QStringLiteral(") no es válido y no se ha puesto en la cita. Puede corregirlo en la ficha del "
                          "paciente.");
}

AppointmentStore::AppointmentStore(Tdm& dm) : dm_(dm) {}

std::optional<AppointmentRow> AppointmentStore::read(int id) {
    return readIn(dm_.reading(), id, false);
}

bool AppointmentStore::slotFree(int agenda, const QDate& date, const QString& hora) {
    return !fb::queryExists(
        dm_.reading(),
        QStringLiteral("select 1 from apuntes where idagenda=? and fecha>=? and fecha<? and "
                       "horaini=? and minini=?"),
        {agenda, dayStart(date), dayStart(date.addDays(1)), hora.left(2), hora.mid(3, 2)});
}

// A receptionist books one appointment after another: the slot check and the insert keep their
// preparation on the connection (the appointment table's structure and trigger are settled by the
// start-up upgrade before any booking).
int AppointmentStore::insert(AppointmentRow row, bool checkSlot, bool queueWeb) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    if (checkSlot &&
        fb::queryExists(
            writer,
            QStringLiteral("select 1 from apuntes where idagenda=? and fecha>=? and fecha<? and "
                           "horaini=? and minini=?"),
            {row.idagenda, dayStart(row.fecha), dayStart(row.fecha.addDays(1)), row.horaini, row.minini},
            fb::Reuse::Keep))
        throw SlotTaken();
    row.usrins = runState().CurrentUserId;
    row.fecins = clock().now();
    // The number comes back from the insert itself: one statement per booking.
    row.id = toInt(fb::queryValue(
        writer,
        QStringLiteral(
            "insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, app1, app2, "
            "movil, telefono, obs, primera, seguro, tiempo, smsenviado, email, motivoc, usrins, fecins) "
            "values (gen_id(idapuntes,1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "returning id"),
        {row.idagenda, dayStart(row.fecha), row.horaini, row.minini, row.historia, row.nombre, row.app1,
         row.app2, row.movil, row.telefono, row.obs.isEmpty() ? QVariant() : QVariant(row.obs.toUtf8()),
         row.primera, row.seguro, row.tiempo, row.smsEnviado, row.email, row.motivoc, row.usrins, row.fecins},
        fb::Reuse::Keep));
    if (queueWeb)
        BookStore::queueWebAgenda(writer, row.idagenda, row.id, u'A', row.usrins);
    unit.commit();
    return row.id;
}

void AppointmentStore::update(const AppointmentRow& before, AppointmentRow after, bool queueWeb) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    const std::optional<AppointmentRow> stored = readIn(writer, before.id, true);
    if (!stored)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    // Only what the user changed is written, and only where it still holds what was read: another
    // workstation's change of the same column is refused, of another column kept.
    const auto was = editable(before);
    const auto now = editable(*stored);
    const auto is = editable(after);
    QStringList sets;
    std::vector<QVariant> values;
    for (const auto& [column, value] : is) {
        if (value == was.at(column) || now.at(column) == value)
            continue; // unchanged, or already what the other workstation wrote
        if (now.at(column) != was.at(column))
            throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
        sets << column + QStringLiteral("=?");
        values.push_back(value);
    }
    if (sets.isEmpty()) {
        unit.commit();
        return;
    }
    sets << QStringLiteral("USRMOD=?") << QStringLiteral("FECMOD=?");
    values.push_back(runState().CurrentUserId);
    values.push_back(clock().now());
    values.push_back(before.id);
    fb::execute(writer,
                QStringLiteral("update apuntes set ") + sets.join(u',') + QStringLiteral(" where id=?"),
                values);
    if (queueWeb)
        BookStore::queueWebAgenda(writer, stored->idagenda, before.id, u'A', runState().CurrentUserId);
    unit.commit();
}

bool AppointmentStore::markSmsSent(int id) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    const bool marked =
        fb::execute(unit.main(),
                    QStringLiteral("update apuntes set smsenviado=1 where id=? and (smsenviado is null or "
                                   "smsenviado=0)"),
                    {id}) > 0;
    unit.commit();
    return marked;
}

void AppointmentStore::markSmsSent(const std::vector<int>& ids) {
    if (ids.empty())
        return;
    fb::UnitOfWork unit(dm_.mainDatabase());
    for (int id : ids)
        fb::execute(unit.main(),
                    QStringLiteral("update apuntes set smsenviado=1 where id=? and (smsenviado is null or "
                                   "smsenviado=0)"),
                    {id}, fb::Reuse::Keep);
    unit.commit();
}

void AppointmentStore::setDurationIfUnset(int id, int tiempo) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::execute(unit.main(),
                QStringLiteral("update apuntes set tiempo=? where id=? and (tiempo is null or tiempo=0)"),
                {tiempo, id});
    unit.commit();
}

void AppointmentStore::remove(const AppointmentRow& shown, bool queueWeb) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    const std::optional<AppointmentRow> stored = readIn(writer, shown.id, true);
    if (!stored)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    if (stored->idagenda != shown.idagenda || stored->fecha != shown.fecha ||
        stored->hora() != shown.hora() || stored->historia != shown.historia ||
        stored->tiempo != shown.tiempo || stored->displayName() != shown.displayName())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    fb::execute(writer, QStringLiteral("delete from emaillog where idapunte=?"), {shown.id});
    fb::execute(writer, QStringLiteral("delete from apuntes where id=?"), {shown.id});
    if (queueWeb)
        BookStore::queueWebAgenda(writer, stored->idagenda, shown.id, u'B', runState().CurrentUserId);
    unit.commit();
}

void AppointmentStore::move(const AppointmentRow& cut, int agenda, const QDate& date, const QString& hora,
                            int tiempo, bool queueSource, bool queueTarget) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    const std::optional<AppointmentRow> stored = readIn(writer, cut.id, true);
    if (!stored)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    if (stored->idagenda != cut.idagenda || stored->fecha != cut.fecha || stored->hora() != cut.hora())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    if (fb::queryExists(
            writer,
            QStringLiteral("select 1 from apuntes where idagenda=? and fecha>=? and fecha<? and horaini=? "
                           "and minini=? and id<>?"),
            {agenda, dayStart(date), dayStart(date.addDays(1)), hora.left(2), hora.mid(3, 2), cut.id}))
        throw SlotTaken();
    const int user = runState().CurrentUserId;
    if (queueSource && stored->idagenda != agenda)
        BookStore::queueWebAgenda(writer, stored->idagenda, cut.id, u'B', user);
    fb::execute(
        writer,
        QStringLiteral("update apuntes set idagenda=?, fecha=?, horaini=?, minini=?, tiempo=?, usrmod=?, "
                       "fecmod=? where id=?"),
        {agenda, dayStart(date), hora.left(2), hora.mid(3, 2), tiempo, user, clock().now(), cut.id});
    if (queueTarget)
        BookStore::queueWebAgenda(writer, agenda, cut.id, u'A', user);
    unit.commit();
}

std::optional<PatientForAppointment> AppointmentStore::patient(int historia) {
    const auto rows = fb::queryRows(
        dm_.reading(),
        QStringLiteral(
            "select nombre, app1, app2, movil, telefono, seguro, desactivado, lopdno, email from pacientes "
            "where historia=?"),
        {historia});
    if (rows.empty())
        return std::nullopt;
    const auto& r = rows.front();
    return PatientForAppointment{
        text(r.at(0)).trimmed(), text(r.at(1)).trimmed(),         text(r.at(2)).trimmed(),
        text(r.at(3)).trimmed(), text(r.at(4)).trimmed(),         text(r.at(8)).trimmed(),
        toInt(r.at(5)),          text(r.at(6)).trimmed() == u"S", text(r.at(7)).trimmed() == u"S"};
}

int AppointmentStore::agdias(int seguro) {
    return toInt(
        fb::queryValue(dm_.reading(), QStringLiteral("select agdias from seguros where id=?"), {seguro}));
}

QDate AppointmentStore::lastVisit(int historia, int agenda) {
    const QVariant v = fb::queryValue(
        dm_.reading(),
        QStringLiteral("select first 1 fecha from visitas where historia=? and medico=? order by fecha desc"),
        {historia, agenda});
    return v.isValid() && !fb::value::isNull(v) ? fb::value::toDateTime(v).date() : QDate();
}

std::vector<AppointmentHit> AppointmentStore::search(const std::vector<int>& agendas, int agenda,
                                                     const QStringList& words, bool fromToday,
                                                     const QDate& today) {
    QString sql = QStringLiteral("select p.id, p.idagenda, p.fecha, p.horaini, p.minini, p.nombre, p.app1, "
                                 "p.app2, (select x.lopdno from pacientes x where x.historia=p.historia and "
                                 "p.historia>0) from apuntes p where 1=1");
    std::vector<QVariant> params;
    if (agenda != 0) {
        sql += QStringLiteral(" and p.idagenda=?");
        params.push_back(agenda);
    } else {
        if (agendas.empty())
            return {};
        QStringList marks;
        for (int id : agendas) {
            marks << QStringLiteral("?");
            params.push_back(id);
        }
        sql += QStringLiteral(" and p.idagenda in (") + marks.join(u',') + u')';
    }
    if (fromToday) {
        sql += QStringLiteral(" and p.fecha>=?");
        params.push_back(dayStart(today));
    }
    // Every word is tested on the three names, whatever their case and accents. The names the
    // appointments were given say which hold each word: when some word is held by surnames only,
    // and by few of them, the appointments are reached through those surnames (the word's fewest);
    // otherwise they are read in date order and tested one by one, against the few names that hold
    // a word as they are stored, or else against their folded text.
    std::vector<NamesHolding> held;
    for (const QString& word : words) {
        held.push_back(namesHolding(dm_.reading(), word));
        if (!held.back().any())
            return {}; // no appointment was ever given a name holding it
    }
    // The word that leads: held by surnames only, and by the fewest.
    std::optional<std::size_t> lead;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].firstNames.isEmpty() && held[i].complete() &&
            (!lead || held[i].surnames.size() < held[lead.value()].surnames.size()))
            lead = i;
    qsizetype valuesLeft = kMostNameValues;
    if (lead) {
        // Its surnames, exactly as stored, reach the appointments through the surname indexes; and
        // they are all the names that hold it, so the word needs no other test.
        const QStringList& surnames = held[lead.value()].surnames;
        sql += QStringLiteral(" and (") + inList("p.app1", surnames, params) + QStringLiteral(" or ") +
               inList("p.app2", surnames, params) + u')';
        valuesLeft -= held[lead.value()].values();
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (lead == i)
            continue;
        const NamesHolding& h = held[i];
        // Few names hold it, one of them a first name (whose column has no index, so the lead's
        // reading stays as it is): they are compared as stored, which costs less than folding
        // every appointment's names.
        if (!h.firstNames.isEmpty() && h.complete() && h.values() <= valuesLeft) {
            QStringList tests{inList("p.nombre", h.firstNames, params)};
            if (!h.surnames.isEmpty())
                tests << inList("p.app1", h.surnames, params) << inList("p.app2", h.surnames, params);
            sql += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + u')';
            valuesLeft -= h.values();
            continue;
        }
        sql += QStringLiteral(" and (%1 containing ? or %2 containing ? or %3 containing ?)")
                   .arg(foldedName(dm_.reading(), "p.nombre"), foldedName(dm_.reading(), "p.app1"),
                        foldedName(dm_.reading(), "p.app2"));
        params.insert(params.end(), {words.at(static_cast<qsizetype>(i)), words.at(static_cast<qsizetype>(i)),
                                     words.at(static_cast<qsizetype>(i))});
    }
    sql += QStringLiteral(" order by p.fecha, p.horaini, p.minini");
    // The owners' names are few: read once, not joined to every hit.
    const QHash<int, QString> owners = dm_.userNames();
    std::vector<AppointmentHit> out;
    for (const auto& r : fb::queryRows(dm_.reading(), sql, params)) {
        // The names of a patient who asked for the cancellation of their data are not there for
        // this user: the appointment is not found by them.
        if (patientHiddenFromUser(text(r.at(8)).trimmed()))
            continue;
        out.push_back({toInt(r.at(0)), toInt(r.at(1)), fb::value::toDateTime(r.at(2)).date(),
                       text(r.at(3)).trimmed() + u':' + text(r.at(4)).trimmed(),
                       appointmentDisplayName(text(r.at(5)), text(r.at(6)), text(r.at(7))),
                       owners.value(toInt(r.at(1))).trimmed()});
    }
    return out;
}

std::vector<AppointmentRow> AppointmentStore::dayByTime(int agenda, const QDate& date) {
    std::vector<AppointmentRow> out;
    for (const auto& r :
         fb::queryRows(dm_.reading(),
                       QStringLiteral("select ") + kColumns +
                           QStringLiteral(" from apuntes where idagenda=? and fecha>=? and fecha<? "
                                          "order by horaini, minini"),
                       {agenda, dayStart(date), dayStart(date.addDays(1))}))
        out.push_back(rowOf(r));
    return out;
}

std::vector<std::pair<int, QString>> AppointmentStore::insurers() {
    std::vector<std::pair<int, QString>> out;
    for (const auto& r :
         fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from seguros order by nombre")))
        out.emplace_back(toInt(r.at(0)), text(r.at(1)).trimmed());
    return out;
}

QString AppointmentStore::userName(int id) {
    if (id == -1)
        return QStringLiteral("Administrador");
    const QVariant name =
        fb::queryValue(dm_.reading(), QStringLiteral("select nombre from medicos where id=?"), {id});
    if (!name.isValid())
        return QStringLiteral("usuario desconocido (%1)").arg(id);
    return text(name).trimmed();
}

} // namespace pv
