// The day list as exact lines: "time text period minutes mark", one string per line.

#include "agenda/daylist.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Parses "HH:MM" into a QTime; a string that does not fit that format gives a null QTime.
QTime hm(const char* hhmm) {
    return QTime::fromString(QLatin1String(hhmm), QStringLiteral("HH:mm"));
}

// Sets Trabaja so that CargaApuntes lays out slots. With the afternoon left at its default, as in
// kMorning, the cases show no afternoon slots and no separator.
TDatosDia workingDay(Period morning, Period afternoon = {}) {
    TDatosDia d;
    d.Trabaja = true;
    d.setMorning(morning);
    d.setAfternoon(afternoon);
    return d;
}

// An appointment: its number, time, first name, minutes and out-of-schedule flag.
Appointment at(int id, const char* hhmm, const char* name, int minutes = 0) {
    // The hour and the minute go in as two two-character strings, "09:10" giving "09" and "10".
    // The cases pass minutes 1 for the appointments they call out of schedule. The fixed insurer
    // colour lets CopiesTheAppointmentsData check that it reaches continuation lines.
    Appointment a;
    a.id = id;
    a.horaini = QString::fromLatin1(hhmm).left(2);
    a.minini = QString::fromLatin1(hhmm).mid(3, 2);
    a.nombre = QString::fromLatin1(name);
    a.tiempo = minutes;
    a.colorSeguro = 0x00C0FF;
    return a;
}

// "09:00 ANA M 30 N #7": time, text ("-" when free, "==" the separator), period, minutes, the
// "!" mark ("!" or "."), and the appointment's number on booked lines.
QStringList shown(const DayList& day) {
    // The first arg call fills %1 to %3 at once, and the next two fill %4 and %5. For example, the
    // second half of a 60-minute appointment on 30-minute slots renders as "09:30 * * * * * M 30 .
    // #7".
    QStringList out;
    for (const DayLine& l : day.lines) {
        QString text = l.isSeparator()     ? QStringLiteral("==")
                       : l.texto.isEmpty() ? QStringLiteral("-")
                                           : l.texto;
        QString line = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(l.hora, text, QString(l.manTar))
                           .arg(l.intervalo)
                           .arg(l.marked() ? QStringLiteral("!") : QStringLiteral("."));
        // Free slots and the separator carry no number. Continuation lines carry their
        // appointment's number, so they show it too.
        if (l.id > 0)
            line += QStringLiteral(" #%1").arg(l.id);
        out << line;
    }
    return out;
}

// One expected day: what labels the failure, and displaced is the value DayList::displaced must
// take.
struct DayCase {
    const char* what;
    TDatosDia day;
    std::vector<Appointment> appointments;
    QStringList expected;
    bool displaced;
};

class DayListTest : public ::testing::TestWithParam<DayCase> {};

// Builds the day from the case's schedule and appointments, then compares every rendered line in
// order and the displaced flag.
TEST_P(DayListTest, HasTheseLines) {
    const DayCase& c = GetParam();
    const DayList day = CargaApuntes(c.day, c.appointments);
    EXPECT_EQ(shown(day), c.expected) << c.what;
    EXPECT_EQ(day.displaced, c.displaced) << c.what;
}

// Morning slots of 30 minutes up to 11:00, where the separator line "11:00 == X 0" stands, then
// afternoon slots of 20 minutes from 16:00.
const TDatosDia kMorningAndAfternoon =
    workingDay({hm("09:00"), hm("11:00"), 30}, {hm("16:00"), hm("17:00"), 20});
const TDatosDia kMorning = workingDay({hm("09:00"), hm("11:00"), 30});

