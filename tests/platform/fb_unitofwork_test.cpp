// Units of work: one user action's writes commit as a whole or not at all, over one database or
// two; and a data set's optimistic, narrow writes from two workstations on one row.

#include "fbfixture.h"

#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

using namespace pv::fb;

namespace {

// Adds a second database, documents, copied from the same template, so one unit can span two
// databases.
class UnitOfWorkTest : public pvtest::EmbeddedDbTest {
protected:
    void SetUp() override {
        EmbeddedDbTest::SetUp();
        // The base SetUp must run first, because it checks the temporary folder and sets db.
        // documents.fdb is placed in that same folder, which is removed along with the test.
        documentsPath = folder.filePath(QStringLiteral("documents.fdb"));
        sampleTemplate().copyTo(documentsPath);
        documents = Attachment::attach(documentsPath);
    }
    // What another workstation sees, committed, in either database.
    QVariant committed(const QString& database, const QString& sql) {
        // Each call opens its own attachment, so only committed data is seen, never a unit's
        // pending work.
        Attachment other = Attachment::attach(database);
        Transaction tr(other, TransactionOptions::readOnlyCommitted());
        return queryValue(tr, sql);
    }
    QString documentsPath;
    Attachment documents;
};

TEST_F(UnitOfWorkTest, ACommittedUnitWritesBothDatabasesAtOnce) {
    {
        UnitOfWork unit(db, documents);
        execute(unit.main(), QStringLiteral("insert into sample (id, name) values (1, 'main')"));
        execute(unit.documents(), QStringLiteral("insert into sample (id, name) values (1, 'doc')"));
        // A count of 0 converts to false. The inserts in both databases are still pending inside
        // the unit.
        EXPECT_FALSE(committed(path, QStringLiteral("select count(*) from sample")).toInt())
            << "nothing is seen before the commit";
        // One commit makes the writes in both databases visible. The checks after the block
        // confirm each database got its own row.
        unit.commit();
        EXPECT_TRUE(unit.committed());
    }
    EXPECT_EQ(committed(path, QStringLiteral("select name from sample")).toString(), QStringLiteral("main"));
    EXPECT_EQ(committed(documentsPath, QStringLiteral("select name from sample")).toString(),
              QStringLiteral("doc"));
}

// A failure at the last step of a unit, or leaving it without committing, writes nothing in
// either database.
TEST_F(UnitOfWorkTest, AFailureAtTheLastStepLeavesNothingWritten) {
    // Three ways to leave a unit without committing: a statement that fails, an exception of the
    // program's own, and simply leaving scope.
    const struct {
        const char* what;
        std::function<void(UnitOfWork&)> last;
    } endings[] = {
        {"a failing last statement",
         [](UnitOfWork& u) {
             // A null ID breaks the NOT NULL primary key, so this statement throws Error after
             // both earlier inserts have succeeded.
             execute(u.documents(), QStringLiteral("insert into sample (id) values (null)"));
         }},
        {"an error thrown after the writes",
         [](UnitOfWork&) { throw Error(QStringLiteral("La operación se ha interrumpido.")); }},
        {"an early return", [](UnitOfWork&) {}},
    };
    // Every case writes ID 7 in both databases. Because each earlier case left nothing behind, the
    // same ID can be reused without a duplicate-key error.
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        try {
            UnitOfWork unit(db, documents);
            execute(unit.main(), QStringLiteral("insert into sample (id, name) values (7, 'main')"));
            execute(unit.documents(), QStringLiteral("insert into sample (id, name) values (7, 'doc')"));
            // The unit is destroyed, by unwinding or by leaving the try block, before the counts
            // below run. The catch only swallows the expected Error.
            e.last(unit);
        } catch (const Error&) {
        }
        EXPECT_EQ(committed(path, QStringLiteral("select count(*) from sample")).toInt(), 0);
        EXPECT_EQ(committed(documentsPath, QStringLiteral("select count(*) from sample")).toInt(), 0);
    }
    // A unit built on one attachment has no documents side: asking for it throws.
    EXPECT_THROW(UnitOfWork(db).documents(), Error) << "a unit of one database has no documents part";
}

TEST_F(UnitOfWorkTest, TypedQueriesAnswerWhereTheyRun) {
    insertSample(1, QStringLiteral("uno"));
    insertSample(2, QStringLiteral("dos"));
    Transaction tr(db, TransactionOptions::readOnlyCommitted());
    EXPECT_EQ(queryValue(tr, QStringLiteral("select name from sample where id=?"), {2}).toString(),
              QStringLiteral("dos"));
    // No row for id 9 gives an invalid QVariant, not an error.
    EXPECT_FALSE(queryValue(tr, QStringLiteral("select name from sample where id=?"), {9}).isValid());
    EXPECT_TRUE(
        queryExists(tr, QStringLiteral("select 1 from sample where name=?"), {QStringLiteral("uno")}));
    EXPECT_EQ(queryRows(tr, QStringLiteral("select id, name from sample order by id")).size(), 2u);
    UnitOfWork unit(db);
    // execute returns the number of rows affected: both SAMPLE rows. The unit is never committed.
    EXPECT_EQ(execute(unit.main(), QStringLiteral("update sample set flag='S'")), 2);
}

