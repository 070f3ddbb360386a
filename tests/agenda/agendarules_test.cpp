// The agenda's rules over plain values: slot times, the effective schedule of a day, the next
// consultation date and the placement of days in a month grid.

#include "agenda/agendaday.h"
#include "agenda/agendaschedule.h"
#include "agenda/agendasetup.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Parses 'HH:mm'; a string in any other form gives an invalid QTime.
QTime t(const char* hhmm) {
    return QTime::fromString(QLatin1String(hhmm), QStringLiteral("HH:mm"));
}

// Turns the slots into the labels slotLabel gives them, so they can be compared with the expected
// strings.
QStringList labels(const std::vector<QTime>& slots) {
    QStringList out;
    for (const QTime& slot : slots)
        out << slotLabel(slot);
    return out;
}

struct SlotCase {
    const char* start;
    const char* end;
    int length;
    QStringList expected;
};

class SlotTimesTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotTimesTest, FollowTheRoundedComparison) {
    const SlotCase& c = GetParam();
    // Builds the Period from the case and compares the slot labels in order.
    EXPECT_EQ(labels(slotTimes({t(c.start), t(c.end), c.length})), c.expected)
        << c.start << "-" << c.end << " by " << c.length;
}

// A slot is listed while its start is before the period's end, so the last slot may run past it:
// 09:40 plus 20 minutes ends at 10:00, after 09:50. 16:00 in steps of 45 stops at 16:45, because
// the next start, 17:30, equals the end. 23:00 in steps of 50 gives 23:50, which is still before
// 23:59.
INSTANTIATE_TEST_SUITE_P(
    Periods, SlotTimesTest,
    ::testing::Values(
        SlotCase{"09:00", "10:00", 20, {"09:00", "09:20", "09:40"}},
        SlotCase{"09:00", "09:50", 20, {"09:00", "09:20", "09:40"}}, // the last one runs past the end
        SlotCase{"09:00", "10:00", 30, {"09:00", "09:30"}},
        SlotCase{"16:00", "17:30", 45, {"16:00", "16:45"}}, SlotCase{"09:00", "10:00", 90, {"09:00"}},
        // Steps that are no whole fraction of a day still land on their minutes.
        SlotCase{"08:00",
                 "09:00",
                 5,
                 {"08:00", "08:05", "08:10", "08:15", "08:20", "08:25", "08:30", "08:35", "08:40", "08:45",
                  "08:50", "08:55"}},
        SlotCase{"23:00", "23:59", 50, {"23:00", "23:50"}}, SlotCase{"00:00", "00:00", 30, {}}, // absent
        SlotCase{"08:00", "08:00", 30, {}}, // no time between start and end
        SlotCase{"10:00", "09:00", 30, {}}, // the end before the start
        SlotCase{"09:00", "10:00", 0, {}},  // a slot length of 0 never ends: no slots
        SlotCase{"09:00", "10:00", -15, {}}));

// Only a zero length or both times at midnight make a period absent. 08:00-08:00 is present though
// it has no slots, and 00:00-01:00 is present.
TEST(PeriodTest, IsAbsentOnlyWithBothTimesAtMidnightOrNoLength) {
    EXPECT_FALSE((Period{t("00:00"), t("00:00"), 30}).present());
    EXPECT_TRUE((Period{t("00:00"), t("01:00"), 30}).present());
    EXPECT_TRUE((Period{t("08:00"), t("08:00"), 30}).present()) << "present, with no slots";
    EXPECT_FALSE((Period{t("08:00"), t("09:00"), 0}).present());
}

TEST(SlotLengthChoicesTest, AreTheTenListedInOrder) {
    // Ten two-digit lengths, in rising order; 25, 35 and 55 are not among them.
    EXPECT_EQ(slotLengthChoices(), QStringList({"05", "10", "15", "20", "30", "40", "45", "50", "60", "90"}));
}

