/*
 * Signs in as the built-in administrator (user id -1) without asking anything, and always returns
 * true.
 */
#include "app/temporarysignin.h"

#include "config/runstate.h"
#include "log/logactions.h"
#include "log/tpvlog.h"

namespace pv {

bool temporarySignInAsAdministrator() {
    RunState& run = runState();
    run.CurrentUserId = -1;
    run.CurrentUserName = QStringLiteral("Administrador");
    run.CurrentUserColegiado.clear();
    run.CurrentUserIsDoctor = false;
    run.CurrentUserSinAgenda = false;
    // Without an open log, the login goes unrecorded.
    if (TpvLog::exists())
        TpvLog::instance().post(run.CurrentUserId, LogLogin);
    return true;
}

} // namespace pv
