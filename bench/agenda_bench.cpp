// The agenda of a practitioner who holds 100,000 appointments over five years: its month as the
// appointment book shows it (each day's effective schedule and appointment count, from the fixed
// schedule, the holidays, the agenda's exceptions and the appointments of the month; target: under
// 10 ms), and the first consultation date found across two years in which every consultation day
// is a holiday (target: under 1 ms for the walk itself; read from the database too, for
// information).
//
// Beside it, the appointment book itself on the same database: a day of a busy agenda (60
// appointments, 5-minute slots) clicked in another month, its list built and its month's states
// and counts read (target: under 20 ms), and "Próximo Hueco" from the last line of a day that
// opens a fully booked year, walking the year to the first free slot after it (target: under
// 200 ms).
//
// Then the appointment form's unit of work: 1,000 appointments booked in a row on free slots, each
// saved as the form saves it (the slot checked, the number drawn, the row written; on an agenda
// synchronised with the web agenda its queue row too; target: under 2 s for the 1,000). And the
// appointment search by surname over 200,000 appointments of four practitioners across five years,
// from today on (the window's default) and over all of them ("Todo"); target: under 50 ms. A search
// by a first name is measured beside it, for information.
//
// The databases are built once and kept in the temporary folder ("pulvana_agenda_bench_3"), so
// later runs start at once; delete the folder to build them again. The search and the bookings
// have a main database of their own there ("agenda_search.db").

#include "agenda/agendabook.h"
#include "agenda/agendastore.h"
#include "agenda/appointmenteditor.h"
#include "agenda/appointmentrules.h"
#include "agenda/appointmentstore.h"
#include "config/runstate.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace pv;

namespace {

constexpr int kAppointments = 100000;
// The practitioner whose month is shown (Monday to Friday) and the one who consults on Mondays
// only, whose first consultation date is looked for.
constexpr int kWeekdaysAgenda = 1;
constexpr int kMondaysAgenda = 2;
// The month shown, in the middle of five years of appointments.
constexpr int kYear = 2024;
constexpr int kMonth = 5;
const QDate kFirstAppointmentDay(2021, 11, 1);
const QDate kLastAppointmentDay(2026, 10, 31);
// Two years in which every Monday is a holiday, and the first consultation date after them: the
// first Mondays of 2032 are "N" exceptions of the Mondays agenda.
const QDate kHolidayMondaysFrom(2030, 1, 1);
const QDate kHolidayMondaysTo(2031, 12, 31);
const QDate kFirstMondayConsultation(2032, 1, 26);

// A busy agenda (mornings 08:00-14:00 by 5, 72 slots; afternoons 16:00-19:00 by 10, 18 slots)
// with 60 appointments on every weekday of four months; the two days clicked in turn lie in
// different months, so that each click reads its month again.
constexpr int kBusyAgenda = 3;
const QDate kBusyFrom(2024, 4, 1);
const QDate kBusyTo(2024, 7, 31);
const std::array<QDate, 2> kBusyDays{QDate(2024, 5, 14), QDate(2024, 6, 11)};
constexpr int kBusyPerDay = 60;
// Of them, blocking texts (left out of the day's count).
constexpr int kBusyBlocking = 3;

// An agenda booked in every slot (Monday to Friday, 09:00-11:00 by 15, 8 slots) for a year from
// its first day; the next free slot after it is the first slot of the day after.
constexpr int kFullAgenda = 4;
const QDate kFullFrom(2027, 3, 1);
const QDate kFullTo(2028, 2, 29);
const QDate kFirstFreeDay(2028, 3, 1);
constexpr int kFullSlots = 8;

QString folder() {
    const QString path = QDir::temp().filePath(QStringLiteral("pulvana_agenda_bench_3"));
    QDir().mkpath(path);
    return path + u'/';
}

RunState databases(const QString& mainDatabase) {
    RunState run;
    run.PathDb = mainDatabase;
    run.PathDbDoc = folder() + QStringLiteral("pulvanadoc.db");
    run.PathDbLog = folder() + QStringLiteral("logs.db");
    return run;
}

std::unique_ptr<Tdm> openDataModule(const RunState& run) {
    auto dm = std::make_unique<Tdm>(run, fb::Credentials::configured());
    if (!dm->isConnected())
        throw std::runtime_error("the benchmark databases could not be opened");
    return dm;
}

QTime hm(int hour, int minute) {
    return QTime(hour, minute);
}

// The appointments on the weekdays from the first day on, the same number each day in the slots
// of the fixed schedule (morning 09:00-14:00 by 15, 20 slots; afternoon 16:00-20:00 by 20, 12
// slots), one in 25 a blocking text (HISTORIA -1).
const char* const kAppointmentsBlock = R"(
EXECUTE BLOCK (AGENDA INTEGER = ?, N INTEGER = ?, DESDE DATE = ?, PORDIA INTEGER = ?) AS
  DECLARE I INTEGER = 0;
  DECLARE J INTEGER;
  DECLARE S INTEGER;
  DECLARE MINUTOS INTEGER;
  DECLARE D DATE;
BEGIN
  D = DESDE;
  WHILE (I < N) DO BEGIN
    IF (EXTRACT(WEEKDAY FROM D) BETWEEN 1 AND 5) THEN BEGIN
      J = 0;
      WHILE (J < PORDIA AND I < N) DO BEGIN
        S = MOD(J, 32);
        MINUTOS = IIF(S < 20, 540 + S * 15, 960 + (S - 20) * 20);
        INSERT INTO APUNTES (ID, IDAGENDA, FECHA, HORAINI, MININI, HISTORIA, NOMBRE)
          VALUES (GEN_ID(IDAPUNTES, 1), :AGENDA, CAST(:D AS TIMESTAMP), LPAD(:MINUTOS / 60, 2, '0'),
            LPAD(MOD(:MINUTOS, 60), 2, '0'), IIF(MOD(:I, 25) = 0, -1, 1 + MOD(:I * 7919, 50000)),
            IIF(MOD(:I, 25) = 0, 'REUNION', 'PACIENTE ' || :I));
        I = I + 1;
        J = J + 1;
      END
    END
    D = D + 1;
  END
END)";

