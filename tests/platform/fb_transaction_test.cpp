// Transactions: visibility between connections, commit, commit retaining, rollback, savepoints,
// generators.

#include "fbfixture.h"

#include "platform/fb/error.h"
#include "platform/fb/generator.h"

using namespace pv::fb;

namespace {

// Fixture that adds a row counter to the fresh database and the connection that EmbeddedDbTest
// opens for every test.
class TransactionTest : public pvtest::EmbeddedDbTest {
protected:
    // Counts SAMPLE rows in its own short read-only, read-committed transaction, so the answer is
    // what has been committed on any connection at the time of the call. Nothing this connection
    // still has uncommitted is counted.
    int count(Attachment& att) {
        Transaction tr(att, TransactionOptions::readOnlyCommitted());
        Statement s(tr, QStringLiteral("SELECT COUNT(*) FROM SAMPLE"));
        s.executeAndFetch();
        return s.asInt(0);
    }
};

// A transaction starts only when the first statement is prepared on it, and commit ends it. Each
// check of what was written goes through a second attachment, so the writer's own view cannot hide
// a missing commit.
TEST_F(TransactionTest, StartsOnDemandAndCommitMakesRowsVisible) {
    Attachment other = Attachment::attach(path);
    Transaction tr(db);
    EXPECT_FALSE(tr.isActive());
    Statement s(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (?)"));
    EXPECT_TRUE(tr.isActive());
    s.execute({1});
    EXPECT_EQ(count(other), 0) << "uncommitted rows are not seen by another connection";
    tr.commit();
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(count(other), 1) << "read committed sees the other's committed row";
    s.execute({2}); // the prepared statement survives the commit and restarts the transaction
    tr.rollback();
    // Still 1, because ID 2 was written in the transaction restarted by the execute above, and
    // that transaction was then rolled back.
    EXPECT_EQ(count(other), 1);
}

TEST_F(TransactionTest, CommitRetainingKeepsTheTransactionAndItsCursor) {
    for (int id = 1; id <= 3; ++id)
        insertSample(id, QStringLiteral("n%1").arg(id));
    Transaction tr(db);
    Statement rows(tr, QStringLiteral("SELECT ID FROM SAMPLE ORDER BY ID"));
    rows.execute();
    ASSERT_TRUE(rows.next());
    Statement insert(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (?)"));
    insert.execute({10});
    // Rows 1 to 3 come from setup and row 10 from the insert. The cursor has already fetched row 1
    // before this call.
    tr.commitRetaining();
    EXPECT_TRUE(tr.isActive());
    ASSERT_TRUE(rows.next()) << "the open cursor goes on after commit retaining";
    EXPECT_EQ(rows.asInt(0), 2);
    Attachment other = Attachment::attach(path);
    // 3 rows from setup plus ID 10 make 4 for a fresh connection, so the retained commit really
    // did commit.
    EXPECT_EQ(count(other), 4);
}

// Unlike commit retaining, a plain commit ends the cursor: row 2 is never fetched even though it
// exists.
TEST_F(TransactionTest, HardCommitClosesOpenCursors) {
    insertSample(1, QStringLiteral("a"));
    insertSample(2, QStringLiteral("b"));
    Transaction tr(db);
    Statement rows(tr, QStringLiteral("SELECT ID FROM SAMPLE"));
    rows.execute();
    ASSERT_TRUE(rows.next());
    tr.commit();
    EXPECT_FALSE(rows.next());
}

TEST_F(TransactionTest, DestroyingAnActiveTransactionRollsBack) {
    {
        Transaction tr(db);
        Statement(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (1)")).execute();
    }
    // tr was destroyed at the closing brace while still active. The same attachment counting 0
    // shows that the insert was rolled back, not committed.
    EXPECT_EQ(count(db), 0);
}

TEST_F(TransactionTest, DetachRollsBackOpenTransactions) {
    Transaction tr(db);
    Statement(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (1)")).execute();
    // Detaching takes the transaction that still uses this attachment with it.
    db.detach();
    EXPECT_FALSE(tr.isActive());
    // Once detached, the transaction cannot silently come back: preparing a statement on it must
    // throw Error.
    EXPECT_THROW(Statement(tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE")), Error);
    Attachment again = Attachment::attach(path);
    EXPECT_EQ(count(again), 0);
}

// Inserts 1 outside any savepoint, then tries three savepoints: one left without release, one
// released, and one rolled back after a failure.
TEST_F(TransactionTest, SavepointUndoesOnlyItsOwnWork) {
    Transaction tr(db);
    Statement insert(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (?)"));
    insert.execute({1});
    {
        Savepoint group(tr);
        insert.execute({2});
        insert.execute({3});
        // leaving without release() undoes the group
    }
    {
        Savepoint kept(tr);
        insert.execute({4});
        kept.release();
    }
    {
        Savepoint failed(tr);
        insert.execute({5});
        EXPECT_THROW(insert.execute({1}), Error); // duplicate key
        // Rolling back to the savepoint drops 5 as well. ID 1 stays, because it was written before
        // the savepoint was set.
        failed.rollback();
    }
    tr.commit();
    Transaction read(db);
    Statement ids(read, QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT ID FROM SAMPLE ORDER BY ID)"));
    ids.executeAndFetch();
    // Only 1 (before any savepoint) and 4 (released savepoint) survive the commit. The ordered
    // subquery lets LIST join them as "1,4".
    EXPECT_EQ(ids.asString(0), QStringLiteral("1,4"));
}

TEST_F(TransactionTest, GeneratorsGiveSetAndReadValues) {
    Transaction tr(db);
    EXPECT_EQ(nextGeneratorValue(tr, QStringLiteral("IDSAMPLE")), 1);
    // The lower-case name reaches the same generator, which is at 2 after its second step.
    EXPECT_EQ(nextGeneratorValue(tr, QStringLiteral("idsample")), 2);
    tr.rollback();
    // tr is used again after the rollback and restarts on demand. The value stays 2 because
    // generator steps are not undone by rollback.
    EXPECT_EQ(currentGeneratorValue(tr, QStringLiteral("IDSAMPLE")), 2) << "increments ignore rollback";

    setGeneratorValue(tr, QStringLiteral("IDSAMPLE"), 500);
    tr.commit();
    // Stepping by 10 from the committed 500 gives 510.
    EXPECT_EQ(nextGeneratorValue(tr, QStringLiteral("IDSAMPLE"), 10), 510);
    tr.commit();

    setGeneratorValue(tr, QStringLiteral("IDSAMPLE"), 900);
    tr.rollback();
    // Unlike a step, a set value rolled back returns to the last committed 510.
    EXPECT_EQ(currentGeneratorValue(tr, QStringLiteral("IDSAMPLE")), 510) << "setting a value is undone";

    // A name that is not a bare generator name must be refused with Error, and so must one that
    // does not exist.
    EXPECT_THROW(nextGeneratorValue(tr, QStringLiteral("IDSAMPLE; DROP TABLE SAMPLE")), Error);
    EXPECT_THROW(nextGeneratorValue(tr, QStringLiteral("NOSUCHGEN")), Error);
}

// Only reading SAMPLE under the consistency options already locks it. The test expects an update
// from another attachment to fail with a lock conflict.
TEST_F(TransactionTest, ConsistencyTransactionLocksTablesAgainstOtherWriters) {
    insertSample(1, QStringLiteral("a"));
    Transaction locking(db, TransactionOptions::consistency());
    Statement(locking, QStringLiteral("SELECT COUNT(*) FROM SAMPLE")).executeAndFetch();
    Attachment other = Attachment::attach(path);
    Transaction writer(other);
    Statement update(writer, QStringLiteral("UPDATE SAMPLE SET NAME = 'x'"));
    try {
        update.execute();
        FAIL() << "a table locked by a consistency transaction was written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
}

TEST_F(TransactionTest, DatabaseIsCreatedWithTheProgramsParameters) {
    EXPECT_EQ(db.pageSize(), 4096);
    EXPECT_EQ(db.databaseDialect(), 3);
    Transaction tr(db);
    // TRIM removes the trailing blanks of the fixed-width system column, so the name can be
    // compared exactly.
    Statement cs(tr, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
    cs.executeAndFetch();
    EXPECT_EQ(cs.asString(0), QStringLiteral("UTF8"));
}

} // namespace
