// The editable data set: reading, navigation, posting through its statements, row states,
// calculated fields, generator keys, and what happens when a write fails.

#include "fbfixture.h"

#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"

#include <QSignalSpy>

using namespace pv;
using namespace pv::fb;

namespace {

// Each test gets a fresh Transaction on the fixture's database, and tr is dropped in TearDown so
// that transaction goes with the test.
class DataSetTest : public pvtest::EmbeddedDbTest {
protected:
    void SetUp() override {
        EmbeddedDbTest::SetUp();
        tr = std::make_unique<Transaction>(db);
    }
    void TearDown() override { tr.reset(); }

    // A data set over SAMPLE as the screens declare theirs.
    std::unique_ptr<DataSet> sampleSet() {
        // The modify and delete statements find the row by :OLD_ID, the key as it was read, so an
        // edit that changes ID still reaches its row. The refresh statement reads the row again by
        // :ID after a post, which brings back columns the insert leaves to the database, such as
        // STAMP.
        auto ds = std::make_unique<DataSet>(*tr);
        ds->setSelectSql(
            QStringLiteral("SELECT ID, NAME, FLAG, AMOUNT, NOTES, STAMP FROM SAMPLE ORDER BY ID"));
        ds->setInsertSql(QStringLiteral("INSERT INTO SAMPLE (ID, NAME, FLAG, AMOUNT, NOTES) "
                                        "VALUES (:ID, :NAME, :FLAG, :AMOUNT, :NOTES)"));
        ds->setModifySql(QStringLiteral("UPDATE SAMPLE SET ID = :ID, NAME = :NAME, FLAG = :FLAG, "
                                        "AMOUNT = :AMOUNT, NOTES = :NOTES WHERE ID = :OLD_ID"));
        ds->setDeleteSql(QStringLiteral("DELETE FROM SAMPLE WHERE ID = :OLD_ID"));
        ds->setRefreshSql(
            QStringLiteral("SELECT ID, NAME, FLAG, AMOUNT, NOTES, STAMP FROM SAMPLE WHERE ID = :ID"));
        return ds;
    }

    // What another connection sees, committed.
    QString committedName(int id) {
        // commitRetaining makes tr's posts visible to the second attachment while tr stays open
        // for the data set.
        tr->commitRetaining();
        Attachment other = Attachment::attach(path);
        Transaction read(other);
        Statement s(read, QStringLiteral("SELECT NAME FROM SAMPLE WHERE ID = ?"));
        s.bind(0, id);
        return s.executeAndFetch() ? s.asString(0) : QStringLiteral("<none>");
    }

    std::unique_ptr<Transaction> tr;
};

TEST_F(DataSetTest, OpensWithParametersAndNavigates) {
    for (int id = 1; id <= 4; ++id)
        insertSample(id, QStringLiteral("n%1").arg(id));
    DataSet ds(*tr);
    ds.setSelectSql(QStringLiteral("SELECT ID, NAME FROM SAMPLE WHERE ID >= :FROMID ORDER BY ID"));
    // open fails while :FROMID has no value; setParam then fills it under a lowercase name, so
    // parameter names match without case.
    EXPECT_THROW(ds.open(), Error) << "a parameter without a value";
    ds.setParam(QStringLiteral("fromid"), 2);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    // NAME is 30 long; the failed-post test below types 31 characters to go past this limit.
    EXPECT_EQ(ds.field(1).length, 30);
    EXPECT_EQ(ds.asInt("ID"), 2);
    EXPECT_TRUE(ds.next());
    EXPECT_TRUE(ds.next());
    // next at the last row returns false and sets eof but leaves that row current, so NAME still
    // reads n4.
    EXPECT_FALSE(ds.next());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.asString("name"), QStringLiteral("n4"));
    // locate compares without case, so N3 finds the row named n3.
    EXPECT_TRUE(ds.locate(QStringLiteral("NAME"), QStringLiteral("N3")));
    EXPECT_EQ(ds.asInt("ID"), 3);
    EXPECT_FALSE(ds.locate(QStringLiteral("NAME"), QStringLiteral("zz")));
    EXPECT_TRUE(ds.first());
    EXPECT_FALSE(ds.prior());
}

