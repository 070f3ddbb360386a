// The agenda store on a real database: who sees which agenda, the fixed schedule and the
// observations as stored, the month of an agenda, access rights, exceptions, holidays, and the
// agendas that belong to no practitioner.

#include "agendafixture.h"

#include "platform/fb/dataset.h"
#include "platform/fb/fieldvalue.h"

using namespace pv;
using pvtest::hm;

namespace {

// Adds nothing to pvtest::AgendaTest; every test here works through its store and dm and its
// helpers addOwner, giveAccess, addAppointment, sql, count, committed and logged.
class AgendaStoreTest : public pvtest::AgendaTest {};

// Keeps the order agendasOf returned, so each QStringList comparison below checks the ordering as
// well as the members.
QStringList names(const std::vector<AgendaEntry>& agendas) {
    QStringList out;
    for (const AgendaEntry& a : agendas)
        out << a.name;
    return out;
}

TEST_F(AgendaStoreTest, ListsTheAgendasAUserMayOpen) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    const int sala = addOwner(QStringLiteral("SALA ECOGRAFIA"), QStringLiteral("G"));
    const int ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
    // With N as the fourth argument this owner appears in none of the lists below, not even the
    // unfiltered -1 one.
    addOwner(QStringLiteral("DR. ANTIGUO"), QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("N"));
    // SINAGENDA S marks an owner without an agenda, so it is also absent from the -1 list.
    addOwner(QStringLiteral("DR. SIN AGENDA"), QStringLiteral("M"), QStringLiteral("S"));
    const int unset = addOwner(QStringLiteral("DR. BOSCH"), QStringLiteral("M"), QString()); // SINAGENDA null
    // Only two access rows exist: ana may open sala, and gil may open his own agenda; unset has
    // none.
    giveAccess(sala, ana);
    giveAccess(gil, gil);

    // -1 applies no access filter and lists, in name order, the owners that keep an agenda; a null
    // SINAGENDA counts as keeping one, and ana, of kind A, is not listed.
    EXPECT_EQ(names(store->agendasOf(-1)), QStringList({"DR. BOSCH", "DR. GIL", "SALA ECOGRAFIA"}));
    // A user sees only the agendas their access rows grant, so ana gets sala alone.
    EXPECT_EQ(names(store->agendasOf(ana)), QStringList({"SALA ECOGRAFIA"}));
    EXPECT_EQ(names(store->agendasOf(gil)), QStringList({"DR. GIL"}));
    // unset's agenda shows in the -1 list, yet with no access row of its own that user opens
    // nothing.
    EXPECT_TRUE(store->agendasOf(unset).empty());

    // The query text carries no user number; it travels in params under USUARIO, and the -1 query
    // binds no parameter at all.
    const BoundSql listed = SqlAgendasUsuario(ana);
    EXPECT_FALSE(listed.sql.contains(QString::number(ana))) << "the user's number is bound";
    EXPECT_EQ(listed.params.at(QStringLiteral("USUARIO")).toInt(), ana);
    EXPECT_TRUE(SqlAgendasUsuario(-1).params.empty());
}

TEST_F(AgendaStoreTest, ANewAgendaHasNoConsultationDayAndThirtyMinuteSlots) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    // For a freshly added owner no day is marked as consulting, and days 1 to 7 each hold 00:00 to
    // 00:00 in both periods with 30-minute slots.
    const FixedSchedule schedule = store->fixedSchedule(gil);
    EXPECT_FALSE(schedule.any());
    for (int day = 1; day <= 7; ++day) {
        EXPECT_EQ(schedule.weekday(day).morning, (Period{hm("00:00"), hm("00:00"), 30}));
        EXPECT_EQ(schedule.weekday(day).afternoon, (Period{hm("00:00"), hm("00:00"), 30}));
    }
}

