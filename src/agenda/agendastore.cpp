/*
 * Reads and writes an agenda's set-up: the fixed weekly schedule and observations in AGENDAS,
 * holidays (rows of agenda 0) and per-date exceptions in HORARIOSA, access rows in ACCESOS and
 * agenda owners in MEDICOS. Reads go through the data module's reading transaction, and each write
 * opens an fb::UnitOfWork on the main database and commits at its end. The schedule editor and the
 * observations editor each keep a cached DataSet, filled by agendaRow in its own slot. A save
 * edits that same cached row, so fixedSchedule() or observations() must run before the matching
 * save. A save whose row another workstation changed or deleted throws fb::RowChangedElsewhere.
 */
#include "agenda/agendastore.h"

#include "config/runstate.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

#include <QStringList>

namespace pv {

namespace {

// The times of the schedule are stored as timestamps whose date part is the zero of the older
// program (30/12/1899); only the time of day counts.
const QDate kZeroDate(1899, 12, 30);

// A null stored time reads as midnight, and seconds are dropped (09:30:45 becomes 09:30), so
// updateException compares periods to the minute.
QTime timeOf(const QVariant& stored) {
    if (fb::value::isNull(stored))
        return QTime(0, 0);
    const QTime t = fb::value::toDateTime(stored).time();
    return QTime(t.hour(), t.minute());
}

// The length is stored as text: " 15" gives 15, and text that is empty or not a number gives 0.
int lengthOf(const QVariant& stored) {
    return fb::value::toString(stored).trimmed().toInt();
}

// Pads to at least two digits: 5 becomes "05", 15 stays "15" and 120 stays "120".
QString lengthText(int minutes) {
    return QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
}

Period periodOf(const QVariant& start, const QVariant& end, const QVariant& length) {
    return {timeOf(start), timeOf(end), lengthOf(length)};
}

// VIENE counts as "N" only when its trimmed text is exactly "N"; any other value reads as coming.
ScheduleException exceptionOf(const std::vector<QVariant>& row) {
    // id, fecha, viene, d1mi, d1mf, d1mint, d1ti, d1tf, d1tint
    ScheduleException e;
    e.id = static_cast<int>(fb::value::toInt64(row.at(0)));
    e.fecha = fb::value::toDate(row.at(1));
    e.viene = fb::value::toString(row.at(2)).trimmed() != u"N";
    e.morning = periodOf(row.at(3), row.at(4), row.at(5));
    e.afternoon = periodOf(row.at(6), row.at(7), row.at(8));
    return e;
}

// exceptionOf reads rows by position, so this order must match its indexes.
const QString kExceptionColumns = QStringLiteral("id, fecha, viene, d1mi, d1mf, d1mint, d1ti, d1tf, d1tint");

// emplace keeps the first row of a date. The queries order by fecha, id, so the lowest id of a
// date wins, the same row saveExceptionRange updates.
ExceptionsByDate exceptionsFromRows(const std::vector<std::vector<QVariant>>& rows) {
    ExceptionsByDate out;
    for (const auto& row : rows) {
        ScheduleException e = exceptionOf(row);
        out.emplace(e.fecha, e); // the first row of a date is the one that counts
    }
    return out;
}

QDate firstOf(int year, int month) {
    return QDate(year, month, 1);
}

// The first of the next month less one day: February 2024 gives 29 February, and December gives
// the 31st of the same year.
QDate lastOf(int year, int month) {
    return QDate(year, month, 1).addMonths(1).addDays(-1);
}

// The order matches the d1mi to d1tint placeholders of the update and insert statements. Times
// carry kZeroDate as their date, as stored times do.
std::vector<QVariant> periodValues(const Period& morning, const Period& afternoon) {
    return {QDateTime(kZeroDate, morning.start), QDateTime(kZeroDate, morning.end),
            lengthText(morning.length),          QDateTime(kZeroDate, afternoon.start),
            QDateTime(kZeroDate, afternoon.end), lengthText(afternoon.length)};
}

// A weekday consults only when its DIAn value is exactly 1. Morning comes from DnMI/DnMF/DnMINT
// and afternoon from DnTI/DnTF/DnTINT, for example D3TINT for Wednesday's afternoon length.
FixedSchedule fixedScheduleOfRow(const fb::DataSet& row) {
    FixedSchedule schedule;
    for (int day = 1; day <= 7; ++day) {
        WeekdaySchedule& w = schedule.weekday(day);
        const QString d = QStringLiteral("D%1").arg(day);
        w.consults = fb::value::toInt64(row.value(QStringLiteral("DIA%1").arg(day))) == 1;
        w.morning = periodOf(row.value(d + QStringLiteral("MI")), row.value(d + QStringLiteral("MF")),
                             row.value(d + QStringLiteral("MINT")));
        w.afternoon = periodOf(row.value(d + QStringLiteral("TI")), row.value(d + QStringLiteral("TF")),
                               row.value(d + QStringLiteral("TINT")));
    }
    return schedule;
}

} // namespace

// The ordering is appended after the optional access filter, so it stays at the end of the
// statement whether or not :USUARIO is bound.
BoundSql SqlAgendasUsuario(int user) {
    BoundSql out;
    out.sql =
        QStringLiteral("select a.*,m.nombre as calcnombre from agendas a, medicos m where a.id=m.id and "
                       "(m.tipo='M' or m.tipo='G') and m.activo='S' and (m.sinagenda is null or "
                       "m.sinagenda='N')");
    if (user != -1) {
        out.sql += QStringLiteral(" and (a.id in (select idagenda from accesos where idusuario=:USUARIO))");
        out.params[QStringLiteral("USUARIO")] = user;
    }
    out.sql += QStringLiteral(" order by calcnombre");
    return out;
}

// 55 names: ID, then for each of the 7 days DIAn and the six Dn times and lengths, then the five
// trailing columns.
QStringList agendaColumns() {
    QStringList columns{QStringLiteral("ID")};
    for (int day = 1; day <= 7; ++day) {
        columns << QStringLiteral("DIA%1").arg(day);
        for (const char* part : {"MI", "MF", "MINT", "TI", "TF", "TINT"})
            columns << QStringLiteral("D%1%2").arg(day).arg(QLatin1String(part));
    }
    columns << QStringLiteral("OBS") << QStringLiteral("TIPOH") << QStringLiteral("USUWAGENDA")
            << QStringLiteral("PWDWAGENDA") << QStringLiteral("SWWAGENDA");
    return columns;
}

AgendaStore::AgendaStore(Tdm& dm) : dm_(dm) {}

AgendaStore::~AgendaStore() = default;

// Each bound value is set by name before the open. The list leaves tipo empty.
std::vector<AgendaEntry> AgendaStore::agendasOf(int user) {
    const BoundSql list = SqlAgendasUsuario(user);
    fb::DataSet rows(dm_.reading());
    rows.setSelectSql(list.sql);
    for (const auto& [name, value] : list.params)
        rows.setParam(name, value);
    rows.open();
    std::vector<AgendaEntry> out;
    for (bool more = rows.first(); more; more = rows.next())
        out.push_back({rows.asInt("ID"), rows.asString("CALCNOMBRE").trimmed(), QString()});
    return out;
}

// The slot's data set is created on first use, with a table description keyed on ID so its edits
// can be posted. The row is reused only when it is open, positioned on this agenda and browsing;
// another agenda or a pending edit forces a fresh read. With no AGENDAS row, currentRow stays
// below 0, which callers check.
fb::DataSet& AgendaStore::agendaRow(std::unique_ptr<fb::DataSet>& slot, int agenda) {
    if (!slot) {
        slot = std::make_unique<fb::DataSet>(dm_.reading());
        slot->setSelectSql(QStringLiteral("select * from agendas where id=:ID"));
        slot->setTable({QStringLiteral("AGENDAS"), agendaColumns(), {QStringLiteral("ID")}});
    }
    fb::DataSet& row = *slot;
    if (row.isOpen() && row.currentRow() >= 0 && row.asInt("ID") == agenda &&
        row.state() == fb::DataSetState::Browse)
        return row;
    row.close();
    row.setParam(QStringLiteral("ID"), agenda);
    row.open();
    return row;
}

namespace {
// Reads the row again: what other workstations saved since.
void reread(fb::DataSet& row) {
    // Skipped when the agenda has no row or the row is mid-edit.
    if (row.state() == fb::DataSetState::Browse && row.currentRow() >= 0)
        row.reloadCurrent();
}
} // namespace

void AgendaStore::postAlone(fb::DataSet& row) {
    // A refused post leaves the row as read: the next save starts from there again.
    try {
        // The post goes through the unit's main transaction, not the reading one the data set was
        // opened with. The commit runs only if the post returned.
        fb::UnitOfWork unit(dm_.mainDatabase());
        row.post(unit.main());
        unit.commit();
    } catch (...) {
        // Dropping the pending edit puts the row back to browsing, so agendaRow can reuse it. The
        // caller still gets the exception.
        row.cancel();
        throw;
    }
}

// The reread makes the editor start from what is committed now. The row then stays in
// scheduleRead_ as the baseline saveFixedSchedule compares against. No row gives a default
// FixedSchedule.
FixedSchedule AgendaStore::fixedSchedule(int agenda) {
    fb::DataSet& row = agendaRow(scheduleRead_, agenda);
    reread(row);
    return row.currentRow() < 0 ? FixedSchedule{} : fixedScheduleOfRow(row);
}

// Uses a local slot, so showing a schedule never moves scheduleRead_, the baseline of a save in
// progress. The data set is destroyed on return.
FixedSchedule AgendaStore::storedSchedule(int agenda) {
    std::unique_ptr<fb::DataSet> row;
    agendaRow(row, agenda);
    return row->currentRow() < 0 ? FixedSchedule{} : fixedScheduleOfRow(*row);
}

QString AgendaStore::observations(int agenda) {
    fb::DataSet& row = agendaRow(observationsRead_, agenda);
    reread(row);
    return row.currentRow() < 0 ? QString() : fb::value::toString(row.value("OBS"));
}

// No reread here: `before` is what the editor last loaded, so only the fields the user changed
// since then are set. A deleted agenda row throws Deleted before any edit starts.
void AgendaStore::saveFixedSchedule(int agenda, const FixedSchedule& schedule) {
    fb::DataSet& row = agendaRow(scheduleRead_, agenda);
    if (row.currentRow() < 0)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    const FixedSchedule before = fixedScheduleOfRow(row);
    row.edit();
    // Only what the user changed is set: a time that stays keeps its stored value as it is.
    auto setTime = [&row](const QString& column, const QTime& then, const QTime& now) {
        if (then != now)
            row.setValue(column, QDateTime(kZeroDate, now));
    };
    for (int day = 1; day <= 7; ++day) {
        const WeekdaySchedule& was = before.weekday(day);
        const WeekdaySchedule& is = schedule.weekday(day);
        const QString d = QStringLiteral("D%1").arg(day);
        // Written as 1 or 0, which fixedScheduleOfRow reads back as consulting only when 1.
        if (was.consults != is.consults)
            row.setValue(QStringLiteral("DIA%1").arg(day), is.consults ? 1 : 0);
        setTime(d + QStringLiteral("MI"), was.morning.start, is.morning.start);
        setTime(d + QStringLiteral("MF"), was.morning.end, is.morning.end);
        setTime(d + QStringLiteral("TI"), was.afternoon.start, is.afternoon.start);
        setTime(d + QStringLiteral("TF"), was.afternoon.end, is.afternoon.end);
        if (was.morning.length != is.morning.length)
            row.setValue(d + QStringLiteral("MINT"), lengthText(is.morning.length));
        if (was.afternoon.length != is.afternoon.length)
            row.setValue(d + QStringLiteral("TINT"), lengthText(is.afternoon.length));
    }
    postAlone(row);
}

// Trailing CR and LF characters are stripped one at a time, so "a\r\n\r\n" becomes "a". Trailing
// spaces stay.
void AgendaStore::saveObservations(int agenda, const QString& text) {
    QString trimmed = text;
    while (trimmed.endsWith(u'\n') || trimmed.endsWith(u'\r'))
        trimmed.chop(1);
    fb::DataSet& row = agendaRow(observationsRead_, agenda);
    if (row.currentRow() < 0)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    row.edit();
    // OBS receives the text as UTF-8 bytes.
    row.setValue(QStringLiteral("OBS"), trimmed.toUtf8());
    postAlone(row);
}

// "between" includes both ends, so the first and last days of the month count.
Holidays AgendaStore::holidays(int year, int month) {
    Holidays out;
    for (const auto& row :
         fb::queryRows(dm_.reading(),
                       QStringLiteral("select fecha from horariosa where agenda=0 and fecha between ? and ?"),
                       {firstOf(year, month), lastOf(year, month)}))
        out.insert(fb::value::toDate(row.at(0)));
    return out;
}

Holidays AgendaStore::holidaysFrom(const QDate& from) {
    Holidays out;
    for (const auto& row :
         fb::queryRows(dm_.reading(),
                       QStringLiteral("select fecha from horariosa where agenda=0 and fecha>=?"), {from}))
        out.insert(fb::value::toDate(row.at(0)));
    return out;
}

// The fecha, id order lets exceptionsFromRows keep the lowest id of each date.
ExceptionsByDate AgendaStore::exceptions(int agenda, int year, int month) {
    return exceptionsFromRows(fb::queryRows(
        dm_.reading(),
        QStringLiteral("select ") + kExceptionColumns +
            QStringLiteral(" from horariosa where agenda=? and fecha between ? and ? order by fecha, id"),
        {agenda, firstOf(year, month), lastOf(year, month)}));
}

ExceptionsByDate AgendaStore::exceptionsFrom(int agenda, const QDate& from) {
    return exceptionsFromRows(
        fb::queryRows(dm_.reading(),
                      QStringLiteral("select ") + kExceptionColumns +
                          QStringLiteral(" from horariosa where agenda=? and fecha>=? order by fecha, id"),
                      {agenda, from}));
}

// The range runs from midnight of the first day up to, but not including, midnight after the last,
// so appointments later on the last day count. Rows whose HISTORIA is -1 are left out, and a null
// HISTORIA counts. Days with no appointments have no key.
std::map<int, int> AgendaStore::appointmentsPerDay(int agenda, int year, int month) {
    std::map<int, int> out;
    for (const auto& row : fb::queryRows(
             dm_.reading(),
             QStringLiteral(
                 "select extract(day from fecha), count(*) from apuntes where idagenda=? and fecha>=? and "
                 "fecha<? and (historia is null or historia<>-1) group by 1"),
             {agenda, QDateTime(firstOf(year, month), QTime(0, 0)),
              QDateTime(lastOf(year, month).addDays(1), QTime(0, 0))}))
        out[static_cast<int>(fb::value::toInt64(row.at(0)))] =
            static_cast<int>(fb::value::toInt64(row.at(1)));
    return out;
}

// Uses storedSchedule, so building a calendar never touches the editor's cached row.
TagCalendario AgendaStore::month(int agenda, int year, int month) {
    const FixedSchedule schedule = storedSchedule(agenda);
    const Holidays holidayDates = holidays(year, month);
    const ExceptionsByDate exceptionDates = exceptions(agenda, year, month);
    const std::map<int, int> counts = appointmentsPerDay(agenda, year, month);
    TagCalendario calendar = emptyMonth(year, month);
    for (int day = 1; day <= calendar.days(); ++day) {
        TDatosDia cell = HorarioDelDia(schedule, QDate(year, month, day), holidayDates, exceptionDates);
        const auto count = counts.find(day);
        // A day missing from the counts shows 0.
        cell.NumVisitas = count == counts.end() ? 0 : count->second;
        calendar.dia(day) = cell;
    }
    return calendar;
}

// Holidays and exceptions are loaded from `from` with no upper bound and handed to
// PrimeraConsulta.
std::optional<QDate> AgendaStore::primeraConsulta(int agenda, const QDate& from) {
    return PrimeraConsulta(storedSchedule(agenda), from, holidaysFrom(from), exceptionsFrom(agenda, from));
}

// tipo<>'G' leaves out the agendas that belong to no practitioner.
std::vector<std::pair<int, QString>> AgendaStore::users() {
    std::vector<std::pair<int, QString>> out;
    for (const auto& row : fb::queryRows(
             dm_.reading(),
             QStringLiteral("select id, nombre from medicos where activo='S' and tipo<>'G' order by nombre")))
        out.emplace_back(static_cast<int>(fb::value::toInt64(row.at(0))),
                         fb::value::toString(row.at(1)).trimmed());
    return out;
}

QSet<int> AgendaStore::usersWithAccess(int agenda) {
    QSet<int> out;
    for (const auto& row : fb::queryRows(
             dm_.reading(), QStringLiteral("select idusuario from accesos where idagenda=?"), {agenda}))
        out.insert(static_cast<int>(fb::value::toInt64(row.at(0))));
    return out;
}

// Only the differences are applied: before {1,2} and now {2,3} delete user 1 and add user 3. User
// 2, and any user another workstation added, stay. A pair already gone deletes nothing and does
// not throw.
void AgendaStore::saveUsers(int agenda, const QSet<int>& before, const QSet<int>& now) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    for (int user : before - now)
        fb::execute(unit.main(), QStringLiteral("delete from accesos where idagenda=? and idusuario=?"),
                    {agenda, user});
    // "update or insert ... matching" keeps a pair another workstation already added from being
    // inserted twice.
    for (int user : now - before)
        fb::execute(unit.main(),
                    QStringLiteral("update or insert into accesos (idagenda,idusuario) values (?,?) "
                                   "matching (idagenda,idusuario)"),
                    {agenda, user});
    unit.commit();
}