// A fixed schedule of Monday mornings and Wednesdays morning and afternoon.
FixedSchedule mondaysAndWednesdays() {
    FixedSchedule s;
    // The Monday afternoon is 00:00-00:00, which is absent. Its length of 30 is kept, and it
    // appears again in kNoAfternoon.
    s.weekday(1) = {true, {t("09:00"), t("13:00"), 20}, {t("00:00"), t("00:00"), 30}};
    s.weekday(3) = {true, {t("08:00"), t("14:00"), 15}, {t("16:00"), t("19:00"), 30}};
    return s;
}

ScheduleException exceptionOn(const QDate& date, bool viene, Period morning = {}, Period afternoon = {}) {
    // viene true makes an S exception, where the day consults with these periods; false makes an N
    // exception. The periods default to empty.
    return {1, date, viene, morning, afternoon};
}

// December 2026: Monday the 7th and 14th, Wednesday the 9th, Tuesday the 8th (a holiday) and
// Saturday the 12th.
struct DayCase {
    const char* what;
    QDate date;
    Holidays holidays;
    std::vector<ScheduleException> exceptions;
    bool trabaja;
    bool festivo;
    // The expected mark is 0 with no exception on the date, 1 with an S exception and 2 with an N
    // one.
    int aleatorio;
    Period morning;
    Period afternoon;
};

class HorarioDelDiaTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(HorarioDelDiaTest, GivesTheDaysEffectiveSchedule) {
    const DayCase& c = GetParam();
    ExceptionsByDate exceptions;
    for (const ScheduleException& e : c.exceptions)
        exceptions.emplace(e.fecha, e);
    // Each case runs against the same Monday-and-Wednesday schedule; only the holidays and
    // exceptions change.
    const TDatosDia day = HorarioDelDia(mondaysAndWednesdays(), c.date, c.holidays, exceptions);
    EXPECT_EQ(day.DiaDelMes, c.date.day()) << c.what;
    EXPECT_EQ(day.DiaDeLaSemana, c.date.dayOfWeek()) << c.what;
    EXPECT_EQ(day.Trabaja, c.trabaja) << c.what;
    EXPECT_EQ(day.Festivo, c.festivo) << c.what;
    EXPECT_EQ(day.Aleatorio, c.aleatorio) << c.what;
    EXPECT_EQ(day.morning(), c.morning) << c.what;
    EXPECT_EQ(day.afternoon(), c.afternoon) << c.what;
}

const Period kMondayMorning{t("09:00"), t("13:00"), 20};
// This is compared as it is: HorarioDelDia copies the schedule's absent afternoon, while an S
// exception without an afternoon gives {} instead.
const Period kNoAfternoon{t("00:00"), t("00:00"), 30};
const Period kWednesdayMorning{t("08:00"), t("14:00"), 15};
const Period kWednesdayAfternoon{t("16:00"), t("19:00"), 30};
const Period kOtherMorning{t("10:00"), t("12:00"), 10};
const Period kOtherAfternoon{t("17:00"), t("18:00"), 60};

