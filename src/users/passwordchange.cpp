/*
 * Decides a password change: the current-password check and the new stored form run on two threads
 * while the policy check runs on the caller's, and then the first problem found, in a fixed order,
 * is reported.
 */
#include "users/passwordchange.h"

#include "users/storedpassword.h"

#include <future>

namespace pv {

PasswordChange judgePasswordChange(const PasswordRequest& request, const TypedPasswords& typed,
                                   const PasswordPolicy& policy, const TpvEncrypt& scrambler) {
    // The tasks capture by reference; the get() calls, or the futures' destructors on an
    // exception, wait for them before the arguments go out of scope.
    auto currentIsRight = std::async(std::launch::async, [&] {
        if (!typed.asksCurrent)
            return true;
        return request.encrypt ? storedpassword::matchesExactly(request.pwdold, typed.current, scrambler)
                               : typed.current == request.pwdold.trimmed();
    });
    // The new password's stored form is made meanwhile; it is thrown away when a check fails.
    auto stored = std::async(std::launch::async, [&] {
        return request.encrypt ? storedpassword::make(typed.fresh) : typed.fresh;
    });
    // May hash the earlier passwords when the no-repeat rule is on.
    const QString failures = policy.failures(typed.fresh, request.earlier, scrambler);

    PasswordChange change;
    const bool rightCurrent = currentIsRight.get();
    QString made = stored.get();
    // A wrong current password is reported before a mismatch, and a mismatch before policy
    // failures; the stored form is kept only when all pass.
    if (!rightCurrent)
        change.problem = PasswordChange::Problem::WrongCurrent;
    else if (typed.fresh != typed.repeat)
        change.problem = PasswordChange::Problem::Mismatch;
    else if (!failures.isEmpty()) {
        change.problem = PasswordChange::Problem::Policy;
        change.failures = failures;
    } else
        change.stored = std::move(made);
    return change;
}

} // namespace pv