// Worked numbers from these cases: a 09:00-09:50 morning by 20 gives 09:00, 09:20 and 09:40, the
// last running past 09:50. An appointment at 12:15 stretches the last slot, 10:30, to 105 minutes
// (see minutesBetween below) and is itself given 9999. One at 09:10 cuts the 09:00 slot to 10
// minutes and keeps the remaining 20.
INSTANTIATE_TEST_SUITE_P(
    Days, DayListTest,
    ::testing::Values(
        DayCase{"slots and the separator where the morning stopped",
                kMorningAndAfternoon,
                {},
                {"09:00 - M 30 .", "09:30 - M 30 .", "10:00 - M 30 .", "10:30 - M 30 .", "11:00 == X 0 .",
                 "16:00 - T 20 .", "16:20 - T 20 .", "16:40 - T 20 ."},
                false},
        DayCase{"afternoon only: no separator",
                workingDay({hm("00:00"), hm("00:00"), 30}, {hm("16:00"), hm("17:00"), 30}),
                {},
                {"16:00 - T 30 .", "16:30 - T 30 ."},
                false},
        DayCase{"a period that does not divide by its slots: the last one runs past the end",
                workingDay({hm("09:00"), hm("09:50"), 20}),
                {},
                {"09:00 - M 20 .", "09:20 - M 20 .", "09:40 - M 20 ."},
                false},
        DayCase{
            "a slot length of 0 gives no slots", workingDay({hm("09:00"), hm("11:00"), 0}), {}, {}, false},
        DayCase{"an hour over two half-hour slots",
                kMorning,
                {at(7, "09:00", "ANA", 60)},
                {"09:00 ANA M 30 . #7", "09:30 * * * * * M 30 . #7", "10:00 - M 30 .", "10:30 - M 30 ."},
                false},
        DayCase{"the next appointment stops the spreading, whichever is read first",
                kMorning,
                {at(7, "09:00", "ANA", 90), at(8, "09:30", "EVA", 30)},
                {"09:00 ANA M 30 . #7", "09:30 EVA M 30 . #8", "10:00 - M 30 .", "10:30 - M 30 ."},
                false},
        DayCase{"the next appointment read first",
                kMorning,
                {at(8, "09:30", "EVA", 30), at(7, "09:00", "ANA", 90)},
                {"09:00 ANA M 30 . #7", "09:30 EVA M 30 . #8", "10:00 - M 30 .", "10:30 - M 30 ."},
                false},
        DayCase{"morning and afternoon never join",
                kMorningAndAfternoon,
                {at(7, "10:30", "ANA", 120)},
                {"09:00 - M 30 .", "09:30 - M 30 .", "10:00 - M 30 .", "10:30 ANA M 30 . #7",
                 "11:00 == X 0 .", "16:00 - T 20 .", "16:20 - T 20 .", "16:40 - T 20 ."},
                false},
        DayCase{"two at the same time: the second goes above, marked",
                kMorning,
                {at(7, "09:00", "ANA"), at(8, "09:00", "EVA")},
                {"09:00 EVA M 0 ! #8", "09:00 ANA M 30 . #7", "09:30 - M 30 .", "10:00 - M 30 .",
                 "10:30 - M 30 ."},
                false},
        DayCase{
            "off the grid: between the slots, and the slot before shortened",
            kMorning,
            {at(7, "09:10", "ANA")},
            {"09:00 - M 10 .", "09:10 ANA M 20 ! #7", "09:30 - M 30 .", "10:00 - M 30 .", "10:30 - M 30 ."},
            true},
        DayCase{"after the last slot: at the end, for good",
                kMorning,
                {at(7, "12:15", "ANA")},
                {"09:00 - M 30 .", "09:30 - M 30 .", "10:00 - M 30 .", "10:30 - M 105 .",
                 "12:15 ANA M 9999 ! #7"},
                true},
        DayCase{"a day without consultation lists its appointments by time, all displaced",
                TDatosDia{},
                {at(7, "10:00", "ANA"), at(8, "09:00", "EVA")},
                {"09:00 EVA M 60 ! #8", "10:00 ANA M 9999 ! #7"},
                true},
        DayCase{
            "out of schedule: between the slots, taking no time",
            kMorning,
            {at(7, "09:45", "ANA", 1)},
            {"09:00 - M 30 .", "09:30 - M 30 .", "09:45 ANA M 0 ! #7", "10:00 - M 30 .", "10:30 - M 30 ."},
            true},
        DayCase{"out of schedule on a slot's time: in the free slot, marked",
                kMorning,
                {at(7, "09:30", "ANA", 1)},
                {"09:00 - M 30 .", "09:30 ANA M 0 ! #7", "10:00 - M 30 .", "10:30 - M 30 ."},
                true},
        DayCase{"out of schedule ones are placed after the others",
                kMorning,
                {at(7, "09:00", "ANA", 1), at(8, "09:00", "EVA", 30)},
                {"09:00 ANA M 0 ! #7", "09:00 EVA M 30 . #8", "09:30 - M 30 .", "10:00 - M 30 .",
                 "10:30 - M 30 ."},
                true},
        // Where the morning stops (11:00) the separator stands; an appointment at that time, or
        // just before it, belongs to the morning and never takes the separator's line.
        DayCase{"an appointment at the separator's time",
                kMorningAndAfternoon,
                {at(7, "11:00", "ANA", 60)},
                {"09:00 - M 30 .", "09:30 - M 30 .", "10:00 - M 30 .", "10:30 - M 30 .", "11:00 ANA M 0 ! #7",
                 "11:00 == X 0 .", "16:00 - T 20 .", "16:20 - T 20 .", "16:40 - T 20 ."},
                false},
        DayCase{"an appointment displaced just before the separator",
                kMorningAndAfternoon,
                {at(7, "10:50", "ANA", 60)},
                {"09:00 - M 30 .", "09:30 - M 30 .", "10:00 - M 30 .", "10:30 - M 20 .",
                 "10:50 ANA M 10 ! #7", "11:00 == X 0 .", "16:00 - T 20 .", "16:20 - T 20 .",
                 "16:40 - T 20 ."},
                true},
        DayCase{
            "the afternoon starting where the morning stopped",
            workingDay({hm("09:00"), hm("10:00"), 30}, {hm("10:00"), hm("11:00"), 30}),
            {at(7, "10:00", "ANA", 30)},
            {"09:00 - M 30 .", "09:30 - M 30 .", "10:00 == X 0 .", "10:00 ANA T 30 . #7", "10:30 - T 30 ."},
            false}));