void AgendaStore::addNoConsultation(int agenda, const QDate& date) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Any row of the date, of any kind, throws Changed before the insert. The new row sets only
    // VIENE, so timeOf reads its periods as midnight.
    if (fb::queryExists(unit.main(), QStringLiteral("select 1 from horariosa where agenda=? and fecha=?"),
                        {agenda, date}))
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    fb::execute(
        unit.main(),
        QStringLiteral(
            "insert into horariosa (id, agenda, fecha, viene) values (gen_id(idhorariosa,1), ?, ?, 'N')"),
        {agenda, date});
    unit.commit();
}

void AgendaStore::deleteException(const ScheduleException& row) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Deletes by id alone. Zero rows means the row was already gone.
    if (fb::execute(unit.main(), QStringLiteral("delete from horariosa where id=?"), {row.id}) == 0)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    unit.commit();
}

void AgendaStore::updateException(const ScheduleException& row, const Period& morning,
                                  const Period& afternoon) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The row as it is now, locked against other writers until the unit ends.
    const auto rows = fb::queryRows(unit.main(),
                                    QStringLiteral("select ") + kExceptionColumns +
                                        QStringLiteral(" from horariosa where id=? with lock"),
                                    {row.id});
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    const ScheduleException stored = exceptionOf(rows.front());
    // The stored VIENE and both periods must equal what the caller read, or nothing is written.
    if (stored.viene != row.viene || !(stored.morning == row.morning) || !(stored.afternoon == row.afternoon))
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    std::vector<QVariant> values = periodValues(morning, afternoon);
    // The id goes last, to fill the "where id=?" placeholder. VIENE is not among the columns set,
    // so it keeps its stored value.
    values.push_back(row.id);
    fb::execute(
        unit.main(),
        QStringLiteral("update horariosa set d1mi=?, d1mf=?, d1mint=?, d1ti=?, d1tf=?, d1tint=? where id=?"),
        values);
    unit.commit();
}