// Every Monday of a period made a holiday (common to every agenda).
const char* const kHolidayMondaysBlock = R"(
EXECUTE BLOCK (DESDE DATE = ?, HASTA DATE = ?) AS
  DECLARE D DATE;
BEGIN
  D = DESDE;
  WHILE (D <= HASTA) DO BEGIN
    IF (EXTRACT(WEEKDAY FROM D) = 1) THEN
      INSERT INTO HORARIOSA (ID, AGENDA, FECHA) VALUES (GEN_ID(IDHORARIOSA, 1), 0, :D);
    D = D + 1;
  END
END)";

int weekdaysBetween(const QDate& from, const QDate& to) {
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        n += d.dayOfWeek() <= 5 ? 1 : 0;
    return n;
}

void addPractitioner(Tdm& dm, int id, const QString& name) {
    fb::UnitOfWork unit(dm.mainDatabase());
    fb::execute(unit.main(),
                QStringLiteral("insert into medicos (id, nombre, tipo, activo, sinagenda) values "
                               "(?, ?, 'M', 'S', 'N')"),
                {id, name});
    SqlNuevaAgenda(unit.main(), id);
    unit.commit();
}

// The holidays of the five years, two of them in the month shown.
const std::array<QDate, 21> kHolidays{
    QDate(2022, 1, 6),   QDate(2022, 4, 15), QDate(2022, 8, 15), QDate(2022, 10, 12), QDate(2022, 12, 8),
    QDate(2023, 1, 6),   QDate(2023, 4, 7),  QDate(2023, 5, 1),  QDate(2023, 8, 15),  QDate(2023, 12, 25),
    QDate(2024, 1, 1),   QDate(2024, 3, 29), QDate(2024, 5, 1),  QDate(2024, 5, 15),  QDate(2024, 8, 15),
    QDate(2024, 12, 25), QDate(2025, 1, 1),  QDate(2025, 5, 1),  QDate(2025, 12, 8),  QDate(2026, 1, 6),
    QDate(2026, 5, 1)};

bool isHoliday(const QDate& date) {
    return std::find(kHolidays.begin(), kHolidays.end(), date) != kHolidays.end();
}

// One appointment of the busy agenda's day: its time in minutes, its TIEMPO and whether it is a
// blocking text.
struct BusyRow {
    int minutes = 0;
    int tiempo = 0;
    bool blocking = false;
};

// The 60 rows of a busy day, in the order they are booked: every other morning slot (some
// lasting two slots), twelve afternoon slots (the last lasting four), six at times between the
// slots, three out-of-schedule entries (TIEMPO 1: between the periods, after the afternoon and
// above the first taken slot), and three blocking texts on free morning slots.
BusyRow busyRow(int j) {
    if (j < 36)
        return {480 + j * 10, j % 5 == 0 ? 10 : 5, false};
    if (j < 48)
        return {960 + (j - 36) * 10, j == 47 ? 40 : 10, false};
    if (j < 54)
        return {480 + (j - 48) * 60 + 7, 5, false};
    if (j < 57) {
        const std::array<int, 3> times{870, 1170, 480};
        return {times[static_cast<std::size_t>(j - 54)], 1, false};
    }
    return {725 + (j - 57) * 10, 5, true};
}

// Inserts appointments one statement each in one unit of work: `rows` gives each weekday's
// (minutes, TIEMPO, blocking) rows.
void insertAppointments(Tdm& dm, int agenda, const QDate& from, const QDate& to, int perDay,
                        const std::function<BusyRow(int)>& rows) {
    fb::UnitOfWork unit(dm.mainDatabase());
    fb::Statement insert(
        unit.main(),
        QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, tiempo) "
                       "values (gen_id(idapuntes, 1), ?, ?, ?, ?, ?, ?, ?)"));
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5 || isHoliday(d))
            continue;
        for (int j = 0; j < perDay; ++j, ++n) {
            const BusyRow row = rows(j);
            insert.execute({agenda, QDateTime(d, QTime(0, 0)),
                            QStringLiteral("%1").arg(row.minutes / 60, 2, 10, QChar(u'0')),
                            QStringLiteral("%1").arg(row.minutes % 60, 2, 10, QChar(u'0')),
                            row.blocking ? -1 : 1 + (n * 7919) % 50000,
                            row.blocking ? QStringLiteral("REUNION") : QStringLiteral("PACIENTE %1").arg(n),
                            row.tiempo});
        }
    }
    unit.commit();
}

