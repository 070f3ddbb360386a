/*
 * Two menu commands for changing a password: the administrator's in settings row 1, and the
 * signed-in user's through UsersData.
 */
#include "users/passwordcommands.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/runtime/uiservice.h"

namespace pv {

bool changeAdministratorPassword(Tdm& dm, const PasswordWindow& window) {
    PasswordRequest request;
    request.caption = QStringLiteral("Administrador");
    const QVariant current =
        fb::queryValue(dm.reading(), QStringLiteral("select pwdadm from config where id=1"));
    request.pwdold = fb::value::toString(current);
    // Five blank earlier passwords, since no history of the administrator's is read.
    request.earlier.assign(5, QString());
    const std::optional<QString> stored = window(request);
    // No value means the window produced no new password; nothing is written.
    if (!stored)
        return false;
    fb::UnitOfWork unit(dm.mainDatabase());
    // The update affects zero rows when settings row 1 is missing; the insert then creates it.
    if (fb::execute(unit.main(), QStringLiteral("update config set pwdadm=? where id=1"), {*stored}) == 0)
        fb::execute(unit.main(), QStringLiteral("insert into config (id, pwdadm) values (1, ?)"), {*stored});
    unit.commit();
    ui().info(QStringLiteral("Su contraseña se ha cambiado correctamente."));
    return true;
}

bool changeOwnPassword(Tdm& dm, const TpvEncrypt& scrambler, const PasswordWindow& window) {
    UsersData users(dm, scrambler);
    users.openOne(runState().CurrentUserId);
    return users.CambiarContrasena(window);
}

} // namespace pv