TEST_F(DataSetTest, AppendPostsWithGeneratorKeyAndRefreshesTheRow) {
    auto ds = sampleSet();
    // With the default timing the generator fills ID as soon as append starts the record, and in a
    // fresh database it gives 1.
    ds->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDSAMPLE"));
    ds->setOnNewRecord([](DataSet& d) { d.setValue(QStringLiteral("FLAG"), QStringLiteral("N")); });
    ds->open();
    ds->append();
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(ds->asInt("ID"), 1) << "the key comes from the generator when the record starts";
    EXPECT_EQ(ds->asString("FLAG"), QStringLiteral("N"));
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("García, Ana"));
    ds->setValue(QStringLiteral("AMOUNT"), QVariant::fromValue(Money::fromCents(-1999)));
    ds->post();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    // STAMP is not in the insert, so only the refresh after the post can carry the column default
    // back.
    EXPECT_EQ(ds->asString("STAMP"), QStringLiteral("nuevo"))
        << "the column default came back with the refresh";
    EXPECT_EQ(ds->asMoney("AMOUNT"), Money::fromCents(-1999));
    EXPECT_EQ(committedName(1), QStringLiteral("García, Ana"));
}

TEST_F(DataSetTest, KeyFromGeneratorAtPostWhenStillEmpty) {
    auto ds = sampleSet();
    // With OnPost, ID stays null while the record is typed and is taken from the generator at post
    // only if it is still null; the second append shows a key set by hand is kept.
    ds->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDSAMPLE"), KeyTiming::OnPost);
    ds->open();
    ds->append();
    EXPECT_TRUE(ds->isNull("ID"));
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("a"));
    ds->post();
    EXPECT_EQ(ds->asInt("ID"), 1);
    ds->append();
    ds->setValue(QStringLiteral("ID"), 77);
    ds->post();
    EXPECT_EQ(ds->asInt("ID"), 77) << "a key set by hand is kept";
}

TEST_F(DataSetTest, EditPostsByTheOldKeyAndCancelRestores) {
    insertSample(1, QStringLiteral("antes"));
    auto ds = sampleSet();
    ds->open();
    ds->edit();
    // ID goes from 1 to 5, but the update finds the row by OLD_ID, so row 1 is renamed to key 5
    // and no second row appears.
    ds->setValue(QStringLiteral("ID"), 5);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("después"));
    // oldValue keeps the value as read until the post succeeds.
    EXPECT_EQ(ds->oldValue(QStringLiteral("NAME")).toString(), QStringLiteral("antes"));
    ds->post();
    EXPECT_EQ(committedName(5), QStringLiteral("después"));
    EXPECT_EQ(committedName(1), QStringLiteral("<none>"));

    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("descartado"));
    // cancel restores the buffer from the posted values and writes nothing.
    ds->cancel();
    EXPECT_EQ(ds->asString("NAME"), QStringLiteral("después"));
    EXPECT_EQ(committedName(5), QStringLiteral("después"));
}

TEST_F(DataSetTest, CancelOfANewRecordRemovesIt) {
    insertSample(1, QStringLiteral("a"));
    auto ds = sampleSet();
    ds->open();
    ds->append();
    // append adds the row to the set at once, taking the count from 1 to 2; cancel takes it out
    // again and puts the cursor back on row 0.
    EXPECT_EQ(ds->recordCount(), 2);
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->currentRow(), 0);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
}

TEST_F(DataSetTest, RemoveDeletesTheRow) {
    insertSample(1, QStringLiteral("a"));
    insertSample(2, QStringLiteral("b"));
    auto ds = sampleSet();
    ds->open();
    // After a remove the following row becomes current; when the last row goes, currentRow is -1
    // and a remove on the empty set throws.
    ds->remove();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->asInt("ID"), 2);
    EXPECT_EQ(committedName(1), QStringLiteral("<none>"));
    ds->remove();
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(ds->currentRow(), -1);
    EXPECT_THROW(ds->remove(), Error);
}

