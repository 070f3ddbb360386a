// The small rules of users: the password policy, the visit-tab permissions and the security
// periods.

#include "platform/crypto/tpvencrypt.h"
#include "users/passwordpolicy.h"
#include "users/securityperiod.h"
#include "users/storedpassword.h"
#include "users/visittabpermissions.h"

using namespace pv;

namespace {

// One scrambler is shared by every check, because the policy needs it to compare candidates with
// scrambled history entries.
const TpvEncrypt kScrambler;

struct PolicyCase {
    const char* candidate;
    QString failures;
};

// Each failing rule adds its own line, always in the order length, letters, digits, symbols, and a
// compliant candidate yields an empty string.
TEST(PasswordPolicy, CandidatesAndTheirMessages) {
    PasswordPolicy policy;
    policy.minLength = 6;
    policy.letters = true;
    policy.digits = true;
    policy.symbols = true;
    const QString tooShort = QStringLiteral("La contraseña debe tener por lo menos 6 carácteres.\n");
    const QString letters = QStringLiteral("La contraseña debe contener letras.\n");
    const QString digits = QStringLiteral("La contraseña debe contener números.\n");
    const QString symbols =
        QStringLiteral("La contraseña debe contener algún carácter que no sea ni letras ni numeros.\n");
    // The empty candidate has no characters, so it fails all four rules. "ab1!" has a letter, a
    // digit and a symbol, so it fails only the length rule.
    const std::vector<PolicyCase> cases = {
        {"abc1!x", {}},
        {"", tooShort + letters + digits + symbols},
        {"abcdef", digits + symbols},
        {"123456", letters + symbols},
        {"ab1!", tooShort},
        {"ñ1!ñ1!", letters}, // a small ñ is not a letter for the policy
        {"Ñ1!Ñ1!", {}},
        {"AB12CD", symbols},
        {"é1!é1!", letters}, // neither are accented letters: they count as other characters
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.candidate);
        // Candidates are decoded from UTF-8 because some of them hold ñ and é. The history is
        // empty, so only the composition rules apply.
        EXPECT_EQ(policy.failures(QString::fromUtf8(c.candidate), {}, kScrambler), c.failures);
    }
}

TEST(PasswordPolicy, NoRepeatLooksAtEarlierPasswordsOnlyWhenAllElseComplies) {
    PasswordPolicy policy;
    policy.noRepeat = true;
    const QString used = QStringLiteral("Contraseña no válida por haberla usado anteriormente.\n");
    // The history mixes three forms: the current stored form from storedpassword::make, an older
    // scrambled form of a password padded to 15 characters, and three empty slots.
    const std::vector<QString> history = {storedpassword::make(QStringLiteral("actual")),
                                          kScrambler.Encripta(QStringLiteral("vieja").leftJustified(15)),
                                          QString(), QString(), QString()};
    EXPECT_EQ(policy.failures(QStringLiteral("actual"), history, kScrambler), used);
    EXPECT_EQ(policy.failures(QStringLiteral("vieja"), history, kScrambler), used) << "a scrambled one too";
    EXPECT_EQ(policy.failures(QStringLiteral("nueva"), history, kScrambler), QString());
    // With no minimum length set, an empty candidate passes every other rule and then matches one
    // of the empty slots.
    EXPECT_EQ(policy.failures(QString(), history, kScrambler), used)
        << "the empty entries of a short history equal an empty password";
    // Once the length rule fails, the history is not consulted, so "actual" now gets only the
    // length line.
    policy.minLength = 8;
    EXPECT_EQ(policy.failures(QStringLiteral("actual"), history, kScrambler),
              QStringLiteral("La contraseña debe tener por lo menos 8 carácteres.\n"));
}

struct PermisosCase {
    const char* stored;
    const char* shown;
};

TEST(VisitTabPermissions, ReadingAnyStoredValue) {
    // A read-and-write round trip always gives nine flags: missing positions become N, extra ones
    // are dropped, and only a capital S grants. For example, "SSSNSSSS  " trims to eight flags,
    // the third (S) is copied into a new fourth place, and the result is SSSSNSSSS.
    const std::vector<PermisosCase> cases = {
        {"SSSSSSSSS", "SSSSSSSSS"},
        {"SSNSSSSS", "SSNNSSSSS"},   // the older form: the coded-diagnoses tab
                                     // copies "Informe"
        {"SSSNSSSS  ", "SSSSNSSSS"}, // CHAR padding is trimmed before the length is looked at
        {"", "NNNNNNNNN"},
        {"SN", "SNNNNNNNN"},
        {"SSSSSSSSSNNNNN", "SSSSSSSSS"},
        {"ssssssssS", "NNNNNNNNS"},
    };
    for (const PermisosCase& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(writePermisos(readPermisos(QString::fromLatin1(c.stored))), QString::fromLatin1(c.shown));
    }
    // Index 3 is the fourth tab, the place the eight-flag form gains.
    EXPECT_EQ(visitTabNames()[3], QStringLiteral("Diagnósticos codificados"));
}

TEST(SecurityPeriod, DaysAfterWhichDataIsLocked) {
    // A fixed today keeps the ages deterministic, since each case dates its data age days before
    // it.
    const QDate today(2026, 12, 13);
    struct Case {
        int days;
        int age;
        bool administrator;
        bool locked;
    };
    // Data locks once age reaches days: 30 days locks at age 30 but not at 29. Administrators are
    // never locked, and zero or negative days turn the period off even at 5000 days.
    const std::vector<Case> cases = {
        {30, 30, false, true}, {30, 29, false, false}, {30, 30, true, false},  {0, 5000, false, false},
        {1, 1, false, true},   {1, 0, false, false},   {-3, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days, " << c.age << " old");
        EXPECT_EQ(lockedBySecurityPeriod(c.days, today.addDays(-c.age), today, c.administrator), c.locked);
    }
    // QDate() is an invalid date.
    EXPECT_TRUE(lockedBySecurityPeriod(30, QDate(), today, false)) << "an unknown date counts as old";
}

} // namespace