// Two workstations with the same row open, each saving what it changed.
class NarrowUpdateTest : public pvtest::EmbeddedDbTest {
protected:
    // Two workstations: two attachments, each reading through its own read-only, read-committed
    // transaction and holding a data set on the same row 1 'ANA'. Writes never go through these
    // reading transactions: post and remove take the transaction of a separate unit.
    void SetUp() override {
        EmbeddedDbTest::SetUp();
        insertSample(1, QStringLiteral("ANA"));
        other = Attachment::attach(path);
        mineReading = std::make_unique<Transaction>(db, TransactionOptions::readOnlyCommitted());
        theirsReading = std::make_unique<Transaction>(other, TransactionOptions::readOnlyCommitted());
        mine = opened(*mineReading);
        theirs = opened(*theirsReading);
    }
    // Releases both data sets before the transactions they were opened on, then the transactions,
    // and does all of this before the attachments are destroyed.
    void TearDown() override {
        mine.reset();
        theirs.reset();
        mineReading.reset();
        theirsReading.reset();
    }
    std::unique_ptr<DataSet> opened(Transaction& reading) {
        auto ds = std::make_unique<DataSet>(reading);
        ds->setSelectSql(QStringLiteral("select * from sample"));
        // Describes the table the data set writes back to: SAMPLE, the columns it may write, and
        // ID as the key column.
        ds->setTable({QStringLiteral("SAMPLE"),
                      {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("FLAG"),
                       QStringLiteral("CODE"), QStringLiteral("NOTES")},
                      {QStringLiteral("ID")}});
        ds->open();
        return ds;
    }
    // Saves one field of one workstation's row as its own unit of work.
    void save(Attachment& database, DataSet& ds, const char* field, const QVariant& value) {
        // Each save is its own unit on the given workstation's attachment: edit, set one field,
        // post into the unit, commit.
        UnitOfWork unit(database);
        ds.edit();
        ds.setValue(QString::fromLatin1(field), value);
        ds.post(unit.main());
        unit.commit();
    }
    QString committed(const QString& sql) {
        Attachment look = Attachment::attach(path);
        Transaction tr(look, TransactionOptions::readOnlyCommitted());
        return queryValue(tr, sql).toString();
    }
    QVariant stored(const char* column) {
        Attachment look = Attachment::attach(path);
        Transaction tr(look, TransactionOptions::readOnlyCommitted());
        // The column comes only from literals in these tests and is spliced into the SQL text.
        return queryValue(tr, QStringLiteral("select %1 from sample where id=1").arg(QLatin1String(column)));
    }
    Attachment other;
    std::unique_ptr<Transaction> mineReading, theirsReading;
    std::unique_ptr<DataSet> mine, theirs;
};

// Theirs saves FLAG first. Mine still holds the old FLAG when it saves NOTES, yet the test expects
// FLAG 'S' and NAME 'ANA' to remain: only the changed field is written.
TEST_F(NarrowUpdateTest, DisjointEditsOfOneRowBothSurvive) {
    save(other, *theirs, "FLAG", QStringLiteral("S"));
    save(db, *mine, "NOTES", QStringLiteral("alérgica"));
    EXPECT_EQ(stored("FLAG").toString(), QStringLiteral("S"));
    EXPECT_EQ(stored("NOTES").toString(), QStringLiteral("alérgica"));
    EXPECT_EQ(stored("NAME").toString(), QStringLiteral("ANA"));
}

TEST_F(NarrowUpdateTest, AnOverlappingEditIsReportedToTheSecondAndKeepsWhatItTyped) {
    save(other, *theirs, "NAME", QStringLiteral("ANA MARÍA"));
    UnitOfWork unit(db);
    mine->edit();
    mine->setValue(QStringLiteral("NAME"), QStringLiteral("ANABEL"));
    try {
        // Theirs has already stored 'ANA MARÍA', so the NAME that mine read no longer matches. The
        // test expects RowChangedElsewhere of kind Changed instead of an overwrite.
        mine->post(unit.main());
        FAIL() << "the other workstation's change was overwritten";
    } catch (const RowChangedElsewhere& e) {
        EXPECT_EQ(e.kind(), RowChangedElsewhere::Kind::Changed);
    }
    // After the refused post the record stays in edit, so the user's typing is not lost.
    EXPECT_EQ(mine->state(), DataSetState::Edit) << "what was typed is kept";
    EXPECT_EQ(mine->asString("NAME"), QStringLiteral("ANABEL"));
    mine->cancel();
    // Cancelling first returns to browse. reloadCurrent then fetches the stored row and returns
    // true because it still exists.
    EXPECT_TRUE(mine->reloadCurrent());
    EXPECT_EQ(mine->asString("NAME"), QStringLiteral("ANA MARÍA")) << "reloading shows the other's change";
    EXPECT_EQ(stored("NAME").toString(), QStringLiteral("ANA MARÍA"));
}

