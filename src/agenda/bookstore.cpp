/*
 * Database reads and writes behind the appointment book: a day's or a date range's appointments, a
 * day's count, an agenda's web-agenda account, the practice logo, and blocking texts put into or
 * taken out of slots. Reads use dm_.reading(). Each write opens a fb::UnitOfWork on the main
 * database, runs its statements on unit.main() and commits once, so the appointment rows and their
 * wagenda queue rows go in together. Blocking texts are appointments with HISTORIA -1.
 */
#include "agenda/bookstore.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "patients/patientrules.h"
#include "platform/fb/dataset.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"

#include <QSet>

namespace pv {

namespace {

// A day is read as the range from its midnight up to, but not including, the next day's midnight.
QDateTime dayStart(const QDate& date) {
    return QDateTime(date, QTime(0, 0));
}

// Narrows the driver's 64-bit integer to int.
int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

} // namespace

BookStore::BookStore(Tdm& dm) : dm_(dm) {}

namespace {

// appointmentOf reads these columns by position: FECHA is column 18 and the LOPDNO subquery is
// column 19. The subquery only matches when HISTORIA is above 0 and is null otherwise.
const QString kAppointmentSelect = QStringLiteral(
    "select a.id, a.horaini, a.minini, a.historia, a.nombre, a.app1, a.app2, a.movil, a.telefono, a.obs, "
    "a.primera, a.seguro, a.tiempo, a.smsenviado, a.emailenviado, a.motivoc, s.nombre, s.agcolor, a.fecha, "
    "(select x.lopdno from pacientes x where x.historia=a.historia and a.historia>0) "
    "from apuntes a left outer join seguros s on a.seguro=s.id ");

// Phones, first-visit mark, reason and insurer name are trimmed; names and observations are kept
// as read.
Appointment appointmentOf(const std::vector<QVariant>& r) {
    Appointment a;
    a.id = toInt(r.at(0));
    a.horaini = fb::value::toString(r.at(1));
    a.minini = fb::value::toString(r.at(2));
    a.historia = toInt(r.at(3));
    a.nombre = fb::value::toString(r.at(4));
    a.app1 = fb::value::toString(r.at(5));
    a.app2 = fb::value::toString(r.at(6));
    a.movil = fb::value::toString(r.at(7)).trimmed();
    a.telefono = fb::value::toString(r.at(8)).trimmed();
    a.obs = fb::value::toString(r.at(9));
    a.primera = fb::value::toString(r.at(10)).trimmed();
    a.seguro = toInt(r.at(11));
    a.tiempo = toInt(r.at(12));
    a.smsEnviado = toInt(r.at(13));
    a.emailEnviado = toInt(r.at(14));
    a.motivoc = fb::value::toString(r.at(15)).trimmed();
    a.nomSeguro = fb::value::toString(r.at(16)).trimmed();
    a.colorSeguro = fb::value::toInt64(r.at(17));
    // A patient who asked for the cancellation of their data is not shown to other users than the
    // administrator, here as everywhere.
    if (patientHiddenFromUser(fb::value::toString(r.at(19)).trimmed())) {
        // Only the name and the personal texts are replaced. The record number, insurer and timing
        // fields stay as read.
        a.nombre = kCancelledName;
        a.app1.clear();
        a.app2.clear();
        a.movil.clear();
        a.telefono.clear();
        a.obs.clear();
        a.motivoc.clear();
    }
    return a;
}

} // namespace

// Ordered by id, not by time.
std::vector<Appointment> BookStore::dayAppointments(int agenda, const QDate& date) {
    std::vector<Appointment> out;
    // FECHA holds the day at 00:00; a range reads it by the (IDAGENDA, FECHA) index all the same.
    for (const auto& r :
         fb::queryRows(dm_.reading(),
                       kAppointmentSelect +
                           QStringLiteral("where a.idagenda=? and a.fecha>=? and a.fecha<? order by a.id"),
                       {agenda, dayStart(date), dayStart(date.addDays(1))}))
        out.push_back(appointmentOf(r));
    return out;
}

// Groups by the date part of FECHA, with `to` included since the range ends at the start of the
// following day. Days without appointments get no entry.
std::map<QDate, std::vector<Appointment>> BookStore::appointmentsBetween(int agenda, const QDate& from,
                                                                         const QDate& to) {
    std::map<QDate, std::vector<Appointment>> out;
    for (const auto& r :
         fb::queryRows(dm_.reading(),
                       kAppointmentSelect +
                           QStringLiteral("where a.idagenda=? and a.fecha>=? and a.fecha<? order by a.id"),
                       {agenda, dayStart(from), dayStart(to.addDays(1))}))
        out[fb::value::toDateTime(r.at(18)).date()].push_back(appointmentOf(r));
    return out;
}

int BookStore::countDay(int agenda, const QDate& date) {
    // Blocking texts (HISTORIA -1) are left out. The explicit null test keeps rows without a
    // record, which "<> -1" alone would drop in SQL.
    return toInt(
        fb::queryValue(dm_.reading(),
                       QStringLiteral("select count(*) from apuntes where idagenda=? and fecha>=? and "
                                      "fecha<? and (historia<>-1 or historia is null)"),
                       {agenda, dayStart(date), dayStart(date.addDays(1))}));
}

WebAgendaAccount BookStore::webAccount(int agenda) {
    const auto rows = fb::queryRows(
        dm_.reading(), QStringLiteral("select usuwagenda, pwdwagenda, swwagenda from agendas where id=?"),
        {agenda});
    // An agenda that no longer exists gives an empty account.
    if (rows.empty())
        return {};
    const auto& r = rows.front();
    // The synchronisation switch is on only when SWWAGENDA, trimmed, is "S".
    return {fb::value::toString(r.at(0)), fb::value::toString(r.at(1)),
            fb::value::toString(r.at(2)).trimmed() == u"S"};
}

QByteArray BookStore::practiceLogo() {
    const QVariant logo = fb::queryValue(dm_.reading(), QStringLiteral("select logo from config where id=1"));
    // An invalid or null value gives an empty byte array.
    return logo.isValid() && !logo.isNull() ? logo.toByteArray() : QByteArray();
}

// Every booking, move and removal on a synchronised agenda writes one: the statement's preparation
// is kept on the connection.
void BookStore::queueWebAgenda(fb::Transaction& writer, int agenda, int appointment, QChar action, int user) {
    // Each queue row gets its id from the IDWAGENDA generator, status 0, an empty text and the
    // current time. This file's callers use 'A' for a put text and 'B' for a removed one.
    fb::execute(
        writer,
        QStringLiteral("insert into wagenda (id, idagenda, idapu, accion, fecha, status, texto, usuario) "
                       "values (gen_id(idwagenda,1), ?, ?, ?, ?, 0, '', ?)"),
        {agenda, appointment, QString(action), clock().now(), user}, fb::Reuse::Keep);
}

// Slots come as "HH:MM" and are split by position: "09:30" becomes HORAINI "09" and MINIINI "30".
// Slots found taken are counted in takenMeanwhile and skipped; the rest are inserted.
BlockingTextResult BookStore::putBlockingText(int agenda, const QDate& date, const QStringList& slots,
                                              const QString& text, bool queueWeb) {
    BlockingTextResult result;
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    // An agenda deleted elsewhere gets nothing; locked, it stays until the texts are written.
    if (fb::queryRows(writer, QStringLiteral("select id from agendas where id=? with lock"), {agenda})
            .empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    // The times booked now, as another workstation may have left them since the day was read.
    QSet<QString> taken;
    // Keys are built from trimmed hour and minute so they match the slots' "HH:MM" form.
    for (const auto& r :
         fb::queryRows(writer,
                       QStringLiteral("select horaini, minini from apuntes where idagenda=? and fecha>=? "
                                      "and fecha<?"),
                       {agenda, dayStart(date), dayStart(date.addDays(1))}))
        taken.insert(fb::value::toString(r.at(0)).trimmed() + u':' + fb::value::toString(r.at(1)).trimmed());
    const int user = runState().CurrentUserId;
    for (const QString& slot : slots) {
        if (taken.contains(slot)) {
            ++result.takenMeanwhile;
            continue;
        }
        // The id is drawn from the generator first so that the same number goes into the
        // appointment and its queue row.
        const int id =
            toInt(fb::queryValue(writer, QStringLiteral("select gen_id(idapuntes,1) from rdb$database")));
        fb::execute(
            writer,
            QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, nombre, historia, "
                           "usrins, fecins) values (?, ?, ?, ?, ?, ?, -1, ?, ?)"),
            {id, agenda, dayStart(date), slot.left(2), slot.mid(3, 2), text, user, clock().now()});
        if (queueWeb)
            queueWebAgenda(writer, agenda, id, u'A', user);
        ++result.written;
    }
    // Nothing is committed if a statement above throws.
    unit.commit();
    return result;
}

// Only blocking texts (HISTORIA -1) of that agenda and day whose name matches are deleted, each
// queued as 'B'. The name is compared trimmed and upper-cased on both sides. The count of rows
// removed is returned.
int BookStore::removeBlockingText(int agenda, const QDate& date, const QString& text, bool queueWeb) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    const auto rows = fb::queryRows(
        writer,
        QStringLiteral("select id from apuntes where idagenda=? and fecha>=? and fecha<? and historia=-1 and "
                       "upper(trim(nombre))=?"),
        {agenda, dayStart(date), dayStart(date.addDays(1)), text.trimmed().toUpper()});
    const int user = runState().CurrentUserId;
    for (const auto& r : rows) {
        const int id = toInt(r.at(0));
        fb::execute(writer, QStringLiteral("delete from apuntes where id=?"), {id});
        if (queueWeb)
            queueWebAgenda(writer, agenda, id, u'B', user);
    }
    unit.commit();
    return static_cast<int>(rows.size());
}

} // namespace pv