int AgendaStore::saveExceptionRange(int agenda, const QDate& from, const QDate& to,
                                    const std::array<bool, 7>& weekdays, bool viene, const Period& morning,
                                    const Period& afternoon, bool skipHolidays,
                                    const std::function<void(int, int)>& progress) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::Transaction& writer = unit.main();
    Holidays holidayDates;
    // Holidays are read through the writing transaction, and only for the chosen range.
    if (skipHolidays)
        for (const auto& row : fb::queryRows(
                 writer,
                 QStringLiteral("select fecha from horariosa where agenda=0 and fecha between ? and ?"),
                 {from, to}))
            holidayDates.insert(fb::value::toDate(row.at(0)));
    const std::vector<QVariant> periods = periodValues(morning, afternoon);
    const QString vieneText = viene ? QStringLiteral("S") : QStringLiteral("N");
    int written = 0;
    // Counts every date, ticked or not: 1 to 7 March gives 7. With `to` before `from` the loop
    // never runs and 0 is returned.
    const int total = static_cast<int>(from.daysTo(to)) + 1;
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        // Progress is reported before a date is skipped, so the done count reaches the total even
        // when the last date is skipped.
        if (progress)
            progress(static_cast<int>(from.daysTo(date)) + 1, total);
        // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so weekdays[0] is Monday.
        if (holidayDates.contains(date) || !weekdays.at(static_cast<std::size_t>(date.dayOfWeek() - 1)))
            continue;
        // Only the lowest id row of the date is updated, the one the month views show. Other rows
        // of the same date stay as they are.
        const QVariant id = fb::queryValue(
            writer, QStringLiteral("select first 1 id from horariosa where agenda=? and fecha=? order by id"),
            {agenda, date});
        std::vector<QVariant> values{vieneText};
        values.insert(values.end(), periods.begin(), periods.end());
        if (id.isValid()) {
            values.push_back(id);
            fb::execute(
                writer,
                QStringLiteral("update horariosa set viene=?, d1mi=?, d1mf=?, d1mint=?, d1ti=?, d1tf=?, "
                               "d1tint=? where id=?"),
                values);
        } else {
            // Agenda and date go in front of VIENE, matching the insert's column order.
            values.insert(values.begin(), {QVariant(agenda), QVariant(date)});
            fb::execute(
                writer,
                QStringLiteral("insert into horariosa (id, agenda, fecha, viene, d1mi, d1mf, d1mint, d1ti, "
                               "d1tf, d1tint) values (gen_id(idhorariosa,1), ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        }
        ++written;
    }
    unit.commit();
    return written;
}

void AgendaStore::setHoliday(const QDate& date, bool holiday) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    if (holiday) {
        // A repeated call adds no second holiday row for the date.
        if (!fb::queryExists(unit.main(),
                             QStringLiteral("select 1 from horariosa where agenda=0 and fecha=?"), {date}))
            fb::execute(unit.main(),
                        QStringLiteral(
                            "insert into horariosa (id, agenda, fecha) values (gen_id(idhorariosa,1), 0, ?)"),
                        {date});
    } else {
        // Removes every agenda-0 row of the date. Zero rows is not an error.
        fb::execute(unit.main(), QStringLiteral("delete from horariosa where agenda=0 and fecha=?"), {date});
    }
    unit.commit();
}

