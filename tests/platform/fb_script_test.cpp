// Creation scripts: splitting into statements and running them.

#include "platform/fb/attachment.h"
#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv::fb;

namespace {

// The cases pin the splitter's rules. A terminator inside quotes, quoted names or comments does
// not split, and comments stay with the statement they precede. Empty statements vanish, SET
// commands are dropped while COMMIT WORK is kept, and SET TERM changes the terminator so a trigger
// body keeps its inner semicolons.
TEST(SplitScript, FindsEachStatement) {
    const struct {
        const char* name;
        const char* script;
        QStringList expected;
    } cases[] = {
        {"plain",
         "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);",
         {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
        {"no final terminator", "SELECT 1 FROM RDB$DATABASE", {"SELECT 1 FROM RDB$DATABASE"}},
        {"terminator inside a text",
         "INSERT INTO A VALUES ('a;b'';c');",
         {"INSERT INTO A VALUES ('a;b'';c')"}},
        {"terminator inside comments",
         "-- one; two\nSELECT 1 /* ; */ FROM RDB$DATABASE;",
         {"-- one; two\nSELECT 1 /* ; */ FROM RDB$DATABASE"}},
        {"quoted identifier", "CREATE TABLE \"A;B\" (X INTEGER);", {"CREATE TABLE \"A;B\" (X INTEGER)"}},
        {"comments only and empty statements", ";; -- nothing\n/* at all */;", {}},
        {"tool commands left out", "SET SQL DIALECT 3;\nSET NAMES UTF8;\nCOMMIT WORK;", {"COMMIT WORK"}},
        {"set term around a trigger",
         "SET TERM ^ ;\nCREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\nSET TERM ; ^\nSELECT "
         "1 FROM RDB$DATABASE;",
         {"CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END", "SELECT 1 FROM RDB$DATABASE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each statement is returned without its terminator.
        EXPECT_EQ(splitScript(QString::fromUtf8(c.script)), c.expected);
    }
}

TEST(ExecuteScript, CreatesObjectsThatLaterStatementsUse) {
    QTemporaryDir folder;
    Attachment db = Attachment::create(folder.filePath(QStringLiteral("s.fdb")));
    // The generator and trigger are created in the same script the inserts use, so the inserts get
    // IDs 1 and 2 from GEN_ID. 'uno; dos' shows the text was not split at its semicolon.
    executeScript(db, QStringLiteral(R"sql(
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), UPPERNAME VARCHAR(20));
CREATE GENERATOR IDITEMS;
SET TERM ^ ;
CREATE TRIGGER ITEMS_BI FOR ITEMS BEFORE INSERT AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(IDITEMS, 1);
  NEW.UPPERNAME = UPPER(NEW.NAME);
END^
SET TERM ; ^
INSERT INTO ITEMS (NAME) VALUES ('uno; dos');
INSERT INTO ITEMS (NAME) VALUES ('ñandú');
)sql"));
    Transaction tr(db);
    Statement s(tr, QStringLiteral("SELECT ID, UPPERNAME FROM ITEMS ORDER BY ID"));
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.asString("UPPERNAME"), QStringLiteral("UNO; DOS"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.asInt("ID"), 2);
    // UPPER must turn ñandú into ÑANDÚ, so accented text passes through the script as written.
    EXPECT_EQ(s.asString("UPPERNAME"), QStringLiteral("ÑANDÚ"));
}

TEST(ExecuteScript, FailureNamesTheStatementAndKeepsCommittedDdl) {
    QTemporaryDir folder;
    Attachment db = Attachment::create(folder.filePath(QStringLiteral("s.fdb")));
    try {
        // The third statement names a table that does not exist.
        executeScript(
            db, QStringLiteral(
                    "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);\nINSERT INTO B VALUES (2);"));
        FAIL();
    } catch (const Error& e) {
        // The message quotes the failing statement itself, and SQLCODE -204 is expected.
        EXPECT_TRUE(e.message().contains(QLatin1String("INSERT INTO B VALUES (2)")))
            << e.message().toStdString();
        EXPECT_EQ(e.sqlCode(), -204);
    }
    Transaction tr(db);
    Statement s(tr, QStringLiteral("SELECT COUNT(*) FROM A"));
    s.executeAndFetch();
    // The CREATE TABLE stays, but the first insert was rolled back with the failure, so A is
    // empty.
    EXPECT_EQ(s.asInt(0), 0) << "the table exists; the uncommitted insert was rolled back";
}

} // namespace
