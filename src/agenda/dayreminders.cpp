/*
 * Builds SMS reminders from a day list. hasRecipient is the shared test: a patient text that is
 * not a continuation, plus a non-blank mobile number. dayHasSmsRecipient only asks whether any
 * line passes that test.
 */
#include "agenda/dayreminders.h"

#include "messaging/smsplaceholders.h"

#include <algorithm>

namespace pv {

namespace {

bool hasRecipient(const DayLine& line) {
    return !line.texto.isEmpty() && line.texto != kContinuationText && !line.movil.trimmed().isEmpty();
}

} // namespace

bool dayHasSmsRecipient(const DayList& day) {
    return std::any_of(day.lines.begin(), day.lines.end(), hasRecipient);
}

SmsBulkList dayReminders(const DayList& day, const QString& text, const QString& medico, const QDate& date) {
    SmsBulkList out;
    for (const DayLine& line : day.lines) {
        // These further filters can make dayReminders return an empty list even when
        // dayHasSmsRecipient is true.
        if (!hasRecipient(line) || line.historia == -1 || line.id <= 0)
            continue;
        SmsBulkRow r;
        r.NOMBRE = line.texto;
        r.MOVIL = line.movil;
        r.TEXTO = fillSmsPlaceholders(text, {medico, date, line.hora});
        r.HISTORIA = line.historia;
        r.IDVISITA = line.id;
        out.push_back(r);
    }
    return out;
}

} // namespace pv