std::vector<AgendaEntry> AgendaStore::agendaOwners(AgendaOwnerFilter filter) {
    // A SINAGENDA left empty is an agenda like 'N', as in the other lists.
    QString sql = QStringLiteral(
        "select id, nombre, tipo from medicos where activo='S' and (sinagenda is null or sinagenda<>'S')");
    // Todas takes every tipo except 'A', so it is not limited to 'M' and 'G'. The SINAGENDA test
    // here lets through any value but 'S', while SqlAgendasUsuario accepts only null or 'N'.
    switch (filter) {
    case AgendaOwnerFilter::Medicos:
        sql += QStringLiteral(" and tipo='M'");
        break;
    case AgendaOwnerFilter::Otras:
        sql += QStringLiteral(" and tipo='G'");
        break;
    case AgendaOwnerFilter::Todas:
        sql += QStringLiteral(" and tipo<>'A'");
        break;
    }
    sql += QStringLiteral(" order by nombre");
    std::vector<AgendaEntry> out;
    for (const auto& row : fb::queryRows(dm_.reading(), sql))
        out.push_back({static_cast<int>(fb::value::toInt64(row.at(0))),
                       fb::value::toString(row.at(1)).trimmed(), fb::value::toString(row.at(2)).trimmed()});
    return out;
}