// The cases trace these rules. A holiday stops consultation but keeps the weekday's times. An S
// exception replaces both periods whole and clears the holiday. An N exception stops consultation
// and keeps the fixed times. Only an exception on the very date counts.
INSTANTIATE_TEST_SUITE_P(
    Days, HorarioDelDiaTest,
    ::testing::Values(
        DayCase{"a Monday, morning only",
                QDate(2026, 12, 7),
                {},
                {},
                true,
                false,
                0,
                kMondayMorning,
                kNoAfternoon},
        DayCase{"a Wednesday, both periods",
                QDate(2026, 12, 9),
                {},
                {},
                true,
                false,
                0,
                kWednesdayMorning,
                kWednesdayAfternoon},
        DayCase{"a Saturday, not in the schedule", QDate(2026, 12, 12), {}, {}, false, false, 0, {}, {}},
        DayCase{"a Monday holiday keeps its times but no consultation",
                QDate(2026, 12, 7),
                {QDate(2026, 12, 7)},
                {},
                false,
                true,
                0,
                kMondayMorning,
                kNoAfternoon},
        DayCase{
            "a holiday on a day off", QDate(2026, 12, 8), {QDate(2026, 12, 8)}, {}, false, true, 0, {}, {}},
        DayCase{"an S exception on a day off",
                QDate(2026, 12, 12),
                {},
                {exceptionOn(QDate(2026, 12, 12), true, kOtherMorning, kOtherAfternoon)},
                true,
                false,
                1,
                kOtherMorning,
                kOtherAfternoon},
        DayCase{"an S exception replaces a Monday's times",
                QDate(2026, 12, 14),
                {},
                {exceptionOn(QDate(2026, 12, 14), true, kOtherMorning)},
                true,
                false,
                1,
                kOtherMorning,
                {}},
        DayCase{"an N exception on a Monday",
                QDate(2026, 12, 14),
                {},
                {exceptionOn(QDate(2026, 12, 14), false, kOtherMorning)},
                false,
                false,
                2,
                kMondayMorning,
                kNoAfternoon},
        DayCase{"an S exception holds over a holiday",
                QDate(2026, 12, 7),
                {QDate(2026, 12, 7)},
                {exceptionOn(QDate(2026, 12, 7), true, kOtherMorning)},
                true,
                false,
                1,
                kOtherMorning,
                {}},
        DayCase{"an N exception on a holiday",
                QDate(2026, 12, 7),
                {QDate(2026, 12, 7)},
                {exceptionOn(QDate(2026, 12, 7), false)},
                false,
                true,
                2,
                kMondayMorning,
                kNoAfternoon},
        DayCase{"another date's exception changes nothing",
                QDate(2026, 12, 9),
                {},
                {exceptionOn(QDate(2026, 12, 10), false)},
                true,
                false,
                0,
                kWednesdayMorning,
                kWednesdayAfternoon}));

TEST(HorarioDelDiaWithoutScheduleTest, ConsultsOnlyOnSExceptions) {
    const ExceptionsByDate exceptions{
        {QDate(2026, 12, 9), exceptionOn(QDate(2026, 12, 9), true, kOtherMorning)}};
    // Without a fixed schedule, Monday the 7th has no consultation. The 9th consults only through
    // its S exception, with that exception's morning.
    EXPECT_FALSE(HorarioDelDia({}, QDate(2026, 12, 7), {}, exceptions).Trabaja);
    const TDatosDia day = HorarioDelDia({}, QDate(2026, 12, 9), {}, exceptions);
    EXPECT_TRUE(day.Trabaja);
    EXPECT_EQ(day.morning(), kOtherMorning);
}

struct NextCase {
    const char* what;
    bool withSchedule;
    QDate from;
    Holidays holidays;
    std::vector<ScheduleException> exceptions;
    std::optional<QDate> expected;
};

class PrimeraConsultaTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(PrimeraConsultaTest, FindsTheNextConsultationDate) {
    const NextCase& c = GetParam();
    ExceptionsByDate exceptions;
    for (const ScheduleException& e : c.exceptions)
        exceptions.emplace(e.fecha, e);
    // An empty FixedSchedule gives an agenda with no weekly schedule, so only exceptions can make
    // a day consult.
    EXPECT_EQ(PrimeraConsulta(c.withSchedule ? mondaysAndWednesdays() : FixedSchedule{}, c.from, c.holidays,
                              exceptions),
              c.expected)
        << c.what;
}

