#pragma once

#include <QDate>
#include <QString>

namespace pv {

// What an SMS text's placeholders stand for, for one appointment of the book's shown day.
struct SmsPlaceholderValues {
    QString medico; // the agenda's name as the book shows it
    QDate fecha;    // the shown day
    QString hora;   // the appointment's time as the day list shows it (HH:MM)
};

// The weekday's name as a message writes it, in lower case and without accents (1 = Monday).
QString smsWeekdayName(int dayOfWeek);

// The text with "[Medico]", "[Fecha]" (d/m/yy), "[DiaDeLaSemana]" and "[Hora]" replaced wherever
// they occur, whatever their letter case.
QString fillSmsPlaceholders(const QString& text, const SmsPlaceholderValues& values);

} // namespace pv