bool AgendaStore::nameTaken(const QString& name, int except) {
    // Both sides are trimmed and upper-cased, so " ana " matches "ANA". Only active rows count.
    return fb::queryExists(
        dm_.reading(),
        QStringLiteral("select 1 from medicos where activo='S' and upper(trim(nombre))=? and id<>?"),
        {name.trimmed().toUpper(), except});
}

int AgendaStore::createOtherAgenda(const QString& name) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The new id comes from the idmedico generator within the same unit. It is used both for the
    // MEDICOS row and for SqlNuevaAgenda.
    const int id = static_cast<int>(fb::value::toInt64(
        fb::queryValue(unit.main(), QStringLiteral("select gen_id(idmedico,1) from rdb$database"))));
    fb::execute(unit.main(),
                QStringLiteral(
                    "insert into medicos (id, tipo, sinagenda, activo, nombre) values (?, 'G', 'N', 'S', ?)"),
                {id, name.trimmed()});
    SqlNuevaAgenda(unit.main(), id);
    unit.commit();
    return id;
}

void AgendaStore::renameAgenda(int id, const QString& before, const QString& name) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The update lands only while the stored name is still `before`. On zero rows, a row that
    // still exists means another name was saved meanwhile (Changed); otherwise the agenda was
    // deleted.
    if (fb::execute(
            unit.main(),
            QStringLiteral("update medicos set nombre=? where id=? and nombre is not distinct from ?"),
            {name.trimmed(), id, before}) == 0)
        throw fb::RowChangedElsewhere(
            fb::queryExists(unit.main(), QStringLiteral("select 1 from medicos where id=?"), {id})
                ? fb::RowChangedElsewhere::Kind::Changed
                : fb::RowChangedElsewhere::Kind::Deleted);
    unit.commit();
}

void AgendaStore::deleteAgenda(int id, const QString& name) {
    {
        // The dependent rows go first and MEDICOS last. Only the MEDICOS delete's row count is
        // checked, so dependents that are already gone do not stop it.
        fb::UnitOfWork unit(dm_.mainDatabase());
        for (const char* sql :
             {"delete from agendas where id=?", "delete from apuntes where idagenda=?",
              "delete from horariosa where agenda=?", "delete from accesos where idagenda=?"})
            fb::execute(unit.main(), QLatin1String(sql), {id});
        // Throwing before the commit also keeps the log entry below from being posted.
        if (fb::execute(unit.main(), QStringLiteral("delete from medicos where id=?"), {id}) == 0)
            throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
        unit.commit();
    }
    // Logged once it happened.
    if (TpvLog::exists())
        TpvLog::instance().post(runState().CurrentUserId, LogAgendaBorrar,
                                QStringLiteral("AG=") + name + QStringLiteral(" ID=") + QString::number(id));
}

} // namespace pv