void build(const RunState& run) {
    const std::unique_ptr<Tdm> dm = openDataModule(run);
    addPractitioner(*dm, kWeekdaysAgenda, QStringLiteral("DR. GIL"));
    addPractitioner(*dm, kMondaysAgenda, QStringLiteral("DRA. ROS"));
    addPractitioner(*dm, kBusyAgenda, QStringLiteral("DR. SAEZ"));
    addPractitioner(*dm, kFullAgenda, QStringLiteral("DRA. VIDAL"));
    AgendaStore store(*dm);

    FixedSchedule weekdays = store.fixedSchedule(kWeekdaysAgenda);
    for (int day = 1; day <= 5; ++day)
        weekdays.weekday(day) = {true, {hm(9, 0), hm(14, 0), 15}, {hm(16, 0), hm(20, 0), 20}};
    store.saveFixedSchedule(kWeekdaysAgenda, weekdays);
    FixedSchedule mondays = store.fixedSchedule(kMondaysAgenda);
    mondays.weekday(1) = {true, {hm(9, 0), hm(13, 0), 20}, {}};
    store.saveFixedSchedule(kMondaysAgenda, mondays);
    FixedSchedule busy = store.fixedSchedule(kBusyAgenda);
    for (int day = 1; day <= 5; ++day)
        busy.weekday(day) = {true, {hm(8, 0), hm(14, 0), 5}, {hm(16, 0), hm(19, 0), 10}};
    store.saveFixedSchedule(kBusyAgenda, busy);
    FixedSchedule full = store.fixedSchedule(kFullAgenda);
    for (int day = 1; day <= 5; ++day)
        full.weekday(day) = {true, {hm(9, 0), hm(11, 0), 15}, {}};
    store.saveFixedSchedule(kFullAgenda, full);

    for (const QDate& date : kHolidays)
        store.setHoliday(date, true);

    // Summer mornings only, as the exception editor writes them (a row per weekday of July and
    // August), and in the month shown a day off and a Saturday morning.
    const std::array<bool, 7> mondayToFriday{true, true, true, true, true, false, false};
    for (int year = 2022; year <= 2026; ++year)
        store.saveExceptionRange(kWeekdaysAgenda, QDate(year, 7, 1), QDate(year, 8, 31), mondayToFriday, true,
                                 {hm(8, 0), hm(15, 0), 15}, {}, true);
    store.addNoConsultation(kWeekdaysAgenda, QDate(kYear, kMonth, 10));
    store.saveExceptionRange(kWeekdaysAgenda, QDate(kYear, kMonth, 18), QDate(kYear, kMonth, 18),
                             {false, false, false, false, false, true, false}, true,
                             {hm(10, 0), hm(13, 0), 30}, {}, false);

    // Two years of Mondays that are holidays, then three Mondays without consultation.
    {
        fb::UnitOfWork unit(dm->mainDatabase());
        fb::Statement block(unit.main(), QString::fromUtf8(kHolidayMondaysBlock));
        block.execute({kHolidayMondaysFrom, kHolidayMondaysTo});
        unit.commit();
    }
    for (const QDate& date : {QDate(2032, 1, 5), QDate(2032, 1, 12), QDate(2032, 1, 19)})
        store.addNoConsultation(kMondaysAgenda, date);

    {
        const int perDay = (kAppointments + weekdaysBetween(kFirstAppointmentDay, kLastAppointmentDay) - 1) /
                           weekdaysBetween(kFirstAppointmentDay, kLastAppointmentDay);
        fb::UnitOfWork unit(dm->mainDatabase());
        fb::Statement block(unit.main(), QString::fromUtf8(kAppointmentsBlock));
        block.execute({kWeekdaysAgenda, kAppointments, kFirstAppointmentDay, perDay});
        unit.commit();
    }
    insertAppointments(*dm, kBusyAgenda, kBusyFrom, kBusyTo, kBusyPerDay, busyRow);
    insertAppointments(*dm, kFullAgenda, kFullFrom, kFullTo, kFullSlots, [](int j) {
        return BusyRow{540 + j * 15, 15, false};
    });
    // Fresh index statistics, as a database in use has them.
    fb::UnitOfWork stats(dm->mainDatabase());
    fb::execute(stats.main(), QStringLiteral("SET STATISTICS INDEX APUNTES_IDAGFEC"));
    stats.commit();
}

// The data module on a main database of the folder (with the folder's documents and log
// databases), built by `build` the first time.
std::unique_ptr<Tdm> cachedPractice(const QString& file, const std::function<void(const RunState&)>& build) {
    const QString path = folder() + file;
    if (!QFile::exists(path)) {
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        createCarriedDatabase(building, CarriedDatabase::Main, fb::Credentials::configured());
        const RunState run = databases(building);
        if (!QFile::exists(run.PathDbDoc))
            createCarriedDatabase(run.PathDbDoc, CarriedDatabase::Documents, fb::Credentials::configured());
        if (!QFile::exists(run.PathDbLog))
            createCarriedDatabase(run.PathDbLog, CarriedDatabase::Log, fb::Credentials::configured());
        build(run);
        if (!QFile::rename(building, path))
            throw std::runtime_error("the benchmark database could not be kept");
    }
    return openDataModule(databases(path));
}

// The data module on the benchmark's databases, building them the first time.
std::unique_ptr<Tdm> practice() {
    return cachedPractice(QStringLiteral("pulvana.db"), build);
}

