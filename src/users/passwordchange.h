#pragma once

#include "users/passwordpolicy.h"
#include "users/usersdata.h"

#include <QString>

namespace pv {

class TpvEncrypt;

// What "Guardar" of the password window decides from what was typed. The hashes it needs (the
// current password, the earlier ones that may not be reused, the new password's stored form)
// take a good part of a second each, so they are all worked out at once, each on a thread of its
// own; the screen calls this off its own thread.
struct PasswordChange {
    enum class Problem { None, WrongCurrent, Mismatch, Policy };
    Problem problem = Problem::None;
    QString failures; // the policy's lines, for Problem::Policy
    QString stored;   // the new password as it is kept, when there is no problem
};

struct TypedPasswords {
    bool asksCurrent = false;
    QString current;
    QString fresh;
    QString repeat;
};

PasswordChange judgePasswordChange(const PasswordRequest& request, const TypedPasswords& typed,
                                   const PasswordPolicy& policy, const TpvEncrypt& scrambler);

} // namespace pv
