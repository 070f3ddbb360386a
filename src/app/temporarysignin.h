#pragma once

namespace pv {

// TEMPORARY: stands in for the sign-in window until users and passwords exist. It admits the
// built-in administrator without asking anything and sets the run's user state accordingly.
// Replaced by the real sign-in window (TfLogin).
bool temporarySignInAsAdministrator();

} // namespace pv