// The line's text is built as "app1, nombre", and calcSeguro comes from nomSeguro.
TEST(DayListLineTest, CopiesTheAppointmentsData) {
    Appointment a = at(7, "09:00", "ANA", 60);
    a.app1 = QStringLiteral("GIL");
    a.telefono = QStringLiteral("911");
    a.movil = QStringLiteral("600");
    a.obs = QStringLiteral("Trae informes");
    a.primera = QStringLiteral("S");
    a.seguro = 3;
    a.smsEnviado = 1;
    a.emailEnviado = 2;
    a.historia = 15;
    a.motivoc = QStringLiteral("Revisión");
    a.nomSeguro = QStringLiteral("MUTUA");
    // A 60-minute appointment on kMorning's 30-minute slots fills 09:00 and 09:30, so lines[1] is
    // its continuation.
    const DayList day = CargaApuntes(kMorning, {a});
    const DayLine& l = day.lines.front();
    EXPECT_EQ(l.texto, QStringLiteral("GIL, ANA"));
    EXPECT_EQ(l.telefono, QStringLiteral("911"));
    EXPECT_EQ(l.movil, QStringLiteral("600"));
    EXPECT_EQ(l.obs, QStringLiteral("Trae informes"));
    EXPECT_EQ(l.primera, QStringLiteral("S"));
    EXPECT_EQ(l.seguro, 3);
    EXPECT_EQ(l.smsEnviado, 1);
    EXPECT_EQ(l.emailEnviado, 2);
    EXPECT_EQ(l.historia, 15);
    EXPECT_EQ(l.motivoc, QStringLiteral("Revisión"));
    EXPECT_EQ(l.calcSeguro, QStringLiteral("MUTUA"));
    EXPECT_EQ(l.colorSeguro, 0x00C0FF);
    EXPECT_EQ(day.lines[1].colorSeguro, 0x00C0FF) << "the continuation in the insurer's colour";
    EXPECT_EQ(day.lines[1].id, 7);
}

// A crowded day: 300 appointments on and between eight slots each show once, in time order.
TEST(DayListCrowdedTest, ShowsEveryAppointmentOnceInTimeOrder) {
    std::vector<Appointment> many;
    for (int i = 0; i < 300; ++i) {
        // Since 7 and 240 share no factor, i from 0 to 239 gives 240 different minutes (0, 7, 14,
        // …). From i = 240 the minutes repeat from 0, so 60 times hold two appointments. The times
        // run past kMorning's 11:00 end, so some land after the last slot.
        const int minute = (i * 7) % 240; // 09:00 to 12:59, on and off the grid
        const QString hhmm = QStringLiteral("%1:%2")
                                 .arg(9 + minute / 60, 2, 10, QLatin1Char('0'))
                                 .arg(minute % 60, 2, 10, QLatin1Char('0'));
        // The temporary QByteArray lives until the end of the full expression, and at() copies the
        // text before then.
        many.push_back(at(i + 1, hhmm.toLatin1().constData(), "ANA", i % 3 == 0 ? 1 : 30));
    }
    const DayList day = CargaApuntes(kMorning, many);
    QSet<int> seen;
    QString previous;
    for (const DayLine& l : day.lines) {
        // Zero-padded "HH:MM" strings sort in time order. The empty starting value sorts before
        // any of them.
        EXPECT_GE(l.hora, previous) << "in time order";
        previous = l.hora;
        // Continuation lines repeat their appointment's number, so they are left out here.
        // Otherwise a 30-minute appointment would count twice.
        if (l.id > 0 && l.texto != kContinuationText) {
            EXPECT_FALSE(seen.contains(l.id)) << l.id;
            seen.insert(l.id);
        }
    }
    // 300 distinct numbers seen means each appointment appeared exactly once, with none lost to
    // crowding.
    EXPECT_EQ(seen.size(), 300);
    EXPECT_TRUE(day.displaced);
}

TEST(MinutesBetweenTest, CountsFromTheFirstToTheSecond) {
    // The result is the second time minus the first, in minutes. The third check shows it goes
    // negative when the second time is earlier.
    EXPECT_EQ(minutesBetween(QStringLiteral("09:10"), QStringLiteral("09:30")), 20);
    EXPECT_EQ(minutesBetween(QStringLiteral("10:30"), QStringLiteral("12:15")), 105);
    EXPECT_EQ(minutesBetween(QStringLiteral("12:00"), QStringLiteral("11:00")), -60);
}

} // namespace