TEST_F(AgendaStoreTest, StoresTheFixedScheduleAsTheOlderProgramReadsIt) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    FixedSchedule schedule = store->fixedSchedule(gil);
    // Day 2 consults 09:00 to 13:30 in 20-minute slots and 16:00 to 19:00 in 5-minute slots; the
    // brace order is consulting flag, morning, afternoon.
    schedule.weekday(2) = {true, {hm("09:00"), hm("13:30"), 20}, {hm("16:00"), hm("19:00"), 5}};
    store->saveFixedSchedule(gil, schedule);

    // The columns follow the day number: dia2 holds 1 for a consulting day, d2mi the morning
    // start, d2mint and d2tint the morning and afternoon slot lengths.
    EXPECT_EQ(count(QStringLiteral("select dia2 from agendas where id=?"), {gil}), 1);
    // A time of day is stored as a timestamp on 30 December 1899.
    EXPECT_EQ(committed(QStringLiteral("select d2mi from agendas where id=?"), {gil}).toDateTime(),
              QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    // Slot lengths are kept as two-character text, so 20 reads back as "20" and 5 as "05".
    EXPECT_EQ(committed(QStringLiteral("select d2mint from agendas where id=?"), {gil}).toString(),
              QStringLiteral("20"));
    EXPECT_EQ(committed(QStringLiteral("select d2tint from agendas where id=?"), {gil}).toString(),
              QStringLiteral("05"));
    EXPECT_TRUE(committed(QStringLiteral("select d1mi from agendas where id=?"), {gil}).isNull())
        << "untouched days keep what they held";

    // A second store over the same dm must read back exactly what was saved, so every field
    // survives the trip through these columns.
    AgendaStore fresh(*dm);
    EXPECT_EQ(fresh.fixedSchedule(gil), schedule);
}

TEST_F(AgendaStoreTest, ObservationsLoseTheirTrailingEmptyLines) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    // Both the \r\n and the \n endings count as empty trailing lines; the line break inside the
    // text stays.
    store->saveObservations(gil, QStringLiteral("Martes en la clínica\nnueva\r\n\r\n\n"));
    AgendaStore fresh(*dm);
    EXPECT_EQ(fresh.observations(gil), QStringLiteral("Martes en la clínica\nnueva"));
}

// In December 2026 the 7th, 14th, 21st and 28th are Mondays and the 12th is a Saturday, and only
// Monday consults, so each marked day below is reached by a different rule.
TEST_F(AgendaStoreTest, BuildsTheMonthFromScheduleHolidaysExceptionsAndAppointments) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    FixedSchedule schedule = store->fixedSchedule(gil);
    schedule.weekday(1) = {true, {hm("09:00"), hm("13:00"), 20}, {hm("00:00"), hm("00:00"), 30}};
    store->saveFixedSchedule(gil, schedule);
    store->setHoliday(QDate(2026, 12, 7), true);
    store->setHoliday(QDate(2026, 11, 30), true); // another month
    // A single-date exception that opens Saturday the 12th from 10:00 to 12:00.
    store->saveExceptionRange(gil, QDate(2026, 12, 12), QDate(2026, 12, 12),
                              {true, true, true, true, true, true, true}, true,
                              {hm("10:00"), hm("12:00"), 30}, {}, false);
    store->addNoConsultation(gil, QDate(2026, 12, 21));
    // The three appointments on Monday the 14th take 15 minutes, the default and -1.
    addAppointment(gil, QDate(2026, 12, 14), QStringLiteral("0900"), 15);
    addAppointment(gil, QDate(2026, 12, 14), QStringLiteral("0920"));
    addAppointment(gil, QDate(2026, 12, 14), QStringLiteral("0940"), -1); // a blocking text
    // This appointment belongs only to January's month, checked at the end.
    addAppointment(gil, QDate(2027, 1, 4), QStringLiteral("0900"));

    const TagCalendario month = store->month(gil, 2026, 12);
    EXPECT_EQ(month.Ano, 2026);
    EXPECT_EQ(month.Mes, 12);
    EXPECT_TRUE(month.dia(7).Festivo);
    EXPECT_FALSE(month.dia(7).Trabaja);
    EXPECT_TRUE(month.dia(14).Trabaja);
    EXPECT_EQ(month.dia(14).NumVisitas, 2) << "the blocking text is left out";
    EXPECT_EQ(month.dia(14).morning(), (Period{hm("09:00"), hm("13:00"), 20}));
    EXPECT_TRUE(month.dia(12).Trabaja);
    // Aleatorio reads 1 for a day opened by a consulting exception and 2 for one closed by a
    // no-consultation exception, whatever its weekday says.
    EXPECT_EQ(month.dia(12).Aleatorio, 1);
    EXPECT_FALSE(month.dia(21).Trabaja);
    EXPECT_EQ(month.dia(21).Aleatorio, 2);
    EXPECT_FALSE(month.dia(15).Trabaja);
    EXPECT_EQ(store->month(gil, 2027, 1).dia(4).NumVisitas, 1);

    // From Saturday the 5th, Monday the 7th is a holiday, so the first consulting day is the
    // Saturday exception on the 12th.
    EXPECT_EQ(store->primeraConsulta(gil, QDate(2026, 12, 5)), QDate(2026, 12, 12));
    // From Saturday the 19th, Monday the 21st is closed by its exception, so the next consultation
    // is Monday the 28th.
    EXPECT_EQ(store->primeraConsulta(gil, QDate(2026, 12, 19)), QDate(2026, 12, 28));
}

