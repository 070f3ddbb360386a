#pragma once

#include "agenda/daylist.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

namespace pv {

// The line that owns a line: a continuation ("* * * * *") belongs to the nearest line above it
// that is neither a continuation nor an out-of-schedule appointment. nullopt when there is none.
std::optional<int> appointmentOwnerLine(const DayList& day, int line);

// The minutes free from a line: its own and those of the following free or continuation lines of
// its period (out-of-schedule appointments passed over), up to the next booked line. An
// out-of-schedule appointment has 1.
int freeMinutes(const DayList& day, int line);

// The durations the form offers: one to four slots while they fit in the free minutes, and the
// appointment's own when it is not among them.
std::vector<int> durationsFor(int intervalo, int freeMinutes, int tiempo);

// What pasting an appointment of `tiempo` minutes onto a line means (CalcTiempoPegar): the
// duration it gets, or a question first.
struct PasteDuration {
    enum class Kind {
        Exact,     // `minutes`
        AskLonger, // shorter than the slot: "¿ … cambiar la duración … a `minutes` minutos ?"
        ChooseShorterOrLonger, // no exact fit: `shorter` or `longer`
        AskAvailable,          // not enough room: "¿ … a `minutes` minutos ?"
    };
    Kind kind = Kind::Exact;
    int minutes = 0;
    int shorter = 0;
    int longer = 0;
    bool operator==(const PasteDuration&) const = default;
};
// `cutId` is the appointment being pasted: its own lines count as free.
PasteDuration pasteDuration(const DayList& day, int line, int tiempo, int cutId);
// The questions' texts.
QString pasteLongerQuestion(int tiempo, int intervalo);
QString pasteChoiceText(int tiempo);
QString pasteShorterOption(int minutes);
QString pasteLongerOption(int minutes);
QString pasteAvailableQuestion(int tiempo, int available);

// The warning of a new appointment too soon after the patient's last visit with this practitioner
// for an insurer that asks for it (AGDIAS days); nullopt when there is nothing to warn about.
std::optional<QString> secondVisitWarning(const QDate& lastVisit, const QDate& appointment, int agdias);

// The words of an appointment search, upper case.
QStringList searchWords(const QString& text);

// The hint of the paste mark for a cut appointment.
QString cutHint(const QString& texto, const QDate& day, const QString& hora, int tiempo);

} // namespace pv