// The month as the appointment book shows it, with the store it keeps: the agenda's row read again
// (what other workstations saved since), the holidays, exceptions and appointment counts of the
// month, and each day's effective schedule.
void BM_MonthCalendar(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    AgendaStore store(*dm);
    TagCalendario month = store.month(kWeekdaysAgenda, kYear, kMonth);
    for (auto _ : state) {
        month = store.month(kWeekdaysAgenda, kYear, kMonth);
        benchmark::DoNotOptimize(month);
    }
    int appointments = 0;
    for (int day = 1; day <= month.days(); ++day)
        appointments += month.dia(day).NumVisitas;
    if (appointments == 0 || !month.dia(1).Festivo || month.dia(10).Trabaja || !month.dia(18).Trabaja)
        state.SkipWithError("the month is not the one built");
    state.counters["appointments"] = appointments;
}
BENCHMARK(BM_MonthCalendar)->Unit(benchmark::kMillisecond);

// The first consultation date of a Mondays-only agenda, from the start of two years in which every
// Monday is a holiday, with three "N" Mondays after them: the walk crosses two years.
void BM_PrimeraConsulta(benchmark::State& state) {
    FixedSchedule schedule;
    schedule.weekday(1) = {true, {hm(9, 0), hm(13, 0), 20}, {}};
    Holidays holidays;
    for (QDate d = kHolidayMondaysFrom; d <= kHolidayMondaysTo; d = d.addDays(1))
        if (d.dayOfWeek() == 1)
            holidays.insert(d);
    ExceptionsByDate exceptions;
    int id = 0;
    for (const QDate& date : {QDate(2032, 1, 5), QDate(2032, 1, 12), QDate(2032, 1, 19)})
        exceptions.emplace(date, ScheduleException{++id, date, false, {}, {}});
    std::optional<QDate> first;
    for (auto _ : state) {
        first = PrimeraConsulta(schedule, kHolidayMondaysFrom, holidays, exceptions);
        benchmark::DoNotOptimize(first);
    }
    if (first != kFirstMondayConsultation)
        state.SkipWithError("the walk did not end where expected");
}
BENCHMARK(BM_PrimeraConsulta)->Unit(benchmark::kMicrosecond);

// The same through the store, on the benchmark's database: the agenda's row, the holidays and the
// agenda's exceptions from the date on, then the walk.
void BM_PrimeraConsultaFromStore(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    AgendaStore store(*dm);
    std::optional<QDate> first;
    for (auto _ : state) {
        first = store.primeraConsulta(kMondaysAgenda, kHolidayMondaysFrom);
        benchmark::DoNotOptimize(first);
    }
    if (first != kFirstMondayConsultation)
        state.SkipWithError("the walk did not end where expected");
}
BENCHMARK(BM_PrimeraConsultaFromStore)->Unit(benchmark::kMicrosecond);

// The book on an agenda, showing `date`, as a tab of the appointment book opens it for the
// administrator.
std::unique_ptr<AgendaBook> openBook(Tdm& dm, int agenda, const QDate& date) {
    auto book = std::make_unique<AgendaBook>(dm, QString());
    book->loadAgendas(-1);
    if (!book->selectAgenda(agenda, date))
        throw std::runtime_error("the benchmark agenda is not in the list");
    return book;
}

// The appointments a day list shows (blocking texts too), each once.
int appointmentsShown(const DayList& day) {
    int n = 0;
    for (const DayLine& line : day.lines)
        n += line.id > 0 && line.texto != kContinuationText ? 1 : 0;
    return n;
}

// Whether the book shows a day of the busy agenda as built: its 60 appointments in the list and
// its count (blocking texts left out) in its month.
bool busyDayShown(const AgendaBook& book, const QDate& date) {
    return book.shownDay() == date && book.month().Ano == date.year() && book.month().Mes == date.month() &&
           book.month().dia(date.day()).NumVisitas == kBusyPerDay - kBusyBlocking &&
           appointmentsShown(book.day()) == kBusyPerDay && book.day().displaced;
}

// A day of the busy agenda clicked while the book shows the other month: the month's states and
// counts read again (the agenda's row, holidays, exceptions and a count per day), then the day's
// appointments read and laid out on its 90 slots.
void BM_BookDayLoad(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    const std::unique_ptr<AgendaBook> book = openBook(*dm, kBusyAgenda, kBusyDays[0]);
    std::size_t next = 1;
    for (auto _ : state) {
        book->CargaApuntes(kBusyDays[next]);
        benchmark::DoNotOptimize(book->day());
        next = 1 - next;
    }
    if (!busyDayShown(*book, kBusyDays[1 - next]))
        state.SkipWithError("the day shown is not the one built");
    state.counters["lines"] = static_cast<double>(book->day().lines.size());
}
BENCHMARK(BM_BookDayLoad)->Unit(benchmark::kMillisecond);

// The same day read again, as the book's timer does: its list and its count, the month kept.
void BM_BookDayRefresh(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    const std::unique_ptr<AgendaBook> book = openBook(*dm, kBusyAgenda, kBusyDays[0]);
    for (auto _ : state) {
        book->refresh();
        benchmark::DoNotOptimize(book->day());
    }
    if (!busyDayShown(*book, kBusyDays[0]))
        state.SkipWithError("the day shown is not the one built");
}
BENCHMARK(BM_BookDayRefresh)->Unit(benchmark::kMillisecond);

