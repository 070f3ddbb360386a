#include "app/temporarysignin.h"

#include "config/runstate.h"

namespace pv {

bool temporarySignInAsAdministrator() {
    RunState& run = runState();
    run.CurrentUserId = -1;
    run.CurrentUserName = QStringLiteral("Administrador");
    run.CurrentUserColegiado.clear();
    run.CurrentUserIsDoctor = false;
    run.CurrentUserSinAgenda = false;
    return true;
}

} // namespace pv
