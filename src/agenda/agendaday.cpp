/*
 * Provides the building blocks of an agenda's calendar: consultation periods and their slot times,
 * one day cell's state, and the 6 x 7 month grid. CalculaPosicion maps a day number to its cell,
 * and dia and emptyMonth both go through it, so every read or write of a day in a TagCalendario
 * depends on that one formula.
 */
#include "agenda/agendaday.h"

#include <QDate>
#include <cmath>

namespace pv {

bool Period::atMidnight() const {
    return start.hour() == 0 && start.minute() == 0 && end.hour() == 0 && end.minute() == 0;
}

bool Period::present() const {
    // Both conditions are needed: a zero or negative slot length would keep slotTimes from ever
    // advancing.
    return !atMidnight() && length > 0;
}

const QStringList& slotLengthChoices() {
    // Built once and shared by every caller.
    static const QStringList choices = {QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("15"),
                                        QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"),
                                        QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("60"),
                                        QStringLiteral("90")};
    return choices;
}

namespace {

// A time as the fraction of a day, rounded to five decimals, as the slots are compared.
double roundedDayFraction(double fraction) {
    // The rounding keeps floating-point error from the repeated additions in slotTimes from adding
    // or dropping a last slot at the period's end.
    return std::round(fraction * 100000.0) / 100000.0;
}

} // namespace

std::vector<QTime> slotTimes(const Period& period) {
    std::vector<QTime> slots;
    if (!period.present())
        return slots;
    const double end = roundedDayFraction(QTime(0, 0).secsTo(period.end) / 86400.0);
    const double step = period.length / 1440.0;
    // Traced for 09:00-10:00 by 20: end is 0.41667 and the step 0.013889; t runs 0.375, 0.38889,
    // 0.40278, then reaches 0.41667, which is not below the end, so the loop stops after three
    // slots.
    for (double t = QTime(0, 0).secsTo(period.start) / 86400.0; roundedDayFraction(t) < end; t += step) {
        // The fraction goes back to whole minutes, rounded to the nearest one.
        const int minutes = static_cast<int>(std::lround(t * 1440.0));
        slots.push_back(QTime(0, 0).addSecs(minutes * 60));
    }
    return slots;
}

QString slotLabel(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}

void TDatosDia::setMorning(const Period& p) {
    Mini = p.start;
    Mfin = p.end;
    Mint = p.length;
}

void TDatosDia::setAfternoon(const Period& p) {
    Tini = p.start;
    Tfin = p.end;
    Tint = p.length;
}

GridPlace CalculaPosicion(int day, int firstWeekday) {
    // With the 1st on a Wednesday (3), day 1 gives 2, so week 1 column 3; day 6 gives 7, so week 2
    // column 1 (Monday).
    return {(day + firstWeekday - 2) / 7 + 1, (day + firstWeekday - 2) % 7 + 1};
}

int TagCalendario::firstWeekday() const {
    return QDate(Ano, Mes, 1).dayOfWeek();
}

int TagCalendario::days() const {
    return QDate(Ano, Mes, 1).daysInMonth();
}

TDatosDia& TagCalendario::dia(int day) {
    const GridPlace p = CalculaPosicion(day, firstWeekday());
    return Casilla[static_cast<std::size_t>(p.week - 1)][static_cast<std::size_t>(p.column - 1)];
}

const TDatosDia& TagCalendario::dia(int day) const {
    const GridPlace p = CalculaPosicion(day, firstWeekday());
    return Casilla[static_cast<std::size_t>(p.week - 1)][static_cast<std::size_t>(p.column - 1)];
}

TagCalendario emptyMonth(int year, int month) {
    TagCalendario m;
    m.Ano = year;
    m.Mes = month;
    // Cells before the 1st and after the last day keep day 0 and mark the grid's empty places.
    for (int day = 1; day <= m.days(); ++day) {
        TDatosDia& cell = m.dia(day);
        cell.DiaDelMes = day;
        cell.DiaDeLaSemana = QDate(year, month, day).dayOfWeek();
    }
    return m;
}

QString appointmentDisplayName(const QString& nombre, const QString& app1, const QString& app2) {
    // Each surname is trimmed before joining, and the outer trim drops the space when one is
    // empty; "García" and "" with "Ana" give "García, Ana", and no surnames give just the first
    // name.
    const QString surnames = (app1.trimmed() + u' ' + app2.trimmed()).trimmed();
    return surnames.isEmpty() ? nombre.trimmed() : surnames + QStringLiteral(", ") + nombre.trimmed();
}

} // namespace pv
