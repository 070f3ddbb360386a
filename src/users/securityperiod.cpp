/*
 * Decides whether a dated record is past the practice's security period.
 */
#include "users/securityperiod.h"

#include "config/runstate.h"
#include "platform/runtime/clock.h"

namespace pv {

bool lockedBySecurityPeriod(int days, const QDate& dated, const QDate& today, bool administrator) {
    if (days <= 0 || administrator)
        return false;
    // With days 30, a date 30 days before today is locked and one 29 days before is not.
    return !dated.isValid() || dated.daysTo(today) >= days; // an unknown date counts as old
}

bool lockedBySecurityPeriod(int days, const QDate& dated) {
    return lockedBySecurityPeriod(days, dated, clock().today(), runState().isAdministrator());
}

} // namespace pv