// "Próximo Hueco" from the last line of the first day of the fully booked year: the holidays and
// exceptions from the next day on, then every consultation day of the year laid out from its
// month's appointments, to the first slot of the day after the year (its month shown). The book
// is taken back to the first day outside the timed part, so each iteration times the search
// alone.
void BM_ProximoHueco_FullYear(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    const std::unique_ptr<AgendaBook> book = openBook(*dm, kFullAgenda, kFullFrom);
    std::optional<int> line;
    bool startBooked = true;
    for (auto _ : state) {
        state.PauseTiming();
        book->CargaApuntes(kFullFrom);
        const int last = static_cast<int>(book->day().lines.size()) - 1;
        startBooked = startBooked && last + 1 == kFullSlots && !firstFreeLine(book->day(), 0);
        state.ResumeTiming();
        line = book->ProximoHueco(last);
        benchmark::DoNotOptimize(line);
    }
    if (!startBooked)
        state.SkipWithError("the first day is not fully booked");
    else if (line != 0 || book->shownDay() != kFirstFreeDay || book->month().Mes != kFirstFreeDay.month())
        state.SkipWithError("the search did not end where expected");
    state.counters["days"] = weekdaysBetween(kFullFrom.addDays(1), kFullTo);
}
BENCHMARK(BM_ProximoHueco_FullYear)->Unit(benchmark::kMillisecond);

// The practice of the search and the bookings: four practitioners (1-4) with 200,000 appointments
// between them over five years, the last one of them booked almost a year ahead of the day taken
// as today; and two agendas for the bookings (5, and 6 synchronised with the web agenda) that
// hold nothing between runs.
constexpr int kSearchAppointments = 200000;
const std::array<int, 4> kSearchPractitioners{1, 2, 3, 4};
constexpr int kBookAgenda = 5;
constexpr int kSyncedBookAgenda = 6;
// Every agenda of the practice, as the search window passes them to the administrator.
const std::vector<int> kPracticeAgendas{1, 2, 3, 4, kBookAgenda, kSyncedBookAgenda};
// A Monday; the appointments fill the weekdays from it until they are all placed.
const QDate kSearchFrom(2022, 1, 3);
const QDate kSearchTo(2026, 12, 31);
const QDate kSearchToday(2025, 12, 15);
// One appointment in 25 is a blocking text.
constexpr int kSearchBlockingEvery = 25;

// 200 surnames and 100 first names; surnames are drawn unevenly, the first of the list most
// often (about 3 % of the surnames written are GARCIA, as in a Spanish practice), so that the
// word searched finds about 11,000 appointments in all.
const std::array<const char*, 200> kSurnames{
    "GARCIA",    "RODRIGUEZ", "GONZALEZ",  "FERNANDEZ",   "LOPEZ",     "MARTINEZ", "SANCHEZ",   "PEREZ",
    "GOMEZ",     "MARTIN",    "JIMENEZ",   "RUIZ",        "HERNANDEZ", "DIAZ",     "MORENO",    "MUÑOZ",
    "ALVAREZ",   "ROMERO",    "ALONSO",    "GUTIERREZ",   "NAVARRO",   "TORRES",   "DOMINGUEZ", "VAZQUEZ",
    "RAMOS",     "GIL",       "RAMIREZ",   "SERRANO",     "BLANCO",    "MOLINA",   "MORALES",   "SUAREZ",
    "ORTEGA",    "DELGADO",   "CASTRO",    "ORTIZ",       "RUBIO",     "MARIN",    "SANZ",      "NUÑEZ",
    "IGLESIAS",  "MEDINA",    "GARRIDO",   "CORTES",      "CASTILLO",  "SANTOS",   "LOZANO",    "GUERRERO",
    "CANO",      "PRIETO",    "MENDEZ",    "CRUZ",        "CALVO",     "GALLEGO",  "HERRERA",   "MARQUEZ",
    "LEON",      "VIDAL",     "PEÑA",      "FLORES",      "CABRERA",   "CAMPOS",   "VEGA",      "FUENTES",
    "CARRASCO",  "DIEZ",      "AGUILAR",   "CABALLERO",   "NIETO",     "REYES",    "PASCUAL",   "HERRERO",
    "SANTANA",   "LORENZO",   "HIDALGO",   "MONTERO",     "IBAÑEZ",    "GIMENEZ",  "FERRER",    "DURAN",
    "SANTIAGO",  "BENITEZ",   "VARGAS",    "MORA",        "VICENTE",   "ARIAS",    "CARMONA",   "CRESPO",
    "ROMAN",     "PASTOR",    "SOTO",      "SAEZ",        "VELASCO",   "MOYA",     "SOLER",     "PARRA",
    "ESTEBAN",   "BRAVO",     "GALLARDO",  "ROJAS",       "PARDO",     "MERINO",   "FRANCO",    "ESPINOSA",
    "IZQUIERDO", "LARA",      "RIVAS",     "SILVA",       "RIVERA",    "CASADO",   "ARROYO",    "REDONDO",
    "CAMACHO",   "REY",       "VERA",      "OTERO",       "LUQUE",     "GALAN",    "MONTES",    "RIOS",
    "SIERRA",    "SEGURA",    "CARRILLO",  "MARCOS",      "MARTI",     "SORIANO",  "MENDOZA",   "ROBLES",
    "VILA",      "BUENO",     "CALDERON",  "QUINTANA",    "ANDRES",    "BERMUDEZ", "ESCOBAR",   "PRADO",
    "VALERO",    "ABAD",      "CUESTA",    "AGUIRRE",     "CASAS",     "BLAZQUEZ", "MIRANDA",   "SALAS",
    "PONCE",     "ROCA",      "TOLEDO",    "LUNA",        "BENITO",    "POZO",     "MACIAS",    "GUZMAN",
    "CORDERO",   "ACOSTA",    "CONTRERAS", "BALLESTEROS", "AVILA",     "VALLEJO",  "MIGUEL",    "HERAS",
    "RUEDA",     "MATEO",     "VILLAR",    "BARRERA",     "CARDENAS",  "PACHECO",  "MOLINERO",  "OLIVER",
    "SALAZAR",   "BELTRAN",   "TRUJILLO",  "GUILLEN",     "PIZARRO",   "CABELLO",  "BONILLA",   "ESCUDERO",
    "ROSADO",    "MURILLO",   "MANZANO",   "LUCAS",       "ARAGON",    "VALENCIA", "MOLINER",   "CORRAL",
    "RICO",      "ZAMORA",    "FRIAS",     "ROSALES",     "SALINAS",   "ACEDO",    "PADILLA",   "AVILES",
    "ALARCON",   "SOLA",      "CEBRIAN",   "POLO",        "PORTILLO",  "ALBA",     "TAPIA",     "ARENAS"};
