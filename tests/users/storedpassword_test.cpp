// How sign-in passwords are kept and compared: hashes, the scrambled values of older
// installations, and the blank rules of users and of the administrator.

#include "platform/crypto/tpvencrypt.h"
#include "users/storedpassword.h"

#include <QSet>

using namespace pv;
namespace sp = pv::storedpassword;

namespace {

// One scrambler with the default key, shared by every test, so the legacy values built here are
// read back by the functions under test.
const TpvEncrypt kScrambler;

// Builds a value the way older installations stored it: the password padded with blanks to
// kMaxLength, then scrambled.
QString legacy(const QString& password) {
    return kScrambler.Encripta(password.leftJustified(sp::kMaxLength, u' '));
}

// Two hashes of the same text differ. The 1000 in the prefix is the lowered work factor the tests
// run with, as the next test shows. isLegacy is true for anything that is not such a hash,
// including an empty string.
TEST(StoredPassword, AHashIsSaltedAndNamesItsWorkFactor) {
    const QString a = sp::make(QStringLiteral("Secreto1"));
    const QString b = sp::make(QStringLiteral("Secreto1"));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_TRUE(a.startsWith(QStringLiteral("$pbkdf2-sha256$1000$"))) << a.toStdString();
    EXPECT_LE(a.size(), 128) << "fits the widened columns";
    EXPECT_FALSE(a.contains(QStringLiteral("Secreto1")));
    EXPECT_FALSE(sp::isLegacy(a));
    EXPECT_TRUE(sp::isLegacy(legacy(QStringLiteral("Secreto1"))));
    EXPECT_TRUE(sp::isLegacy(QString()));
}

// Without the variable the work factor is 600000. A value of 5 is raised to the floor of 1000.
// Putting the saved value back also gives 1000, the factor the other tests rely on.
TEST(StoredPassword, TheProgramsWorkFactorUnlessTheTestsLowerIt) {
    const QByteArray saved = qgetenv("PV_PASSWORD_ITERATIONS");
    qunsetenv("PV_PASSWORD_ITERATIONS");
    EXPECT_EQ(sp::iterations(), 600000);
    qputenv("PV_PASSWORD_ITERATIONS", "5");
    EXPECT_EQ(sp::iterations(), 1000) << "never below a floor";
    qputenv("PV_PASSWORD_ITERATIONS", saved);
    EXPECT_EQ(sp::iterations(), 1000);
}

// What was stored, what is typed, and whether it matches for a user (padded to 15) and for the
// administrator or an earlier password (exact, no trailing blanks).
struct MatchCase {
    const char* name;
    QString stored;
    QString typed;
    // padded is what matchesPadded, the users' rule, should give; exact is what matchesExactly
    // should give.
    bool padded;
    bool exact;
};

TEST(StoredPassword, MatchingRules) {
    const QString hashed = sp::make(QStringLiteral("clave"));
    const QString hashedWithBlank = sp::make(QStringLiteral("clave "));
    const QString blankHash = sp::make(QString());
    // A hash made from "clave " matches "clave" under both rules. The exact rule refuses a typed
    // trailing blank, and "clave" with 11 blanks (16 characters) fails even padded. An empty
    // column with nothing typed matches only exactly.
    const std::vector<MatchCase> cases = {
        {"hash, same text", hashed, QStringLiteral("clave"), true, true},
        {"hash, other text", hashed, QStringLiteral("Clave"), false, false},
        {"hash, trailing blank typed", hashed, QStringLiteral("clave "), true, false},
        {"hash set with a trailing blank", hashedWithBlank, QStringLiteral("clave"), true, true},
        {"hash, longer than 15", hashed, QStringLiteral("clave") + QString(11, u' '), false, false},
        {"hash of nothing, nothing typed", blankHash, QString(), true, true},
        {"hash of nothing, something typed", blankHash, QStringLiteral("x"), false, false},
        {"legacy, same text", legacy(QStringLiteral("clave")), QStringLiteral("clave"), true, true},
        {"legacy, trailing blank typed", legacy(QStringLiteral("clave")), QStringLiteral("clave "), true,
         false},
        {"legacy, CHAR column padding", legacy(QStringLiteral("clave")) + QString(20, u' '),
         QStringLiteral("clave"), true, true},
        {"legacy blanks, nothing typed", legacy(QString()), QString(), true, true},
        {"empty column, nothing typed", QString(), QString(), false, true},
        {"legacy, wrong text", legacy(QStringLiteral("clave")), QStringLiteral("llave"), false, false},
        {"ñ and € survive", sp::make(QStringLiteral("Ñandú€")), QStringLiteral("Ñandú€"), true, true},
    };
    // Each case is checked under both rules.
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sp::matchesPadded(c.stored, c.typed, kScrambler), c.padded);
        EXPECT_EQ(sp::matchesExactly(c.stored, c.typed, kScrambler), c.exact);
    }
}

// Blank covers an empty column, a legacy value of blanks, and a hash of empty text or of blanks
// only.
TEST(StoredPassword, BlankPasswords) {
    EXPECT_TRUE(sp::isBlank(QString(), kScrambler));
    EXPECT_TRUE(sp::isBlank(legacy(QString()), kScrambler));
    EXPECT_TRUE(sp::isBlank(sp::make(QString()), kScrambler));
    EXPECT_TRUE(sp::isBlank(sp::make(QStringLiteral("   ")), kScrambler));
    EXPECT_FALSE(sp::isBlank(sp::make(QStringLiteral("a")), kScrambler));
    EXPECT_FALSE(sp::isBlank(legacy(QStringLiteral("a")), kScrambler));
}

// upgraded turns a legacy value into a hash that matches the same password, and returns hashes and
// empty values unchanged.
TEST(StoredPassword, ALegacyValueBecomesAHashOfTheSamePassword) {
    const QString old = legacy(QStringLiteral("antigua"));
    const QString now = sp::upgraded(old, kScrambler);
    EXPECT_FALSE(sp::isLegacy(now));
    EXPECT_TRUE(sp::matchesPadded(now, QStringLiteral("antigua"), kScrambler));
    EXPECT_EQ(sp::upgraded(now, kScrambler), now) << "a hash stays as it is";
    EXPECT_EQ(sp::upgraded(QString(), kScrambler), QString()) << "nothing stored stays nothing";
}

// Missing fields, a count that is not a number, fields that are too short, or a negative count
// never match, not even an empty typed text.
TEST(StoredPassword, AMalformedHashNeverMatches) {
    for (const QString& broken :
         {QStringLiteral("$pbkdf2-sha256$"), QStringLiteral("$pbkdf2-sha256$x$y$z"),
          QStringLiteral("$pbkdf2-sha256$1000$AAAA$AAAA"),
          QStringLiteral("$pbkdf2-sha256$-5$AAAAAAAAAAAAAAAAAAAAAA$") + QString(43, u'A')}) {
        SCOPED_TRACE(broken.toStdString());
        EXPECT_FALSE(sp::matchesPadded(broken, QString(), kScrambler));
        EXPECT_FALSE(sp::matchesExactly(broken, QString(), kScrambler));
    }
}

} // namespace