TEST_F(AgendaStoreTest, GivesAndTakesAccessAsTheUserChangedIt) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    const int ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
    const int eva = addOwner(QStringLiteral("EVA PI"), QStringLiteral("A"));
    addOwner(QStringLiteral("SALA"), QStringLiteral("G"));
    // An owner of kind G is an agenda, not a user, so users() returns only the M and A owners,
    // sorted by name.
    QStringList listed;
    for (const auto& [id, name] : store->users())
        listed << name;
    EXPECT_EQ(listed, QStringList({"ANA ROS", "DR. GIL", "EVA PI"})) << "other agendas are no users";

    giveAccess(gil, gil);
    const QSet<int> before = store->usersWithAccess(gil);
    EXPECT_EQ(before, QSet<int>({gil}));
    // saveUsers takes the set read before editing and the set wanted: gil's row goes, and rows for
    // ana and eva are added.
    store->saveUsers(gil, before, {ana, eva});
    EXPECT_EQ(store->usersWithAccess(gil), QSet<int>({ana, eva}));
    store->saveUsers(gil, {ana, eva}, {ana, eva}); // nothing changed: nothing written
    // Still two rows, so the unchanged save neither duplicated nor dropped any.
    EXPECT_EQ(count(QStringLiteral("select count(*) from accesos where idagenda=?"), {gil}), 2);
}

