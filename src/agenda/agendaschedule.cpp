/*
 * Computes schedules from an agenda's fixed weekly schedule, the common holidays and the agenda's
 * date exceptions. HorarioDelDia builds the TDatosDia for one date. PrimeraConsulta walks forward
 * from a date to the first one on which the owner consults. Both apply the same precedence: an
 * exception for the date beats a holiday, and a holiday beats the weekday's fixed schedule.
 */
#include "agenda/agendaschedule.h"

#include <algorithm>

namespace pv {

bool FixedSchedule::any() const {
    return std::any_of(days.begin(), days.end(), [](const WeekdaySchedule& d) { return d.consults; });
}

TDatosDia HorarioDelDia(const FixedSchedule& schedule, const QDate& date, const Holidays& holidays,
                        const ExceptionsByDate& exceptions) {
    TDatosDia day;
    day.DiaDelMes = date.day();
    day.DiaDeLaSemana = date.dayOfWeek();
    day.Festivo = holidays.contains(date);
    if (schedule.any()) {
        const WeekdaySchedule& weekday = schedule.weekday(day.DiaDeLaSemana);
        if (weekday.consults) {
            // A holiday on a consulting weekday keeps the weekday's periods in the day but marks
            // it as not working.
            day.Trabaja = !day.Festivo;
            day.setMorning(weekday.morning);
            day.setAfternoon(weekday.afternoon);
        }
    }
    const auto exception = exceptions.find(date);
    if (exception != exceptions.end()) {
        if (!exception->second.viene) {
            day.Trabaja = false;
            day.Aleatorio = 2; // the fixed times stay in the cell, unused
        } else {
            // An "S" exception makes the day a working day even on a holiday: it clears Festivo
            // and replaces both periods.
            day.Trabaja = true;
            day.Aleatorio = 1;
            day.Festivo = false;
            day.setMorning(exception->second.morning);
            day.setAfternoon(exception->second.afternoon);
        }
    }
    return day;
}

std::optional<QDate> PrimeraConsulta(const FixedSchedule& schedule, const QDate& from,
                                     const Holidays& holidays, const ExceptionsByDate& exceptions) {
    if (!schedule.any()) {
        // With no consulting weekday, only "S" exceptions can give a consultation. The map is
        // ordered by date, so the first "S" row from lower_bound on is the earliest.
        for (auto it = exceptions.lower_bound(from); it != exceptions.end(); ++it)
            if (it->second.viene)
                return it->first;
        return std::nullopt;
    }
    // A weekday of the fixed schedule comes back every week, and only the finitely many holidays
    // and "N" exceptions can take it: the walk ends.
    for (QDate date = from;; date = date.addDays(1)) {
        const auto exception = exceptions.find(date);
        if (exception != exceptions.end() && exception->second.viene)
            return date;
        // Any exception found here is an "N" one, because an "S" one has already returned. An "N"
        // exception or a holiday blocks the fixed weekday.
        const bool away = exception != exceptions.end() || holidays.contains(date);
        if (schedule.weekday(date.dayOfWeek()).consults && !away)
            return date;
    }
}

} // namespace pv
