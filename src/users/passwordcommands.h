#pragma once

#include "users/usersdata.h"

namespace pv {

class Tdm;
class TpvEncrypt;

// "Cambio contraseña administrador": the administrator's password in CONFIG.PWDADM (the settings
// row is created when missing); committed at once.
bool changeAdministratorPassword(Tdm& dm, const PasswordWindow& window);

// "Cambiar mi contraseña": the signed-in user's own row, through the user editor's password
// command; the change is posted in the main transaction and committed with its next commit.
bool changeOwnPassword(Tdm& dm, const TpvEncrypt& scrambler, const PasswordWindow& window);

} // namespace pv
