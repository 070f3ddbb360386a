#include "users/passwordcommands.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/runtime/uiservice.h"

namespace pv {

bool changeAdministratorPassword(Tdm& dm, const PasswordWindow& window) {
    PasswordRequest request;
    request.caption = QStringLiteral("Administrador");
    if (dm.ExecSql(QStringLiteral("select pwdadm from config where id=1")))
        request.pwdold = dm.IbSql1().asString("PWDADM");
    else
        dm.ExecSql(QStringLiteral("insert into config (id) values (1)"));
    request.earlier.assign(5, QString());
    const std::optional<QString> stored = window(request);
    if (!stored)
        return false;
    dm.ExecSql(QStringLiteral("update config set pwdadm=? where id=1"), {*stored});
    dm.Ibt().commitRetaining();
    ui().info(QStringLiteral("Su contraseña se ha cambiado correctamente."));
    return true;
}

bool changeOwnPassword(Tdm& dm, const TpvEncrypt& scrambler, const PasswordWindow& window) {
    UsersData users(dm, scrambler);
    users.openOne(runState().CurrentUserId);
    return users.CambiarContrasena(window);
}

} // namespace pv