const std::array<const char*, 100> kFirstNames{
    "MARIA",   "JOSE",    "ANTONIO",   "CARMEN",     "MANUEL",    "ANA",        "FRANCISCO", "ISABEL",
    "DAVID",   "LAURA",   "JUAN",      "PILAR",      "JAVIER",    "LUCIA",      "DANIEL",    "ELENA",
    "CARLOS",  "MARTA",   "JESUS",     "SARA",       "ALEJANDRO", "PAULA",      "MIGUEL",    "CRISTINA",
    "RAFAEL",  "RAQUEL",  "PABLO",     "ROSA",       "PEDRO",     "DOLORES",    "ANGEL",     "ANDREA",
    "SERGIO",  "BEATRIZ", "FERNANDO",  "NURIA",      "JORGE",     "SILVIA",     "LUIS",      "IRENE",
    "ALBERTO", "ALBA",    "ALVARO",    "PATRICIA",   "ADRIAN",    "ROCIO",      "DIEGO",     "MONICA",
    "RAUL",    "TERESA",  "ENRIQUE",   "MERCEDES",   "RAMON",     "JULIA",      "VICENTE",   "CLAUDIA",
    "IVAN",    "NATALIA", "RUBEN",     "ROSARIO",    "OSCAR",     "VICTORIA",   "ANDRES",    "SOFIA",
    "JOAQUIN", "ENCARNA", "SANTIAGO",  "INMACULADA", "EDUARDO",   "ALICIA",     "VICTOR",    "ESTHER",
    "ROBERTO", "NOELIA",  "JAIME",     "EVA",        "IGNACIO",   "CONCEPCION", "MARIO",     "LORENA",
    "HUGO",    "JOSEFA",  "GUILLERMO", "ANGELA",     "MARCOS",    "SONIA",      "EMILIO",    "VERONICA",
    "GABRIEL", "ANTONIA", "SALVADOR",  "MIRIAM",     "TOMAS",     "CELIA",      "AGUSTIN",   "GLORIA",
    "FELIPE",  "BLANCA",  "GONZALO",   "ASUNCION"};

// A number in [0, 1) drawn from the row and a salt, the same on every run.
double draw(int row, int salt) {
    std::uint64_t x =
        static_cast<std::uint64_t>(row) * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(salt);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return static_cast<double>(x >> 11) * 0x1.0p-53;
}

QString surname(int row, int salt) {
    const auto index =
        static_cast<std::size_t>(std::min(199, static_cast<int>(200 * std::pow(draw(row, salt), 1.5))));
    return QString::fromUtf8(kSurnames.at(index));
}

// The date of the n-th weekday from a Monday.
QDate nthWeekday(const QDate& monday, int n) {
    return monday.addDays(7 * (n / 5) + n % 5);
}

// One of the 200,000 appointments: the practitioners take turns, each filling its weekdays with
// the same number a day (mornings 09:00 by 10 minutes, then afternoons from 16:00 by 15).
struct SearchRow {
    int agenda = 0;
    QDate fecha;
    int minutes = 0;
    int historia = 0;
    QString nombre, app1, app2;
};

int searchRowsPerDay() {
    const int perPractitioner = kSearchAppointments / static_cast<int>(kSearchPractitioners.size());
    const int days = weekdaysBetween(kSearchFrom, kSearchTo);
    return (perPractitioner + days - 1) / days;
}

