#pragma once

#include "agenda/agendasetup.h"
#include "agenda/daylist.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

namespace pv {

// The book's month: consultation days yellow, holidays without consultation red, the selected day
// sky blue, the exception's square (green with consultation, orange without), and the day's
// appointments when they are to be shown.
CalendarMonth bookMonthView(const TagCalendario& month, const QDate& selected, const QDate& today,
                            bool showCounts);

// The first free line of a day list from a line on (the separator is no slot).
std::optional<int> firstFreeLine(const DayList& day, int from);

// The durations the advanced search offers: one to four slots of every period of the fixed
// schedule and of the coming exceptions, each once, as "  30 min", sorted as text; 5 to 30 minutes
// when the agenda has none.
QStringList durationChoices(const FixedSchedule& schedule, const ExceptionsByDate& exceptions);
// The minutes of a duration as listed.
int durationMinutes(const QString& choice);

// What the advanced search looks for.
struct SearchCriteria {
    enum class Horario { Cualquiera, AntesDe, APartirDe };
    QDate from;
    std::array<bool, 7> days{true, true, true, true, true, true, true}; // Monday first
    Horario horario = Horario::Cualquiera;
    QTime hora{0, 0};
    int duracion = 30;
};

// Whether a day may hold such an appointment: it consults, its weekday is ticked and one of its
// periods can (its slots add up to the duration and it lies on the right side of the hour).
bool dayQualifies(const TDatosDia& day, const SearchCriteria& criteria);
// The first line of a day list, from a line on, where the duration fits: free lines of one
// period adding up to exactly the duration (out-of-schedule appointments in between take no time)
// on the right side of the hour.
std::optional<int> findRoomInDay(const DayList& day, int from, const SearchCriteria& criteria);

} // namespace pv
