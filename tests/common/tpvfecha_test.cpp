/*
 * Checks the date-time wrapper's arithmetic and its text forms. It covers month and year steps
 * that clamp to the month's end, fixed-digit formats, Spanish month names with offsets, and a
 * short text of hours, minutes and seconds.
 */
#include "common/tpvfecha.h"

#include <gtest/gtest.h>

using pv::TpvFecha;

namespace {

// Takes day, month and year in the order the cases write them, and reorders them for QDate.
QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

TEST(TpvFecha, AddingMonthsKeepsToTheEndOfTheMonth) {
    // Adding months clamps to the target month's last day: 31 Jan 2016 plus 1 is 29 Feb 2016, and
    // 30 Jan 2015 plus 1 is 28 Feb 2015. A start on a month's last day lands on the target's last
    // day: 29 Feb 2016 plus 1 is 31 Mar, 30 Apr plus 1 is 31 May, and 28 Feb 2015 plus 12 is 29
    // Feb 2016.
    const struct {
        QDate from;
        int months;
        QDate to;
    } cases[] = {
        {d(31, 1, 2016), 1, d(29, 2, 2016)},
        {d(29, 2, 2016), 1, d(31, 3, 2016)},
        {d(30, 4, 2016), 1, d(31, 5, 2016)},
        {d(15, 3, 2016), -3, d(15, 12, 2015)},
        {d(31, 3, 2016), -1, d(29, 2, 2016)},
        {d(29, 2, 2016), 12, d(28, 2, 2017)},
        {d(30, 1, 2015), 1, d(28, 2, 2015)},
        {d(15, 1, 2016), -13, d(15, 12, 2014)},
        {d(31, 12, 2016), 0, d(31, 12, 2016)},
        {d(28, 2, 2015), 12, d(29, 2, 2016)}, // the last day of a month stays the last day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(c.months));
        // Starting at 17:30 shows that the result is at midnight. Checking AsDateTime afterwards
        // shows that SumaMeses changes the stored value as well as returning it.
        TpvFecha f(QDateTime(c.from, QTime(17, 30)));
        EXPECT_EQ(f.SumaMeses(c.months), c.to.startOfDay()) << "the time of day is dropped";
        EXPECT_EQ(f.AsDateTime(), c.to.startOfDay());
    }
}

TEST(TpvFecha, AddingYears) {
    // 29 Feb 2016 plus one year clamps to 28 Feb 2017, but plus four it lands on 29 Feb 2020. 28
    // Feb 2015 plus one year stays 28 Feb 2016, unlike SumaMeses with 12 months, which moved it to
    // the 29th.
    const struct {
        QDate from;
        int years;
        QDate to;
    } cases[] = {{d(29, 2, 2016), 1, d(28, 2, 2017)},
                 {d(29, 2, 2016), 4, d(29, 2, 2020)},
                 {d(10, 6, 2016), -2, d(10, 6, 2014)},
                 {d(28, 2, 2015), 1, d(28, 2, 2016)}};
    for (const auto& c : cases) {
        TpvFecha f(c.from);
        EXPECT_EQ(f.SumaAnos(c.years).date(), c.to) << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST(TpvFecha, TextForms) {
    const TpvFecha midnight(QDateTime(d(25, 3, 2016), QTime(0, 0)));
    const TpvFecha oneSecond(QDateTime(d(25, 3, 2016), QTime(0, 0, 1)));
    const TpvFecha afternoon(QDateTime(d(5, 1, 2016), QTime(14, 30, 0)));
    // FechaUSA adds the time only when it isn't exactly midnight; one second past is enough to
    // show it.
    EXPECT_EQ(midnight.FechaUSA(), QStringLiteral("03/25/2016"));
    EXPECT_EQ(oneSecond.FechaUSA(), QStringLiteral("03/25/2016 00:00:01"));
    EXPECT_EQ(afternoon.FechaUSA(), QStringLiteral("01/05/2016 14:30:00"));
    EXPECT_EQ(afternoon.FechaUSADate(), QStringLiteral("01/05/2016"));
    EXPECT_EQ(afternoon.AsDdMmAaaa(), QStringLiteral("05012016"));
    EXPECT_EQ(afternoon.AsAaaaMmDd(), QStringLiteral("20160105"));
    EXPECT_EQ(afternoon.YYYYMMDD(), QStringLiteral("20160105"));
    EXPECT_EQ(afternoon.Asdd_mm_aaaa(), QStringLiteral("05/01/2016"));
    EXPECT_EQ(afternoon.yyyymmddhhmmss(), QStringLiteral("2016/01/05 14:30:00"));
    EXPECT_EQ(afternoon.InicioDia(), d(5, 1, 2016).startOfDay());
    EXPECT_EQ(afternoon.FinDia(), QDateTime(d(5, 1, 2016), QTime(23, 59, 59, 999)));
    // Packs day 5, month 1 and hour 14 into one number: 5*10000 + 1*100 + 14 = 50114.
    EXPECT_EQ(afternoon.Dia() * 10000 + afternoon.Mes() * 100 + afternoon.Horas(), 50114);
}

TEST(TpvFecha, ReadingDayMonthYearDigits) {
    TpvFecha f;
    // Digits are read as day, month, year. 29022015 names a day that 2015 doesn't have, so the
    // value becomes null, just as with text that isn't digits.
    f.SetAsDdMmAaaa(QStringLiteral("29022016"));
    EXPECT_EQ(f.AsDate(), d(29, 2, 2016));
    f.SetAsDdMmAaaa(QStringLiteral("29022015"));
    EXPECT_TRUE(f.isNull()) << "an impossible date is no date";
    f.SetAsDdMmAaaa(QStringLiteral("ab"));
    EXPECT_TRUE(f.isNull());
}

TEST(TpvFecha, MonthNames) {
    const TpvFecha january(d(15, 1, 2016));
    // NomMes takes an offset in months from the stored month and wraps across years: from January,
    // -1 is diciembre and 13 is febrero. NomMesAno adds the year, so the month before January 2016
    // is diciembre de 2015.
    EXPECT_EQ(january.NomMes(0), QStringLiteral("enero"));
    EXPECT_EQ(january.NomMes(-1), QStringLiteral("diciembre"));
    EXPECT_EQ(january.NomMes(13), QStringLiteral("febrero"));
    EXPECT_EQ(january.NomMesAno(-1), QStringLiteral("diciembre de 2015"));
    EXPECT_EQ(TpvFecha(d(10, 2, 2016)).NomMesAno(1), QStringLiteral("marzo de 2016"));
    EXPECT_EQ(TpvFecha(d(10, 12, 2016)).NomMesAno(1), QStringLiteral("enero de 2017"));
}

TEST(TpvFecha, TimeDelta) {
    const struct {
        QTime time;
        const char* text;
    } cases[] = {{QTime(1, 5, 0), "1 h 5 m"},
                 {QTime(0, 0, 0), ""},
                 {QTime(0, 0, 9), "9 s"},
                 {QTime(2, 0, 3), "2 h 3 s"}};
    for (const auto& c : cases)
        EXPECT_EQ(TpvFecha(QDateTime(d(1, 1, 2016), c.time)).TiempoDelta(), QString::fromUtf8(c.text));
}

} // namespace
