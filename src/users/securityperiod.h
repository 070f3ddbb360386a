#pragma once

#include <QDate>

namespace pv {

// The practice's security periods: after `days` whole days (0 = never) old clinical data can no
// longer be deleted or changed by anyone but the administrator. `dated` is the object's date
// (its time of day is ignored; an unknown date counts as old); `today` comes from the program's clock.
bool lockedBySecurityPeriod(int days, const QDate& dated, const QDate& today, bool administrator);
// The same for the signed-in user, today.
bool lockedBySecurityPeriod(int days, const QDate& dated);

} // namespace pv