// The starting date itself counts when it consults. From Tuesday the 8th, with the 9th a holiday
// and an N exception on the 14th, the walk passes Wednesday the 9th and Monday the 14th and stops
// on Wednesday the 16th. Without a fixed schedule, only S exceptions on or after the start count,
// and with none the answer is nullopt.
INSTANTIATE_TEST_SUITE_P(
    Dates, PrimeraConsultaTest,
    ::testing::Values(
        NextCase{"the day itself", true, QDate(2026, 12, 7), {}, {}, QDate(2026, 12, 7)},
        NextCase{"the next Wednesday", true, QDate(2026, 12, 8), {}, {}, QDate(2026, 12, 9)},
        NextCase{"over a holiday", true, QDate(2026, 12, 8), {QDate(2026, 12, 9)}, {}, QDate(2026, 12, 14)},
        NextCase{"over an N exception and a holiday",
                 true,
                 QDate(2026, 12, 8),
                 {QDate(2026, 12, 9)},
                 {exceptionOn(QDate(2026, 12, 14), false)},
                 QDate(2026, 12, 16)},
        NextCase{"an S exception on a day off comes first",
                 true,
                 QDate(2026, 12, 10),
                 {},
                 {exceptionOn(QDate(2026, 12, 12), true, kOtherMorning)},
                 QDate(2026, 12, 12)},
        NextCase{"an S exception on a holiday",
                 true,
                 QDate(2026, 12, 8),
                 {QDate(2026, 12, 8)},
                 {exceptionOn(QDate(2026, 12, 8), true, kOtherMorning)},
                 QDate(2026, 12, 8)},
        NextCase{"no fixed schedule: the first S exception",
                 false,
                 QDate(2026, 12, 1),
                 {},
                 {exceptionOn(QDate(2026, 12, 3), false), exceptionOn(QDate(2027, 2, 1), true)},
                 QDate(2027, 2, 1)},
        NextCase{"no fixed schedule: earlier exceptions do not count",
                 false,
                 QDate(2027, 3, 1),
                 {},
                 {exceptionOn(QDate(2027, 2, 1), true)},
                 std::nullopt},
        NextCase{
            "no fixed schedule and no exception: none", false, QDate(2026, 12, 1), {}, {}, std::nullopt}));

// A year of holidays on every Monday and Wednesday: the walk goes on past all of them.
TEST(PrimeraConsultaLongWalkTest, CrossesAYearOfHolidays) {
    Holidays holidays;
    // The loop stops before 6 December 2027, which is exactly 52 weeks after the start and so also
    // a Monday. That day is the first consultation day left, reached across 104 holidays.
    for (QDate d(2026, 12, 7); d < QDate(2027, 12, 6); d = d.addDays(1))
        if (d.dayOfWeek() == 1 || d.dayOfWeek() == 3)
            holidays.insert(d);
    EXPECT_EQ(PrimeraConsulta(mondaysAndWednesdays(), QDate(2026, 12, 7), holidays, {}), QDate(2027, 12, 6));
}

struct MonthCase {
    int year;
    int month;
    // Counted from 1 for Monday to 7 for Sunday, as QDate::dayOfWeek counts.
    int firstWeekday;
    int days;
    // The last day's place as CalculaPosicion gives it: week and column, both counted from 1.
    GridPlace lastPlace;
};

class MonthGridTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthGridTest, PlacesEveryDayOnceAndLeavesTheRestEmpty) {
    const MonthCase& c = GetParam();
    const TagCalendario month = emptyMonth(c.year, c.month);
    EXPECT_EQ(month.firstWeekday(), c.firstWeekday);
    EXPECT_EQ(month.days(), c.days);
    // Day 1 is always in week 1, in the column of its weekday.
    EXPECT_EQ(CalculaPosicion(1, c.firstWeekday), (GridPlace{1, c.firstWeekday}));
    EXPECT_EQ(CalculaPosicion(c.days, c.firstWeekday), c.lastPlace);
    QList<int> seen;
    for (int week = 0; week < 6; ++week)
        for (int column = 0; column < 7; ++column) {
            // Casilla is indexed from 0, so column c holds weekday c+1; cells outside the month
            // have DiaDelMes 0.
            const TDatosDia& cell = month.Casilla[week][column];
            if (cell.DiaDelMes == 0)
                continue;
            seen << cell.DiaDelMes;
            EXPECT_EQ(cell.DiaDeLaSemana, column + 1) << "day " << cell.DiaDelMes;
            EXPECT_EQ(QDate(c.year, c.month, cell.DiaDelMes).dayOfWeek(), column + 1);
        }
    QList<int> all;
    for (int d = 1; d <= c.days; ++d)
        all << d;
    // Reading week by week and left to right must give every day from 1 to the last, with no gap
    // or repeat.
    EXPECT_EQ(seen, all) << "each day once, in reading order";
}

