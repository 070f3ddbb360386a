/*
 * Implements TpvFecha's text forms, its parsing of day-month-year digit strings, and its month and
 * year arithmetic. Text forms are built from zero-padded parts through two and four. SumaMeses and
 * SumaAnos replace the held value with the start of the new day and return it.
 */
#include "common/tpvfecha.h"

#include <QStringList>

namespace pv {

namespace {

QString two(int n) {
    // Zero-pads to two digits: 7 gives "07"; four pads 16 to "0016".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
QString four(int n) {
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Text that is missing or not a number gives 0. A day, month or year of 0 makes the QDate built
// from it invalid.
int digitsAt(const QString& text, int from, int count) {
    bool ok = false;
    const int n = text.mid(from, count).toInt(&ok);
    return ok ? n : 0;
}

QDate addMonthsKeepingMonthEnd(const QDate& d, int months) {
    // Remembers whether the date is on the last day of its month, so 30 April plus one month gives
    // 31 May.
    const bool lastDay = d.day() == d.daysInMonth();
    int month = d.month() + months;
    int year = d.year();
    // Brings the month back into 1-12 and carries into the year: November plus 3 gives 14, which
    // becomes February of the next year.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month <= 0) {
        month += 12;
        --year;
    }
    const int days = QDate(year, month, 1).daysInMonth();
    // A day missing from the new month is cut to its last day: 31 January plus one month gives 28
    // or 29 February.
    return QDate(year, month, lastDay ? days : std::min(d.day(), days));
}

} // namespace

const QStringList& TpvFecha::arMeses() {
    static const QStringList names = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                      "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    return names;
}

void TpvFecha::SetAsDdMmAaaa(const QString& digits) {
    // "25032016" reads day 25, month 3, year 2016; an impossible date such as "31022016" leaves
    // the value null.
    const QDate d(digitsAt(digits, 4, 4), digitsAt(digits, 2, 2), digitsAt(digits, 0, 2));
    value_ = d.isValid() ? d.startOfDay() : QDateTime();
}

QString TpvFecha::AsDdMmAaaa() const {
    return two(Dia()) + two(Mes()) + four(Ano());
}

QString TpvFecha::AsAaaaMmDd() const {
    return four(Ano()) + two(Mes()) + two(Dia());
}

QString TpvFecha::Asdd_mm_aaaa() const {
    return two(Dia()) + u'/' + two(Mes()) + u'/' + four(Ano());
}

QString TpvFecha::yyyymmddhhmmss() const {
    return four(Ano()) + u'/' + two(Mes()) + u'/' + two(Dia()) + u' ' + two(Horas()) + u':' + two(Minutos()) +
           u':' + two(Segundos());
}

QString TpvFecha::FechaUSADate() const {
    return two(Mes()) + u'/' + two(Dia()) + u'/' + four(Ano());
}

QString TpvFecha::FechaUSA() const {
    if (Horas() == 0 && Minutos() == 0 && Segundos() == 0)
        return FechaUSADate();
    return FechaUSADate() + u' ' + two(Horas()) + u':' + two(Minutos()) + u':' + two(Segundos());
}

QDateTime TpvFecha::InicioDia() const {
    return value_.date().startOfDay();
}

QDateTime TpvFecha::FinDia() const {
    return QDateTime(value_.date(), QTime(23, 59, 59, 999));
}

QDateTime TpvFecha::SumaMeses(int months) {
    value_ = addMonthsKeepingMonthEnd(value_.date(), months).startOfDay();
    return value_;
}

QDateTime TpvFecha::SumaAnos(int years) {
    const QDate d = value_.date();
    const int year = d.year() + years;
    // The day is capped at the target month's length, so 29 February 2016 plus one year gives 28
    // February 2017.
    const int days = QDate(year, d.month(), 1).daysInMonth();
    value_ = QDate(year, d.month(), std::min(d.day(), days)).startOfDay();
    return value_;
}

QString TpvFecha::NomMes(int k) const {
    // The second modulo keeps negative offsets in range: with March (3) and k = -5, (2 - 5) % 12
    // is -3, and adding 12 gives 9, "octubre".
    const int index = ((Mes() - 1 + k) % 12 + 12) % 12;
    return arMeses().at(index);
}

QString TpvFecha::NomMesAno(int k) const {
    const QDate first(Ano(), Mes(), 1);
    // Counting from the first of the month avoids day overflow; only the resulting month and year
    // are used.
    const QDate month = first.addMonths(k);
    return arMeses().at(month.month() - 1) + QStringLiteral(" de ") + QString::number(month.year());
}

QString TpvFecha::TiempoDelta() const {
    QString text;
    if (Horas() != 0)
        text += QString::number(Horas()) + QStringLiteral(" h ");
    if (Minutos() != 0)
        text += QString::number(Minutos()) + QStringLiteral(" m ");
    if (Segundos() != 0)
        text += QString::number(Segundos()) + QStringLiteral(" s");
    // trimmed drops the trailing space left by " h " or " m ": 1:05:00 builds "1 h 5 m " and
    // returns "1 h 5 m".
    return text.trimmed();
}

} // namespace pv
