// Statements whose preparation the connection keeps for the next run of the same text.

#include "fbfixture.h"

#include "platform/fb/error.h"
#include "platform/fb/query.h"

using namespace pv::fb;

namespace {

// Kept preparations are matched by statement text, so each test repeats these same two strings.
const QString kInsert = QStringLiteral("INSERT INTO SAMPLE (ID, NAME) VALUES (?, ?)");
const QString kName = QStringLiteral("SELECT NAME FROM SAMPLE WHERE ID = ?");

using KeptStatementTest = pvtest::EmbeddedDbTest;

// Each of the three transactions reruns the kept insert with its own values. The rollback of id 2
// must neither lose the kept statement nor leak that row.
TEST_F(KeptStatementTest, RunsInEveryLaterTransactionWithItsOwnValues) {
    for (int id = 1; id <= 3; ++id) {
        Transaction tr(db);
        execute(tr, kInsert, {id, QStringLiteral("n%1").arg(id)}, Reuse::Keep);
        if (id == 2)
            tr.rollback(); // a unit that fails leaves the kept statement usable
        else
            tr.commit();
    }
    Transaction reader(db);
    EXPECT_EQ(queryValue(reader, kName, {1}, Reuse::Keep).toString(), QStringLiteral("n1"));
    // queryValue gives an invalid QVariant when no row matches.
    EXPECT_FALSE(queryValue(reader, kName, {2}, Reuse::Keep).isValid()) << "the rolled-back row";
    EXPECT_EQ(queryValue(reader, kName, {3}, Reuse::Keep).toString(), QStringLiteral("n3"));
}

// With rows 1 and 2, outer row 1 drives inner over 1 and 2 (uno/uno, uno/dos), and outer row 2
// drives it over 2 (dos/dos). Sharing one cursor would break that order.
TEST_F(KeptStatementTest, TheSameTextTwiceAtOnceGivesEachItsOwnCursor) {
    insertSample(1, QStringLiteral("uno"));
    insertSample(2, QStringLiteral("dos"));
    Transaction tr(db);
    const QString all = QStringLiteral("SELECT ID, NAME FROM SAMPLE WHERE ID >= ? ORDER BY ID");
    Statement outer(tr, all, Reuse::Keep);
    outer.execute({1});
    QStringList pairs;
    while (outer.next()) {
        Statement inner(tr, all, Reuse::Keep); // the kept one is busy: this one is prepared anew
        inner.execute({outer.asInt(0)});
        while (inner.next())
            pairs << outer.asString(1) + u'/' + inner.asString(1);
    }
    EXPECT_EQ(pairs,
              (QStringList{QStringLiteral("uno/uno"), QStringLiteral("uno/dos"), QStringLiteral("dos/dos")}));
}

// After a column drop committed on the same connection, the kept statement must be prepared again.
// The test expects an error naming NAME rather than a read through the old preparation.
TEST_F(KeptStatementTest, TheConnectionsOwnStructureChangeLetsKeptStatementsGo) {
    insertSample(1, QStringLiteral("uno"));
    {
        Transaction tr(db);
        EXPECT_EQ(queryValue(tr, kName, {1}, Reuse::Keep).toString(), QStringLiteral("uno"));
    }
    {
        Transaction ddl(db);
        execute(ddl, QStringLiteral("ALTER TABLE SAMPLE DROP NAME"));
        ddl.commit();
    }
    Transaction tr(db);
    try {
        queryValue(tr, kName, {1}, Reuse::Keep);
        FAIL() << "a dropped column was read through a statement prepared before the drop";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("NAME"))) << e.message().toStdString();
    }
}

TEST_F(KeptStatementTest, ConnectionOpenedAgainPreparesAnew) {
    insertSample(1, QStringLiteral("uno"));
    {
        Transaction tr(db);
        queryValue(tr, kName, {1}, Reuse::Keep);
    }
    // After reconnect, the kept statement text must be prepared on the new attachment and still
    // return the row.
    db.reconnect();
    Transaction tr(db);
    EXPECT_EQ(queryValue(tr, kName, {1}, Reuse::Keep).toString(), QStringLiteral("uno"));
}

} // namespace