TEST_F(AgendaStoreTest, ExceptionsOfOneDate) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    store->addNoConsultation(gil, QDate(2026, 12, 14));
    // A second no-consultation for the same agenda and date is refused with RowChangedElsewhere
    // instead of adding a row.
    EXPECT_THROW(store->addNoConsultation(gil, QDate(2026, 12, 14)), fb::RowChangedElsewhere)
        << "a date keeps one row";
    // exceptions() returns one month of the agenda's rows, keyed by date.
    ExceptionsByDate rows = store->exceptions(gil, 2026, 12);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows.begin()->second.viene);
    store->deleteException(rows.begin()->second);
    EXPECT_TRUE(store->exceptions(gil, 2026, 12).empty());
    // Deleting the same row again, now gone, raises RowChangedElsewhere too.
    EXPECT_THROW(store->deleteException(rows.begin()->second), fb::RowChangedElsewhere);

    // "Pasa consulta con otro horario" on an S day: new times, the same row and its VIENE.
    store->saveExceptionRange(gil, QDate(2026, 12, 15), QDate(2026, 12, 15),
                              {true, true, true, true, true, true, true}, true,
                              {hm("09:00"), hm("11:00"), 30}, {}, false);
    const ScheduleException s = store->exceptions(gil, 2026, 12).at(QDate(2026, 12, 15));
    // updateException writes both periods over the existing row, keeping its id and its viene
    // flag, so the count stays at one row.
    store->updateException(s, {hm("10:00"), hm("12:00"), 15}, {hm("16:00"), hm("18:00"), 20});
    const ScheduleException now = store->exceptions(gil, 2026, 12).at(QDate(2026, 12, 15));
    EXPECT_EQ(now.id, s.id);
    EXPECT_TRUE(now.viene);
    EXPECT_EQ(now.morning, (Period{hm("10:00"), hm("12:00"), 15}));
    EXPECT_EQ(now.afternoon, (Period{hm("16:00"), hm("18:00"), 20}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=?"), {gil}), 1);
}

// One saveExceptionRange call over the week below: the ticked weekdays indexed from Monday,
// whether the rows consult, and whether holidays are skipped.
struct RangeCase {
    const char* what;
    QDate from, to;
    std::array<bool, 7> weekdays;
    bool viene;
    bool skipHolidays;
    QList<QDate> expected; // the dates with a row afterwards
};

class ExceptionRangeTest : public pvtest::AgendaTest, public ::testing::WithParamInterface<RangeCase> {};

// Monday 14 December 2026 to Sunday the 20th, with Wednesday the 16th a holiday.
TEST_P(ExceptionRangeTest, WritesTheTickedDates) {
    const RangeCase& c = GetParam();
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    store->setHoliday(QDate(2026, 12, 16), true);
    // saveExceptionRange returns how many dates it wrote, which must match the dates found
    // afterwards.
    const int written = store->saveExceptionRange(gil, c.from, c.to, c.weekdays, c.viene,
                                                  {hm("09:00"), hm("10:00"), 30}, {}, c.skipHolidays);
    QList<QDate> dates;
    for (const auto& [date, row] : store->exceptions(gil, 2026, 12)) {
        dates << date;
        // Every row written carries the case's viene flag.
        EXPECT_EQ(row.viene, c.viene);
    }
    EXPECT_EQ(dates, c.expected) << c.what;
    EXPECT_EQ(written, c.expected.size()) << c.what;
}

// Index 0 is Monday, as the Monday-only case writes Monday the 14th.
constexpr std::array<bool, 7> kAll{true, true, true, true, true, true, true};
constexpr std::array<bool, 7> kMondays{true, false, false, false, false, false, false};
constexpr std::array<bool, 7> kWorkdays{true, true, true, true, true, false, false};

// Mondays alone give the 14th; workdays skip the holiday on the 16th and the weekend, leaving the
// 14th, 15th, 17th and 18th; with skipping off even the holiday is written; an all-false array
// writes nothing and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ExceptionRangeTest,
    ::testing::Values(
        RangeCase{"only Mondays, a week",
                  QDate(2026, 12, 14),
                  QDate(2026, 12, 20),
                  kMondays,
                  false,
                  true,
                  {QDate(2026, 12, 14)}},
        RangeCase{"workdays over a holiday",
                  QDate(2026, 12, 14),
                  QDate(2026, 12, 20),
                  kWorkdays,
                  true,
                  true,
                  {QDate(2026, 12, 14), QDate(2026, 12, 15), QDate(2026, 12, 17), QDate(2026, 12, 18)}},
        RangeCase{"a single date on the holiday",
                  QDate(2026, 12, 16),
                  QDate(2026, 12, 16),
                  kAll,
                  true,
                  false,
                  {QDate(2026, 12, 16)}},
        RangeCase{"no weekday ticked", QDate(2026, 12, 14), QDate(2026, 12, 20), {}, true, true, {}}));

TEST_F(AgendaStoreTest, ARangeOverExistingDatesEditsThemInPlace) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    // This no-consultation row lies inside the range, so the range rewrites it rather than adding
    // a second row for the 15th.
    store->addNoConsultation(gil, QDate(2026, 12, 15));
    store->saveExceptionRange(gil, QDate(2026, 12, 14), QDate(2026, 12, 16), kAll, true,
                              {hm("09:00"), hm("10:00"), 20}, {hm("00:00"), hm("00:00"), 30}, true);
    const ExceptionsByDate rows = store->exceptions(gil, 2026, 12);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows.at(QDate(2026, 12, 15)).viene) << "the N day now consults";
    // Three rows for three dates: the 14th and 16th are new, and the 15th was edited.
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=?"), {gil}), 3);
}

// A range of more than a year is one unit of work: a failure at its last date leaves none of it.
TEST_F(AgendaStoreTest, ALongRangeIsWrittenWholeOrNotAtAll) {
    const int gil = addOwner(QStringLiteral("DR. GIL"));
    // The trigger fails only the insert for 31 December 2027, the last date of the range, after
    // all the earlier dates were written.
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral("create trigger horariosa_fin for horariosa before insert as begin "
                       "if (new.fecha = '2027-12-31') then exception NO_HOY; end"));
    EXPECT_THROW(
        store->saveExceptionRange(gil, QDate(2026, 12, 1), QDate(2027, 12, 31), kAll, false, {}, {}, true),
        fb::Error);
    // The table is empty again, so none of the 395 earlier dates was kept.
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa")), 0);
    sql(QStringLiteral("drop trigger horariosa_fin"));
    // With the trigger gone the same range writes 396 rows: the 31 days of December 2026 plus the
    // 365 days of 2027, none skipped because no holiday is set.
    EXPECT_EQ(
        store->saveExceptionRange(gil, QDate(2026, 12, 1), QDate(2027, 12, 31), kAll, false, {}, {}, true),
        396);
}