TEST_F(NarrowUpdateTest, ARowDeletedElsewhereIsNeverSavedOrDeletedSilently) {
    {
        UnitOfWork unit(other);
        theirs->remove(unit.main());
        unit.commit();
    }
    // The same deleted row is tried first as a save and then as a deletion. Both must report
    // Kind::Deleted.
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "save");
        UnitOfWork unit(db);
        try {
            if (deleting) {
                mine->remove(unit.main());
            } else {
                mine->edit();
                mine->setValue(QStringLiteral("FLAG"), QStringLiteral("N"));
                mine->post(unit.main());
            }
            FAIL() << "a row deleted elsewhere went through";
        } catch (const RowChangedElsewhere& e) {
            EXPECT_EQ(e.kind(), RowChangedElsewhere::Kind::Deleted);
        }
        // Leaves edit (after the save attempt) so the next pass starts from browse.
        mine->cancel();
    }
    // reloadCurrent returns false for a row that is gone and takes it out of the data set.
    EXPECT_FALSE(mine->reloadCurrent());
    EXPECT_EQ(mine->recordCount(), 0) << "the row leaves the list once reloaded";
}

// A save or a deletion whose unit fails after the data set's write leaves the data set as it was
// before it: the record in edit, or in insert, with what was typed; the deleted row back in its
// place. Otherwise the list would show a row that is not in the database, and the next save of it
// would be taken for a row deleted elsewhere.
TEST_F(NarrowUpdateTest, AUnitThatFailsAfterTheWriteLeavesTheDataSetAsItWas) {
    // Row 2 is added after SetUp, so mine is reopened to list both rows.
    insertSample(2, QStringLiteral("LUIS"));
    mine->reopen();
    // For each kind of write: the state and record count the data set must return to when its unit
    // fails after the write succeeded.
    const struct {
        const char* what;
        std::function<void(DataSet&, Transaction&)> write;
        DataSetState stateAfter;
        int rowsAfter;
    } writes[] = {
        {"a change",
         [](DataSet& ds, Transaction& tr) {
             ds.edit();
             ds.setValue(QStringLiteral("NAME"), QStringLiteral("ANABEL"));
             ds.post(tr);
         },
         DataSetState::Edit, 2},
        {"a new row",
         [](DataSet& ds, Transaction& tr) {
             ds.append();
             ds.setValue(QStringLiteral("ID"), 3);
             ds.setValue(QStringLiteral("NAME"), QStringLiteral("EVA"));
             ds.post(tr);
         },
         DataSetState::Insert, 3},
        {"a deletion", [](DataSet& ds, Transaction& tr) { ds.remove(tr); }, DataSetState::Browse, 3},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        mine->first();
        try {
            UnitOfWork unit(db);
            w.write(*mine, unit.main());
            // The write itself went through, so the data set is already in browse before the unit
            // fails.
            EXPECT_EQ(mine->state(), DataSetState::Browse);
            // The throw comes before any commit, so the unit is destroyed uncommitted and its
            // write is undone.
            throw Error(QStringLiteral("La operación se ha interrumpido."));
        } catch (const Error&) {
        }
        // A change goes back to edit with 2 rows. A new row goes back to insert, still counted as
        // the third row. A deletion puts row 1 back in browse, leaving 3 rows.
        EXPECT_EQ(mine->state(), w.stateAfter);
        EXPECT_EQ(mine->recordCount(), w.rowsAfter);
        if (w.stateAfter == DataSetState::Browse)
            EXPECT_EQ(mine->asInt("ID"), 1) << "the deleted row is back where it was";
        else
            EXPECT_NE(mine->asString("NAME"), QStringLiteral("ANA")) << "what was typed is kept";
        // Tried again, it goes through as what it is: an update, an insert, a deletion.
        {
            // The retry commits. Row 1 becomes ANABEL, then 3 EVA is inserted, then the deletion,
            // which starts at first(), removes row 1.
            UnitOfWork unit(db);
            if (w.stateAfter == DataSetState::Browse)
                mine->remove(unit.main());
            else
                mine->post(unit.main());
            unit.commit();
        }
        EXPECT_EQ(mine->state(), DataSetState::Browse);
    }
    // After the retries only LUIS (2) and EVA (3) remain. Row 1 was deleted by the third retry.
    EXPECT_EQ(committed(QStringLiteral("select list(id || ':' || name, ' ') from sample")),
              QStringLiteral("2:LUIS 3:EVA"));
}

// Theirs stores 'OTRA'. Mine then posts NAME set to the 'ANA' it read, which is no change at all.
TEST_F(NarrowUpdateTest, NothingChangedWritesNothing) {
    save(other, *theirs, "NAME", QStringLiteral("OTRA"));
    UnitOfWork unit(db);
    mine->edit();
    mine->setValue(QStringLiteral("NAME"), QStringLiteral("ANA")); // the value it had
    // With no field changed, post neither checks for nor reports the other workstation's edit, and
    // it writes nothing, so 'OTRA' stays.
    EXPECT_NO_THROW(mine->post(unit.main()));
    unit.commit();
    EXPECT_EQ(stored("NAME").toString(), QStringLiteral("OTRA"));
}

} // namespace
