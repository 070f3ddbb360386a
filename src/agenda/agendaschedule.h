#pragma once

#include "agenda/agendaday.h"

#include <QDate>
#include <QSet>
#include <array>
#include <map>
#include <optional>

namespace pv {

// One weekday of an agenda's fixed schedule ("Horario fijo").
struct WeekdaySchedule {
    bool consults = false; // DIAn = 1
    Period morning;
    Period afternoon;
    bool operator==(const WeekdaySchedule&) const = default;
};

// An agenda's fixed schedule: its seven weekdays, Monday first.
struct FixedSchedule {
    std::array<WeekdaySchedule, 7> days{};

    const WeekdaySchedule& weekday(int dayOfWeek) const {
        return days.at(static_cast<std::size_t>(dayOfWeek - 1));
    }
    WeekdaySchedule& weekday(int dayOfWeek) { return days.at(static_cast<std::size_t>(dayOfWeek - 1)); }
    // At least one weekday with consultation.
    bool any() const;
    bool operator==(const FixedSchedule&) const = default;
};

// A date-specific row of an agenda (HORARIOSA with AGENDA = the agenda): the owner consults that
// date with its own periods ("S"), or does not consult ("N").
struct ScheduleException {
    int id = 0;
    QDate fecha;
    bool viene = false;
    Period morning;
    Period afternoon;
};
// The exceptions of an agenda by date (the first row of a date, when a date has two).
using ExceptionsByDate = std::map<QDate, ScheduleException>;
// The holidays, common to every agenda (HORARIOSA with AGENDA = 0).
using Holidays = QSet<QDate>;

// The effective schedule of a date (HorarioDelDia): the fixed schedule of its weekday unless a
// holiday falls on it, overridden by an exception of the agenda for the date, which holds over a
// holiday too.
TDatosDia HorarioDelDia(const FixedSchedule& schedule, const QDate& date, const Holidays& holidays,
                        const ExceptionsByDate& exceptions);

// The first consultation date on or after `from` (PrimeraConsulta); nullopt when there is none.
// The holidays and exceptions given must include every one from `from` on.
std::optional<QDate> PrimeraConsulta(const FixedSchedule& schedule, const QDate& from,
                                     const Holidays& holidays, const ExceptionsByDate& exceptions);

} // namespace pv
