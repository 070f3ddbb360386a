// The agenda of a practitioner who holds 100,000 appointments over five years: its month as the
// appointment book shows it (each day's effective schedule and appointment count, from the fixed
// schedule, the holidays, the agenda's exceptions and the appointments of the month; target: under
// 10 ms), and the first consultation date found across two years in which every consultation day
// is a holiday (target: under 1 ms for the walk itself; read from the database too, for
// information).
//
// The three databases are built once and kept in the temporary folder ("pulvana_agenda_bench_1"),
// so later runs start at once; delete the folder to build them again.

#include "agenda/agendastore.h"
#include "config/runstate.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <stdexcept>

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

QString folder() {
    const QString path = QDir::temp().filePath(QStringLiteral("pulvana_agenda_bench_1"));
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

void build(const RunState& run) {
    const std::unique_ptr<Tdm> dm = openDataModule(run);
    addPractitioner(*dm, kWeekdaysAgenda, QStringLiteral("DR. GIL"));
    addPractitioner(*dm, kMondaysAgenda, QStringLiteral("DRA. ROS"));
    AgendaStore store(*dm);

    FixedSchedule weekdays = store.fixedSchedule(kWeekdaysAgenda);
    for (int day = 1; day <= 5; ++day)
        weekdays.weekday(day) = {true, {hm(9, 0), hm(14, 0), 15}, {hm(16, 0), hm(20, 0), 20}};
    store.saveFixedSchedule(kWeekdaysAgenda, weekdays);
    FixedSchedule mondays = store.fixedSchedule(kMondaysAgenda);
    mondays.weekday(1) = {true, {hm(9, 0), hm(13, 0), 20}, {}};
    store.saveFixedSchedule(kMondaysAgenda, mondays);

    // The holidays of the five years, two of them in the month shown.
    for (const QDate& date :
         {QDate(2022, 1, 6),  QDate(2022, 4, 15),  QDate(2022, 8, 15), QDate(2022, 10, 12),
          QDate(2022, 12, 8), QDate(2023, 1, 6),   QDate(2023, 4, 7),  QDate(2023, 5, 1),
          QDate(2023, 8, 15), QDate(2023, 12, 25), QDate(2024, 1, 1),  QDate(2024, 3, 29),
          QDate(2024, 5, 1),  QDate(2024, 5, 15),  QDate(2024, 8, 15), QDate(2024, 12, 25),
          QDate(2025, 1, 1),  QDate(2025, 5, 1),   QDate(2025, 12, 8), QDate(2026, 1, 6),
          QDate(2026, 5, 1)})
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
    // Fresh index statistics, as a database in use has them.
    fb::UnitOfWork stats(dm->mainDatabase());
    fb::execute(stats.main(), QStringLiteral("SET STATISTICS INDEX APUNTES_IDAGFEC"));
    stats.commit();
}

// The data module on the benchmark's databases, building them the first time.
std::unique_ptr<Tdm> practice() {
    const QString path = folder() + QStringLiteral("pulvana.db");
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
