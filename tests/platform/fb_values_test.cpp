// Every bound type goes into the database and comes back the same.

#include "fbfixture.h"

#include "platform/fb/error.h"
#include "platform/money/money.h"

#include <QRandomGenerator>
#include <limits>

using namespace pv;
using namespace pv::fb;

namespace {

// One round-trip case: the column, the value bound, and what must come back when that differs from
// the value.
struct RoundTrip {
    const char* column;
    QVariant value;
    QVariant expected; // invalid: the value itself
};

class ValuesTest : public pvtest::EmbeddedDbTest {
protected:
    // Each call writes a row with the next ID (the pre-increment makes the first one 1) and
    // commits. It then reads the row back in a separate read-only transaction and returns the
    // column by name.
    QVariant roundTrip(const QString& column, const QVariant& value) {
        Transaction tr(db);
        Statement insert(tr, QStringLiteral("INSERT INTO SAMPLE (ID, %1) VALUES (?, ?)").arg(column));
        insert.execute({++lastId, value});
        tr.commit();

        Transaction read(db, TransactionOptions::readOnlyCommitted());
        Statement select(read, QStringLiteral("SELECT %1 FROM SAMPLE WHERE ID = ?").arg(column));
        select.bind(0, lastId);
        EXPECT_TRUE(select.executeAndFetch());
        return select.value(column);
    }
    int lastId = 0;
};

TEST_F(ValuesTest, EveryTypeRoundTrips) {
    // Cent amounts at the limits of a signed 64-bit count, used for the AMOUNT extremes and their
    // negation.
    const qint64 maxCents = std::numeric_limits<qint64>::max();
    // Random bytes over the full range 0 to 255, zero included, in a buffer of just over 3 MiB.
    QByteArray binary(3 * 1024 * 1024 + 17, '\0');
    for (auto& b : binary)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    // Grows by whole lines until at least 1,000,000 UTF-16 units. It mixes accented letters, the
    // euro sign, CJK, an emoji that needs a surrogate pair, and CRLF.
    QString longText;
    for (int i = 0; longText.size() < 1'000'000; ++i)
        longText += QStringLiteral("Línea %1: Ñúñez, Ștefan € 日本 😀\r\n").arg(i);

    // The cases where the expected value differs: a SMALLINT reads back as qlonglong, a double
    // 12.5 or an int 7 bound to PRICE reads back as Money of 1250 or 700 cents, CHAR(5) is padded
    // with blanks to 5, and the string "42" bound to SMALLINT reads back as the number 42.
    const std::vector<RoundTrip> cases = {
        {"SMALLV", QVariant(-32768), QVariant(qlonglong(-32768))},
        {"SMALLV", QVariant(32767), QVariant(qlonglong(32767))},
        {"BIGV", QVariant(std::numeric_limits<qlonglong>::min()), {}},
        {"BIGV", QVariant(std::numeric_limits<qlonglong>::max()), {}},
        {"AMOUNT", QVariant::fromValue(Money::fromCents(maxCents)), {}},
        {"AMOUNT", QVariant::fromValue(Money::fromCents(-maxCents)), {}},
        {"AMOUNT", QVariant::fromValue(Money::fromCents(-1)), {}},
        {"PRICE", QVariant::fromValue(Money::fromCents(9'999'999'999)), {}},
        {"PRICE", QVariant(12.5), QVariant::fromValue(Money::fromCents(1250))},
        {"PRICE", QVariant(7), QVariant::fromValue(Money::fromCents(700))},
        {"RATE", QVariant(12.3456), {}},
        {"REALV", QVariant(-1.0e-300), {}},
        {"NAME", QVariant(QStringLiteral("Ñúñez Ågård D'ANGELO \"x\"")), {}},
        {"NAME", QVariant(QStringLiteral("Ștefan € 日本語 😀")), {}},
        {"NAME", QVariant(QString(30, QChar(u'ñ'))), {}},
        {"NAME", QVariant(QString()), {}},
        {"FLAG", QVariant(QStringLiteral("S")), {}},
        {"CODE", QVariant(QStringLiteral("AB")), QVariant(QStringLiteral("AB   "))},
        {"CODE", QVariant(QStringLiteral("ÑÑ")), QVariant(QStringLiteral("ÑÑ   "))},
        {"BORN", QVariant(QDate(2024, 2, 29)), {}},
        {"BORN", QVariant(QDate(1, 1, 1)), {}},
        {"BORN", QVariant(QDate(9999, 12, 31)), {}},
        {"SEEN", QVariant(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58, 123))), {}},
        {"CLOCK", QVariant(QTime(7, 5, 0, 990)), {}},
        {"NOTES", QVariant(longText), {}},
        {"NOTES", QVariant(QStringLiteral("{\\rtf1\\ansi Ñ}")), {}},
        {"DATA", QVariant(binary), {}},
        {"NAME", QVariant(QStringLiteral("42")), {}},
        {"SMALLV", QVariant(QStringLiteral("42")), QVariant(qlonglong(42))},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value.toString().left(40).toStdString());
        // An invalid expected value means the value must come back unchanged.
        const QVariant expected = c.expected.isValid() ? c.expected : c.value;
        const QVariant got = roundTrip(QString::fromUtf8(c.column), c.value);
        // The type is compared as well as the value, so an equal number of another type still
        // fails.
        EXPECT_EQ(got.metaType(), expected.metaType());
        EXPECT_TRUE(got == expected) << got.toString().left(80).toStdString();
    }
}

TEST_F(ValuesTest, NullRoundTripsInEveryColumn) {
    for (const char* column : {"SMALLV", "BIGV", "AMOUNT", "RATE", "REALV", "NAME", "FLAG", "BORN", "SEEN",
                               "CLOCK", "NOTES", "DATA"}) {
        SCOPED_TRACE(column);
        // An invalid QVariant is bound as NULL and must read back as an invalid QVariant.
        const QVariant got = roundTrip(QString::fromUtf8(column), QVariant());
        EXPECT_FALSE(got.isValid());
    }
}

// Insert and select share one uncommitted transaction, which sees its own row.
TEST_F(ValuesTest, TypedAccessConvertsLikeTheFields) {
    Transaction tr(db);
    Statement insert(
        tr, QStringLiteral("INSERT INTO SAMPLE (ID, AMOUNT, NAME, BORN, SEEN) VALUES (?, ?, ?, ?, ?)"));
    insert.execute({1, QVariant::fromValue(Money::fromCents(123456)), QStringLiteral("12"), QDate(2024, 3, 1),
                    QDateTime(QDate(2024, 3, 1), QTime(9, 30))});
    Statement select(tr, QStringLiteral("SELECT ID, AMOUNT, NAME, BORN, SEEN, BIGV FROM SAMPLE"));
    ASSERT_TRUE(select.executeAndFetch());
    EXPECT_EQ(select.asInt("id"), 1);
    EXPECT_EQ(select.asMoney("AMOUNT"), Money::fromCents(123456));
    // 123456 cents read back as text with two decimals and a point, and as an int truncated to the
    // whole part, 1234.
    EXPECT_EQ(select.asString("AMOUNT"), QStringLiteral("1234.56"));
    EXPECT_EQ(select.asInt("AMOUNT"), 1234);
    EXPECT_EQ(select.asInt("NAME"), 12);
    EXPECT_EQ(select.asString("BORN"), QStringLiteral("01/03/2024"));
    EXPECT_EQ(select.asString("SEEN"), QStringLiteral("01/03/2024 09:30:00"));
    EXPECT_EQ(select.asDate("SEEN"), QDate(2024, 3, 1));
    EXPECT_TRUE(select.isNull("BIGV"));
    // A NULL BIGV reads as 0 through asInt64 and as an empty string through asString, while isNull
    // still tells it apart.
    EXPECT_EQ(select.asInt64("BIGV"), 0);
    EXPECT_EQ(select.asString("BIGV"), QString());
    EXPECT_THROW(select.value("MISSING"), Error);
    EXPECT_FALSE(select.next());
}

// RETURNING lets the insert's statement be fetched like a select: one row with the generated ID
// and the column default.
TEST_F(ValuesTest, ReturningAndAffectedRows) {
    Transaction tr(db);
    Statement insert(
        tr,
        QStringLiteral("INSERT INTO SAMPLE (ID, NAME) VALUES (GEN_ID(IDSAMPLE, 1), ?) RETURNING ID, STAMP"));
    insert.bind(0, QStringLiteral("a"));
    ASSERT_TRUE(insert.executeAndFetch());
    // IDSAMPLE starts this test fresh, so its first GEN_ID step gives 1.
    EXPECT_EQ(insert.asInt("ID"), 1);
    EXPECT_EQ(insert.asString("STAMP"), QStringLiteral("nuevo"));
    EXPECT_FALSE(insert.next());

    // insertSample commits row 10 in its own transaction. The update in tr is expected to reach it
    // as well as row 1, which tr wrote itself, so 2 rows are affected.
    insertSample(10, QStringLiteral("b"));
    Statement update(tr, QStringLiteral("UPDATE SAMPLE SET FLAG = 'S'"));
    update.execute();
    EXPECT_EQ(update.affectedRows(), 2);
}

} // namespace
