// "Guardar" of the password window with the practice's no-repeat rule and a full history: the
// current password, the five earlier ones and the new one's stored form are each a hash at the
// program's work factor (600,000 rounds). The target is under a second on two cores.

#include "platform/crypto/tpvencrypt.h"
#include "users/passwordchange.h"
#include "users/storedpassword.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PasswordSaveWithFullHistory(benchmark::State& state) {
    qunsetenv("PV_PASSWORD_ITERATIONS");
    const pv::TpvEncrypt scrambler;
    pv::PasswordRequest request;
    request.pwdold = pv::storedpassword::make(QStringLiteral("Actual#2026"));
    for (int i = 1; i <= 5; ++i)
        request.earlier.push_back(pv::storedpassword::make(QStringLiteral("Antigua#%1").arg(i)));
    pv::PasswordPolicy policy;
    policy.minLength = 8;
    policy.letters = policy.digits = policy.symbols = policy.noRepeat = true;
    const pv::TypedPasswords typed{true, QStringLiteral("Actual#2026"), QStringLiteral("Nueva#2027"),
                                   QStringLiteral("Nueva#2027")};
    for (auto _ : state) {
        const pv::PasswordChange change = pv::judgePasswordChange(request, typed, policy, scrambler);
        if (change.problem != pv::PasswordChange::Problem::None)
            state.SkipWithError("the new password was refused");
        benchmark::DoNotOptimize(change.stored);
    }
}
BENCHMARK(BM_PasswordSaveWithFullHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
