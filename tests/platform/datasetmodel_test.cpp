// The grid adapter over a data set, checked by Qt's own model tester.

#include "fbfixture.h"

#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"

#include <QAbstractItemModelTester>

using namespace pv::fb;

namespace {

class DataSetModelTest : public pvtest::EmbeddedDbTest {
protected:
    // IDSAMPLE is set to 100 and committed, so a row added through the model takes a key from the
    // generator that does not clash with 1 or 2.
    void SetUp() override {
        EmbeddedDbTest::SetUp();
        insertSample(1, QStringLiteral("uno"));
        insertSample(2, QStringLiteral("dos"));
        tr = std::make_unique<Transaction>(db);
        setGeneratorValue(*tr, QStringLiteral("IDSAMPLE"), 100);
        tr->commit();
        ds = std::make_unique<DataSet>(*tr);
        ds->setSelectSql(QStringLiteral("SELECT ID, NAME FROM SAMPLE ORDER BY ID"));
        ds->setInsertSql(QStringLiteral("INSERT INTO SAMPLE (ID, NAME) VALUES (:ID, :NAME)"));
        ds->setModifySql(QStringLiteral("UPDATE SAMPLE SET NAME = :NAME WHERE ID = :OLD_ID"));
        ds->setDeleteSql(QStringLiteral("DELETE FROM SAMPLE WHERE ID = :OLD_ID"));
        ds->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDSAMPLE"));
        ds->addCalculatedField(QStringLiteral("UPPERNAME"),
                               [](const RecordView& r) { return QVariant(r.asString("NAME").toUpper()); });
        // The model and the tester are attached before open, so the tester also checks the signals
        // that open emits; in Fatal mode the first inconsistency it finds ends the run.
        model = std::make_unique<DataSetModel>(ds.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ds->open();
    }
    // Objects are released in reverse order of creation, each before the object it watches or runs
    // on.
    void TearDown() override {
        tester.reset();
        model.reset();
        ds.reset();
        tr.reset();
    }

    // Reads through tr itself, so it sees posts that are not committed; an absent row gives an
    // empty string.
    QString nameInDatabase(int id) {
        Statement s(*tr, QStringLiteral("SELECT NAME FROM SAMPLE WHERE ID = ?"));
        s.bind(0, id);
        return s.executeAndFetch() ? s.asString(0) : QString();
    }

    std::unique_ptr<Transaction> tr;
    std::unique_ptr<DataSet> ds;
    std::unique_ptr<DataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DataSetModelTest, ShowsFieldsAsColumnsAndRecordsAsRows) {
    EXPECT_EQ(model->rowCount(), 2);
    // Three columns: ID, NAME and the calculated UPPERNAME.
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model->data(model->index(1, 2)).toString(), QStringLiteral("DOS"));
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable) << "calculated columns are read-only";

    // setColumns picks and orders the fields; there is one caption for two columns, so NAME shows
    // "Nombre" and ID falls back to its field name.
    model->setColumns({QStringLiteral("NAME"), QStringLiteral("ID")}, {QStringLiteral("Nombre")});
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
    model->setFormatter(QStringLiteral("ID"),
                        [](const QVariant& v) { return QStringLiteral("#") + v.toString(); });
    // The formatter changes only what is displayed: ID 1 shows as "#1".
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("#1"));
}

TEST_F(DataSetModelTest, EditingACellPostsWhenSubmittedOrWhenAnotherRowIsEdited) {
    // setData puts the data set in Edit without posting, so the database still holds "uno".
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("primero")));
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("primero"));
    EXPECT_EQ(nameInDatabase(1), QStringLiteral("uno"));
    // Editing another row first posts the pending edit on row 0.
    ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("segundo")));
    EXPECT_EQ(nameInDatabase(1), QStringLiteral("primero"));
    EXPECT_TRUE(model->submit());
    EXPECT_EQ(nameInDatabase(2), QStringLiteral("segundo"));
    // After the post the calculated column shows the new name in upper case.
    EXPECT_EQ(model->data(model->index(1, 2)).toString(), QStringLiteral("SEGUNDO"));
}

TEST_F(DataSetModelTest, RevertForgetsTheEdit) {
    model->setData(model->index(0, 1), QStringLiteral("nada"));
    // revert cancels the pending edit, so the cell shows the name as read.
    model->revert();
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("uno"));
}

TEST_F(DataSetModelTest, InsertAndRemoveRowsGoThroughTheDataSet) {
    // insertRows at the end appends a record through the data set, which takes its ID from the
    // generator at append.
    ASSERT_TRUE(model->insertRows(2, 1));
    EXPECT_EQ(model->rowCount(), 3);
    model->setData(model->index(2, 1), QStringLiteral("tres"));
    model->submit();
    // After submit the new row is still current, so its generated ID is read from the data set.
    const int newId = ds->asInt("ID");
    EXPECT_EQ(nameInDatabase(newId), QStringLiteral("tres"));
    ASSERT_TRUE(model->removeRows(0, 1));
    EXPECT_EQ(model->rowCount(), 2);
    // removeRows runs the delete statement, so row 1 is gone from the database.
    EXPECT_EQ(nameInDatabase(1), QString());
}

TEST_F(DataSetModelTest, ReopeningResetsTheModel) {
    insertSample(3, QStringLiteral("tres"));
    // commitRetaining ends the transaction's current work but keeps tr open, then reopen reads
    // three rows; close empties the model down to zero rows and zero columns.
    tr->commitRetaining();
    ds->reopen();
    EXPECT_EQ(model->rowCount(), 3);
    ds->close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

} // namespace