TEST_F(DataSetTest, FailedPostLeavesTheRecordInEditWithWhatWasTyped) {
    insertSample(1, QStringLiteral("a"));
    auto ds = sampleSet();
    ds->open();
    ds->edit();
    // 31 characters, one more than NAME's length, make the update fail on the database side.
    const QString tooLong(31, QChar(u'x'));
    ds->setValue(QStringLiteral("NAME"), tooLong);
    EXPECT_THROW(ds->post(), Error);
    // The failed post keeps Edit and what was typed, so the user can correct the value and post
    // again.
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->asString("NAME"), tooLong);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("corto"));
    ds->post();
    EXPECT_EQ(committedName(1), QStringLiteral("corto"));

    ds->append();
    ds->setValue(QStringLiteral("ID"), 1); // duplicate key
    EXPECT_THROW(ds->post(), Error);
    // The duplicate insert keeps the record in Insert; a count of 2 after the corrected post shows
    // the failed attempt added no extra row.
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->setValue(QStringLiteral("ID"), 2);
    ds->post();
    EXPECT_EQ(ds->recordCount(), 2);
}

TEST_F(DataSetTest, CalculatedFieldsFollowTheRecord) {
    insertSample(1, QStringLiteral("  García "));
    auto ds = sampleSet();
    ds->addCalculatedField(QStringLiteral("TEXTO"), [](const RecordView& r) {
        // For the row read as "  García " with ID 1, trimming gives "García #1".
        return QVariant(r.asString("NAME").trimmed() + QStringLiteral(" #") + r.asString("ID"));
    });
    ds->open();
    EXPECT_EQ(ds->asString("TEXTO"), QStringLiteral("García #1"));
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Ruiz"));
    EXPECT_EQ(ds->asString("TEXTO"), QStringLiteral("Ruiz #1")) << "computed from the edit buffer";
    // A calculated field refuses writes and is marked calculated in its field description.
    EXPECT_THROW(ds->setValue(QStringLiteral("TEXTO"), QStringLiteral("x")), Error);
    EXPECT_TRUE(ds->field(ds->fieldIndex(QStringLiteral("TEXTO"))).calculated);
}

TEST_F(DataSetTest, BlobsAreReadWhenUsedAndKeptWhenOtherFieldsChange) {
    auto ds = sampleSet();
    ds->open();
    ds->append();
    ds->setValue(QStringLiteral("ID"), 1);
    // About 50000 characters, far longer than any plain column, so NOTES is stored as a blob.
    const QString notes = QStringLiteral("{\\rtf1 Informe ") + QString(50000, QChar(u'ñ')) + u'}';
    ds->setValue(QStringLiteral("NOTES"), notes);
    ds->post();

    ds->reopen();
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("otro"));
    ds->post(); // the unchanged blob travels as its identifier
    // Reading again from the database shows the blob survived a post that changed only NAME.
    ds->reopen();
    EXPECT_EQ(ds->asString("NOTES"), notes);
    EXPECT_EQ(ds->asString("NAME"), QStringLiteral("otro"));
}

TEST_F(DataSetTest, ReadOnlyDataSetRefusesWrites) {
    insertSample(1, QStringLiteral("a"));
    // No insert, modify or delete statement is set, so edit and append still work on the buffer,
    // but post and remove throw.
    DataSet ds(*tr);
    ds.setSelectSql(QStringLiteral("SELECT ID, NAME FROM SAMPLE"));
    ds.open();
    ds.edit();
    ds.setValue(QStringLiteral("NAME"), QStringLiteral("b"));
    EXPECT_THROW(ds.post(), Error);
    ds.cancel();
    EXPECT_THROW(ds.remove(), Error);
    ds.append();
    EXPECT_THROW(ds.post(), Error);
}

TEST_F(DataSetTest, SignalsTellViewsWhatChanged) {
    insertSample(1, QStringLiteral("a"));
    auto ds = sampleSet();
    QSignalSpy reset(ds.get(), &DataSet::resetDone);
    QSignalSpy appended(ds.get(), &DataSet::rowAppended);
    QSignalSpy changed(ds.get(), &DataSet::rowChanged);
    QSignalSpy removed(ds.get(), &DataSet::rowRemoved);
    ds->open();
    EXPECT_EQ(reset.count(), 1);
    ds->append();
    EXPECT_EQ(appended.count(), 1);
    // rowAppended carries the index of the new row, 1 after the one existing row.
    EXPECT_EQ(appended.at(0).at(0).toInt(), 1);
    ds->setValue(QStringLiteral("ID"), 2);
    ds->post();
    // Both setValue and post may report changes, so the test asks only for two or more.
    EXPECT_GE(changed.count(), 2);
    ds->remove();
    EXPECT_EQ(removed.count(), 1);
}

} // namespace
