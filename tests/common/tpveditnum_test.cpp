// The numeric edit bound to a field: it shows the stored value whole and writes only what the
// user typed.

#include "common/tpveditnum.h"
#include "platform/fb/attachment.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/embeddeddb.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pv;

namespace {

TEST(TpvDBEditNum, ShowsEveryStoredDecimalAndWritesOnlyWhatTheUserEdits) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("num.fdb"));
    pvtest::createDatabase(
        path, QStringLiteral("create table t (id integer not null primary key, rate numeric(9,4), "
                             "price numeric(10,2), qty integer);"
                             "insert into t values (1, 1.2345, 10.5, 3);"));
    fb::Attachment db = fb::Attachment::attach(path);
    fb::Transaction tr(db);
    fb::DataSet rows(tr);
    rows.setSelectSql(QStringLiteral("select * from t"));
    rows.setTable(
        {QStringLiteral("T"),
         {QStringLiteral("ID"), QStringLiteral("RATE"), QStringLiteral("PRICE"), QStringLiteral("QTY")},
         {QStringLiteral("ID")}});
    rows.open();

    // Each field is shown with all its stored decimals whatever decimals the edit is given, with a
    // comma as separator: RATE shows 1,2345 although only 2 are asked for, and PRICE shows 10,5
    // rather than 10,50.
    const struct {
        const char* field;
        int decimals;
        const char* shown;
    } cases[] = {{"RATE", 2, "1,2345"}, {"PRICE", 2, "10,5"}, {"QTY", 0, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TpvDBEditNum edit;
        edit.setFdecimales(c.decimals);
        edit.bind(&rows, QString::fromLatin1(c.field));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
        Q_EMIT edit.editingFinished(); // leaving the field without typing writes nothing
        // Staying in Browse shows that finishing without a change did not put the row into edit
        // mode.
        EXPECT_EQ(rows.state(), fb::DataSetState::Browse);
    }
    // The stored value is untouched after the three edits were bound and left.
    EXPECT_EQ(rows.asDouble("RATE"), 1.2345);

    TpvDBEditNum rate;
    rate.setFdecimales(4);
    rate.bind(&rows, QStringLiteral("RATE"));
    // GetValue gives the number scaled by ten to the power of the decimals: 1.2345 with 4 decimals
    // is 12345.
    EXPECT_EQ(rate.GetValue(), 12345) << "nothing lost to cents";
    rate.selectAll();
    QTest::keyClicks(&rate, QStringLiteral("2,5"));
    Q_EMIT rate.editingFinished();
    // Typed text moves the data set into Edit; the new value only reaches the row once post is
    // called.
    EXPECT_EQ(rows.state(), fb::DataSetState::Edit);
    rows.post();
    EXPECT_EQ(rows.asDouble("RATE"), 2.5);
}

} // namespace