TEST_F(AgendaStoreTest, AHolidayToggledTwiceLeavesNoRow) {
    store->setHoliday(QDate(2026, 12, 8), true);
    store->setHoliday(QDate(2026, 12, 8), true); // another workstation's click, already there
    // Holidays are horariosa rows with agenda 0, and setting one that already exists still leaves
    // a single row.
    EXPECT_EQ(store->holidays(2026, 12), Holidays({QDate(2026, 12, 8)}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=0")), 1);
    store->setHoliday(QDate(2026, 12, 8), false);
    // Clearing a holiday that is already gone raises nothing, and the table ends empty.
    store->setHoliday(QDate(2026, 12, 8), false);
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa")), 0);
}

TEST_F(AgendaStoreTest, OtherAgendasAreCreatedRenamedAndDeletedWithTheirRows) {
    const int ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
    // The name is trimmed, and the new agenda gets tipo G, SINAGENDA N and ACTIVO S and starts
    // with no consulting day.
    const int sala = store->createOtherAgenda(QStringLiteral("  SALA 2 "));
    EXPECT_EQ(committed(QStringLiteral("select nombre from medicos where id=?"), {sala}).toString(),
              QStringLiteral("SALA 2"));
    EXPECT_EQ(committed(QStringLiteral("select tipo||sinagenda||activo from medicos where id=?"), {sala})
                  .toString(),
              QStringLiteral("GNS"));
    EXPECT_FALSE(store->fixedSchedule(sala).any());

    // renameAgenda takes the name that was shown and the new one, which is trimmed too; a stale
    // shown name is refused.
    store->renameAgenda(sala, QStringLiteral("SALA 2"), QStringLiteral("SALA DOS "));
    EXPECT_EQ(names(store->agendasOf(-1)), QStringList({"SALA DOS"}));
    EXPECT_THROW(store->renameAgenda(sala, QStringLiteral("SALA 2"), QStringLiteral("SALA TRES")),
                 fb::RowChangedElsewhere)
        << "renamed meanwhile";

    giveAccess(sala, ana);
    addAppointment(sala, QDate(2026, 12, 14), QStringLiteral("0900"));
    store->addNoConsultation(sala, QDate(2026, 12, 15));
    // deleteAgenda takes the shown name and removes the agenda's rows from all five tables, then
    // logs one entry holding the name and the id.
    store->deleteAgenda(sala, QStringLiteral("SALA DOS"));
    for (const char* table : {"agendas where id=?", "apuntes where idagenda=?", "horariosa where agenda=?",
                              "accesos where idagenda=?", "medicos where id=?"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table), {sala}), 0) << table;
    EXPECT_EQ(logged(), QStringList({QStringLiteral("26:AG=SALA DOS ID=%1").arg(sala)}));
    // The agenda is already gone, so a second deletion is refused.
    EXPECT_THROW(store->deleteAgenda(sala, QStringLiteral("SALA DOS")), fb::RowChangedElsewhere);
}

// A failure at the last step of a deletion leaves the agenda whole, and nothing logged.
TEST_F(AgendaStoreTest, AFailedDeletionLeavesTheAgendaWhole) {
    const int sala = store->createOtherAgenda(QStringLiteral("SALA"));
    addAppointment(sala, QDate(2026, 12, 14), QStringLiteral("0900"));
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    // The medicos row is the one the trigger refuses, yet the agenda and appointment rows remain
    // and nothing is logged, so the whole deletion is a single unit of work.
    sql(QStringLiteral(
        "create trigger medicos_nunca for medicos before delete as begin exception NO_HOY; end"));
    EXPECT_THROW(store->deleteAgenda(sala, QStringLiteral("SALA")), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from agendas where id=?"), {sala}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where idagenda=?"), {sala}), 1);
    EXPECT_TRUE(logged().isEmpty());
}

} // namespace
