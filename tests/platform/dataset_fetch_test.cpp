// A data set reads its rows as they are needed: opened, scrolled, located, sorted, refreshed and
// written while part of it is read, it holds the same rows as one read in full; a grid reads more
// as it scrolls; the end of its transaction reads the rest instead of cutting it short.

#include "fbfixture.h"

#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

#include <QSignalSpy>

using namespace pv::fb;

namespace {

constexpr int kRows = 3000;

class DataSetFetchTest : public pvtest::EmbeddedDbTest {
protected:
    void SetUp() override {
        EmbeddedDbTest::SetUp();
        {
            Transaction tr(db);
            Statement fill(tr,
                           QStringLiteral("execute block (n integer = ?) as declare i integer = 1; begin "
                                          "while (i <= n) do begin "
                                          "insert into sample (id, name) values (:i, 'P' || lpad(mod(:i * "
                                          "7919, 10007), 5, '0')); i = i + 1; end end"));
            fill.execute({kRows});
            tr.commit();
        }
        reading = std::make_unique<Transaction>(db, TransactionOptions::readOnlyCommitted());
    }
    void TearDown() override { reading.reset(); }

    std::unique_ptr<DataSet> opened(const QString& order, Transaction* through = nullptr) {
        auto ds = std::make_unique<DataSet>(through ? *through : *reading);
        ds->setSelectSql(QStringLiteral("select id, name from sample order by ") + order);
        ds->setTable({QStringLiteral("SAMPLE"),
                      {QStringLiteral("ID"), QStringLiteral("NAME")},
                      {QStringLiteral("ID")}});
        ds->open();
        return ds;
    }
    // Every row of a data set, "id:name", in its order.
    static QStringList rowsOf(DataSet& ds) {
        ds.fetchAll();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, 0).toString() + u':' + ds.valueAt(r, 1).toString();
        return out;
    }
    QStringList readInFull(const QString& order) {
        auto fresh = opened(order);
        return rowsOf(*fresh);
    }

    std::unique_ptr<Transaction> reading;
};

TEST_F(DataSetFetchTest, OpensWithTheFirstBatchAndReadsOnAsItMoves) {
    auto ds = opened(QStringLiteral("id"));
    EXPECT_EQ(ds->recordCount(), DataSet::kFetchBatch);
    EXPECT_TRUE(ds->canFetchMore());

    ASSERT_TRUE(ds->moveTo(1234));
    EXPECT_EQ(ds->asInt("ID"), 1235);
    EXPECT_LT(ds->recordCount(), kRows) << "only as far as needed";

    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2999));
    EXPECT_EQ(ds->currentRow(), 2998);

    ds->first();
    int walked = 1;
    while (ds->next())
        ++walked;
    EXPECT_EQ(walked, kRows) << "next() walks past the rows read";
    EXPECT_FALSE(ds->canFetchMore());

    auto other = opened(QStringLiteral("id"));
    ASSERT_TRUE(other->last());
    EXPECT_EQ(other->asInt("ID"), kRows);
    EXPECT_FALSE(other->locate(QStringLiteral("ID"), kRows + 1));
}

TEST_F(DataSetFetchTest, SortedRefreshedAndWrittenWhilePartlyReadItHoldsTheRowsOfAFullRead) {
    for (const QString& order : {QStringLiteral("id"), QStringLiteral("name desc, id")}) {
        SCOPED_TRACE(order.toStdString());
        auto ds = opened(order);
        ASSERT_TRUE(ds->moveTo(700));
        const int id = ds->asInt("ID");
        ds->reopen();
        EXPECT_EQ(ds->currentRow(), 700) << "a refresh keeps the current row";
        EXPECT_EQ(ds->asInt("ID"), id);

        // A change and a new row, both written while most rows are still to be read.
        {
            UnitOfWork unit(db);
            ds->moveTo(5);
            ds->edit();
            ds->setValue(QStringLiteral("NAME"), QStringLiteral("CAMBIADO"));
            ds->post(unit.main());
            ds->append();
            ds->setValue(QStringLiteral("ID"), kRows + 1);
            ds->setValue(QStringLiteral("NAME"), QStringLiteral("A0000"));
            ds->post(unit.main());
            unit.commit();
        }
        QStringList mine = rowsOf(*ds);
        QStringList full = readInFull(order);
        EXPECT_EQ(mine.size(), full.size()) << "the new row is shown once";
        mine.sort();
        full.sort();
        EXPECT_EQ(mine, full);
        {
            UnitOfWork unit(db);
            execute(unit.main(), QStringLiteral("delete from sample where id > ?"), {kRows});
            execute(unit.main(), QStringLiteral("update sample set name = 'P' where id = 6"));
            unit.commit();
        }
    }
}

TEST_F(DataSetFetchTest, AGridReadsMoreAsItScrolls) {
    auto ds = opened(QStringLiteral("id"));
    DataSetModel model(ds.get());
    EXPECT_EQ(model.rowCount(), DataSet::kFetchBatch);
    ASSERT_TRUE(model.canFetchMore({}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), DataSet::kFetchBatch);
    EXPECT_EQ(inserted[0][2].toInt(), 2 * DataSet::kFetchBatch - 1);
    EXPECT_EQ(model.rowCount(), 2 * DataSet::kFetchBatch);
    EXPECT_EQ(model.index(2 * DataSet::kFetchBatch - 1, 0).data().toInt(), 2 * DataSet::kFetchBatch);
    ds->fetchAll();
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_FALSE(model.canFetchMore({}));
}

// A commit or a rollback closes every cursor of its transaction; the data set reads its rest
// first, so its rows do not end where the reading had got to.
TEST_F(DataSetFetchTest, TheEndOfItsTransactionReadsTheRest) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        Transaction own(db);
        auto ds = opened(QStringLiteral("id"), &own);
        auto second = opened(QStringLiteral("name"), &own);
        ASSERT_TRUE(ds->canFetchMore());
        if (commit)
            own.commit();
        else
            own.rollback();
        EXPECT_EQ(ds->recordCount(), kRows);
        EXPECT_EQ(second->recordCount(), kRows);
        EXPECT_FALSE(ds->canFetchMore());
    }
}

} // namespace