SearchRow searchRow(int i, int perDay) {
    const int turns = static_cast<int>(kSearchPractitioners.size());
    const int n = i / turns;
    const int slot = n % perDay;
    SearchRow row;
    row.agenda = kSearchPractitioners.at(static_cast<std::size_t>(i % turns));
    row.fecha = nthWeekday(kSearchFrom, n / perDay);
    row.minutes = slot < 30 ? 540 + slot * 10 : 960 + (slot - 30) * 15;
    if (i % kSearchBlockingEvery == 0) {
        row.historia = -1;
        row.nombre = QStringLiteral("REUNION");
        return row;
    }
    row.historia = 1 + static_cast<int>((static_cast<qint64>(i) * 7919) % 60000);
    row.nombre = QString::fromUtf8(kFirstNames.at(static_cast<std::size_t>(draw(i, 3) * 100)));
    row.app1 = surname(i, 1);
    row.app2 = surname(i, 2);
    return row;
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

void buildSearchPractice(const RunState& run) {
    const std::unique_ptr<Tdm> dm = openDataModule(run);
    const std::array<const char*, 4> doctors{"DR. GIL", "DRA. ROS", "DR. SAEZ", "DRA. VIDAL"};
    for (std::size_t k = 0; k < kSearchPractitioners.size(); ++k)
        addPractitioner(*dm, kSearchPractitioners.at(k), QString::fromUtf8(doctors.at(k)));
    addPractitioner(*dm, kBookAgenda, QStringLiteral("DR. PONS"));
    addPractitioner(*dm, kSyncedBookAgenda, QStringLiteral("DRA. MIRO"));
    {
        fb::UnitOfWork unit(dm->mainDatabase());
        fb::execute(unit.main(),
                    QStringLiteral("update agendas set usuwagenda='consulta6', pwdwagenda='x', swwagenda='S' "
                                   "where id=?"),
                    {kSyncedBookAgenda});
        unit.commit();
    }
    {
        fb::UnitOfWork unit(dm->mainDatabase());
        fb::Statement insert(
            unit.main(),
            QStringLiteral(
                "insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, app1, "
                "app2, telefono, primera, tiempo, usrins, fecins) values (gen_id(idapuntes, 1), ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, 'N', 10, -1, ?)"));
        const int perDay = searchRowsPerDay();
        for (int i = 0; i < kSearchAppointments; ++i) {
            const SearchRow row = searchRow(i, perDay);
            const QDateTime day(row.fecha, QTime(0, 0));
            insert.execute(
                {row.agenda, day, twoDigits(row.minutes / 60), twoDigits(row.minutes % 60), row.historia,
                 row.nombre, row.app1, row.app2,
                 row.historia > 0 ? QStringLiteral("6%1").arg(row.historia, 8, 10, QChar(u'0')) : QString(),
                 day.addDays(-20)});
        }
        unit.commit();
    }
    fb::UnitOfWork stats(dm->mainDatabase());
    fb::execute(stats.main(), QStringLiteral("SET STATISTICS INDEX APUNTES_IDAGFEC"));
    stats.commit();
}

std::unique_ptr<Tdm> searchPractice() {
    return cachedPractice(QStringLiteral("agenda_search.db"), buildSearchPractice);
}

// The appointments built whose names hold `word`, from `from` on (an invalid date: all).
int expectedHits(const QString& word, const QDate& from) {
    const int perDay = searchRowsPerDay();
    int n = 0;
    for (int i = 0; i < kSearchAppointments; ++i) {
        const SearchRow row = searchRow(i, perDay);
        if ((!from.isValid() || row.fecha >= from) &&
            (row.nombre.contains(word) || row.app1.contains(word) || row.app2.contains(word)))
            ++n;
    }
    return n;
}

// The records this connection has read so far, in storage order and through an index, from the
// engine's own counters (a fresh snapshot each time).
struct RecordReads {
    qint64 sequential = 0;
    qint64 indexed = 0;
};

RecordReads recordReads(Tdm& dm) {
    fb::Transaction tr(dm.mainDatabase(), fb::TransactionOptions::readOnlyCommitted());
    const auto rows = fb::queryRows(
        tr, QStringLiteral("select r.mon$record_seq_reads, r.mon$record_idx_reads from mon$attachments a "
                           "join mon$record_stats r on r.mon$stat_id=a.mon$stat_id "
                           "where a.mon$attachment_id=current_connection"));
    tr.commit();
    if (rows.empty())
        return {};
    return {fb::value::toInt64(rows.front().at(0)), fb::value::toInt64(rows.front().at(1))};
}

// The appointment search as the search window runs it: every agenda of the practice, the word
// typed, from today on (the window's default, range 1) or over all the appointments ("Todo",
// range 0), by date and time. The records read by one search are shown beside it. The word is a
// surname (GARCIA, reached through the surname indexes) or, for information, a first name (MARIA,
// which leaves the appointments to be read in date order and tested one by one).
const std::array<const char*, 2> kSearchedWords{"GARCIA", "MARIA"};

void BM_SearchBySurname(benchmark::State& state) {
    const bool fromToday = state.range(0) != 0;
    const QString word = QString::fromLatin1(kSearchedWords.at(static_cast<std::size_t>(state.range(1))));
    const std::unique_ptr<Tdm> dm = searchPractice();
    AppointmentStore store(*dm);
    const QStringList words = searchWords(word);
    std::vector<AppointmentHit> hits;
    for (auto _ : state) {
        hits = store.search(kPracticeAgendas, 0, words, fromToday, kSearchToday);
        benchmark::DoNotOptimize(hits);
    }
    const int expected = expectedHits(word, fromToday ? kSearchToday : QDate());
    const bool inOrder =
        std::is_sorted(hits.begin(), hits.end(), [](const AppointmentHit& a, const AppointmentHit& b) {
            return std::make_pair(a.fecha, a.hora) < std::make_pair(b.fecha, b.hora);
        });
    if (static_cast<int>(hits.size()) != expected || !inOrder ||
        !std::all_of(hits.begin(), hits.end(),
                     [&word](const AppointmentHit& h) { return h.paciente.contains(word); }))
        state.SkipWithError("the search did not find the appointments built");
    const RecordReads before = recordReads(*dm);
    benchmark::DoNotOptimize(store.search(kPracticeAgendas, 0, words, fromToday, kSearchToday));
    const RecordReads after = recordReads(*dm);
    state.counters["hits"] = static_cast<double>(hits.size());
    state.counters["seq_reads"] = static_cast<double>(after.sequential - before.sequential);
    state.counters["idx_reads"] = static_cast<double>(after.indexed - before.indexed);
}
BENCHMARK(BM_SearchBySurname)
    ->ArgNames({"fromToday", "firstName"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// The bookings: 20 slots a weekday (09:00 by 10 minutes) on 50 weekdays, each booking run on
// weekdays of its own (eleven weeks apart), so that every slot is free and no slot check meets
// what an earlier run left to the garbage collector.
constexpr int kBookings = 1000;
constexpr int kBookSlotsPerDay = 20;
const QDate kBookFrom(2028, 1, 3); // a Monday after the appointments built
int bookingRun = 0;

AppointmentRow bookingRow(int agenda, const QDate& monday, int j) {
    const int minutes = 540 + (j % kBookSlotsPerDay) * 10;
    AppointmentRow row;
    row.idagenda = agenda;
    row.fecha = nthWeekday(monday, j / kBookSlotsPerDay);
    row.horaini = twoDigits(minutes / 60);
    row.minini = twoDigits(minutes % 60);
    row.tiempo = 10;
    return row;
}

// What the user types for a patient without a file.
void typePatient(AppointmentEditor& editor, int j) {
    editor.linkPatient(0);
    AppointmentRow& row = editor.row();
    row.nombre = QString::fromUtf8(kFirstNames.at(static_cast<std::size_t>(j % 100)));
    row.app1 = QString::fromUtf8(kSurnames.at(static_cast<std::size_t>(j % 200)));
    row.app2 = QString::fromUtf8(kSurnames.at(static_cast<std::size_t>((j * 7) % 200)));
    row.movil = QStringLiteral("6%1").arg(j, 8, 10, QChar(u'0'));
    row.email = QStringLiteral(" Paciente%1@Correo.es ").arg(j);
    row.obs = QStringLiteral("Primera consulta");
}

int countOf(Tdm& dm, const QString& table, const QString& column, int agenda) {
    return static_cast<int>(fb::value::toInt64(fb::queryValue(
        dm.reading(), QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), {agenda})));
}

// Deletes an agenda's appointments and queue rows, then reads the agenda's index entries again,
// which clears the deleted records away. Whether the agenda is left empty.
bool clearBookings(Tdm& dm, int agenda) {
    fb::UnitOfWork unit(dm.mainDatabase());
    fb::execute(unit.main(), QStringLiteral("delete from wagenda where idagenda=?"), {agenda});
    fb::execute(unit.main(), QStringLiteral("delete from apuntes where idagenda=?"), {agenda});
    unit.commit();
    return countOf(dm, QStringLiteral("apuntes"), QStringLiteral("idagenda"), agenda) == 0;
}

// 1,000 appointments booked in a row through the appointment form's unit of work, each on a free
// slot of the schedule: the form's checks, then the save (the slot checked in the writing
// transaction, the number drawn, the row written, the commit). With range 1 the agenda is
// synchronised with the web agenda and each booking writes its queue row too. The rows are
// deleted after each run, outside the timed part.
void BM_BookThousandAppointments(benchmark::State& state) {
    const bool queueWeb = state.range(0) != 0;
    const int agenda = queueWeb ? kSyncedBookAgenda : kBookAgenda;
    const std::unique_ptr<Tdm> dm = searchPractice();
    AppointmentStore store(*dm);
    bool allBooked = clearBookings(*dm, agenda); // what an interrupted run left
    const std::vector<int> durations{10, 20, 30};
    for (auto _ : state) {
        const QDate monday = kBookFrom.addDays(77 * bookingRun++);
        int saved = 0;
        for (int j = 0; j < kBookings; ++j) {
            AppointmentEditor editor(store, bookingRow(agenda, monday, j), false, durations);
            typePatient(editor, j);
            if (!editor.problem().isEmpty() || editor.secondVisitWarning())
                break;
            try {
                saved += editor.save(queueWeb) > 0 ? 1 : 0;
            } catch (const std::exception&) {
                break;
            }
        }
        state.PauseTiming();
        allBooked =
            allBooked && saved == kBookings &&
            countOf(*dm, QStringLiteral("apuntes"), QStringLiteral("idagenda"), agenda) == kBookings &&
            countOf(*dm, QStringLiteral("wagenda"), QStringLiteral("idagenda"), agenda) ==
                (queueWeb ? kBookings : 0);
        allBooked = clearBookings(*dm, agenda) && allBooked;
        state.ResumeTiming();
    }
    if (!allBooked)
        state.SkipWithError("not every appointment was booked");
    state.counters["bookings_per_s"] =
        benchmark::Counter(kBookings, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BookThousandAppointments)
    ->ArgName("queueWeb")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