// Worked example for December 2026: it starts on a Tuesday, so day 31 sits at index 1 + 30 = 31,
// counting from 0 at Monday of week 1. That is 31 / 7 = 4 full weeks, which puts it in week 5, and
// 31 mod 7 = 3, which puts it in column 4, a Thursday. August 2026 needs a sixth week: 5 + 30 = 35
// gives week 6, column 1.
INSTANTIATE_TEST_SUITE_P(Months, MonthGridTest,
                         ::testing::Values(MonthCase{2027, 2, 1, 28, {4, 7}},   // Monday, four full weeks
                                           MonthCase{2026, 12, 2, 31, {5, 4}},  // Tuesday
                                           MonthCase{2027, 9, 3, 30, {5, 4}},   // Wednesday
                                           MonthCase{2026, 10, 4, 31, {5, 6}},  // Thursday
                                           MonthCase{2027, 1, 5, 31, {5, 7}},   // Friday
                                           MonthCase{2026, 8, 6, 31, {6, 1}},   // Saturday, six weeks
                                           MonthCase{2027, 8, 7, 31, {6, 2}},   // Sunday
                                           MonthCase{2028, 2, 2, 29, {5, 2}},   // leap February
                                           MonthCase{2032, 2, 7, 29, {5, 7}})); // leap, from Sunday

TEST(AppointmentDisplayNameTest, PutsSurnamesFirst) {
    // The name and surnames are trimmed, the surnames are joined by a space, and they are put
    // before the name, followed by a comma.
    EXPECT_EQ(appointmentDisplayName(QStringLiteral("ANA"), QStringLiteral("GARCIA"), QString()),
              QStringLiteral("GARCIA, ANA"));
    EXPECT_EQ(
        appointmentDisplayName(QStringLiteral(" ANA "), QStringLiteral(" GARCIA "), QStringLiteral(" RUIZ ")),
        QStringLiteral("GARCIA RUIZ, ANA"));
    EXPECT_EQ(appointmentDisplayName(QStringLiteral("ANA"), QString(), QStringLiteral("RUIZ")),
              QStringLiteral("RUIZ, ANA"));
    // With no surnames there is no comma, so a blocking text shows as it was written, trimmed.
    EXPECT_EQ(appointmentDisplayName(QStringLiteral(" VACACIONES "), QString(), QString()),
              QStringLiteral("VACACIONES"));
    // An empty name still leaves the comma and the space after the surname.
    EXPECT_EQ(appointmentDisplayName(QString(), QStringLiteral("GARCIA"), QString()),
              QStringLiteral("GARCIA, "));
}

} // namespace

namespace {

// A blocking text lives in the appointment's name: longer than it holds is refused, not cut.
TEST(BlockingTextTest, IsRefusedBeyondTheNamesThirtyCharacters) {
    // Thirty characters is the limit itself, and it passes.
    EXPECT_EQ(blockingTextProblem(QString(30, u'X')), std::nullopt);
    EXPECT_EQ(blockingTextProblem(QStringLiteral("  VACACIONES  ")), std::nullopt);
    EXPECT_EQ(blockingTextProblem(QString(31, u'X')),
              QStringLiteral("El texto no puede tener más de 30 caracteres."));
}

} // namespace
