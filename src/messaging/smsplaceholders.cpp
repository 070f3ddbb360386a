/*
 * Gives a weekday number its written name and replaces the four bracketed placeholders of an SMS
 * text with one appointment's values.
 */
#include "messaging/smsplaceholders.h"

#include <array>

namespace pv {

QString smsWeekdayName(int dayOfWeek) {
    static const std::array<const char*, 7> names = {"lunes",   "martes", "miercoles", "jueves",
                                                     "viernes", "sabado", "domingo"};
    // QDate::dayOfWeek gives 1 for Monday; an invalid date gives 0, so the weekday placeholder
    // becomes empty.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(names[dayOfWeek - 1]) : QString();
}

QString fillSmsPlaceholders(const QString& text, const SmsPlaceholderValues& values) {
    QString out = text;
    out.replace(QStringLiteral("[Medico]"), values.medico, Qt::CaseInsensitive);
    // "d/M/yy" writes the 1st of February 2003 as "1/2/03", without leading zeros.
    out.replace(QStringLiteral("[Fecha]"), values.fecha.toString(QStringLiteral("d/M/yy")),
                Qt::CaseInsensitive);
    out.replace(QStringLiteral("[DiaDeLaSemana]"), smsWeekdayName(values.fecha.dayOfWeek()),
                Qt::CaseInsensitive);
    out.replace(QStringLiteral("[Hora]"), values.hora, Qt::CaseInsensitive);
    return out;
}

} // namespace pv
