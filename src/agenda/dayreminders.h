#pragma once

#include "agenda/daylist.h"
#include "messaging/smsbulkrow.h"

#include <QDate>

namespace pv {

// Whether some line of the day could get a reminder: a text that is not a continuation, and a
// mobile number.
bool dayHasSmsRecipient(const DayList& day);

// The reminders of a day, one for every appointment with a patient and a mobile number (blocking
// texts and continuation lines are left out; appointments already reminded are not): the text
// with its placeholders filled for the appointment, in the order of the list.
SmsBulkList dayReminders(const DayList& day, const QString& text, const QString& medico, const QDate& date);

} // namespace pv
