// Creation of the databases of a new installation.

#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/dbcreation.h"
#include "platform/fb/attachment.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/scriptedui.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// Any line made only of dashes separates statements, whatever its length (50 and 10 here). Each
// statement loses its final semicolon but keeps its inner line breaks.
TEST(CreationScript, StatementsAreSeparatedByDashLines) {
    const QString script = QStringLiteral("CREATE TABLE A (X INTEGER);\n"
                                          "---------------------------------------------------\n"
                                          "CREATE TABLE B (\n  Y INTEGER\n);\n"
                                          "----------\n"
                                          "CREATE GENERATOR G;");
    EXPECT_EQ(creationStatements(script), (QStringList{QStringLiteral("CREATE TABLE A (X INTEGER)"),
                                                       QStringLiteral("CREATE TABLE B (\n  Y INTEGER\n)"),
                                                       QStringLiteral("CREATE GENERATOR G")}));
    // A script with a single statement and no separator still gives one statement.
    EXPECT_EQ(creationStatements(QStringLiteral("CREATE TABLE T (A INTEGER);")).size(), 1);
    // The main database's creation script is built into the program and must parse into at least
    // one statement.
    EXPECT_FALSE(creationStatements(creationScript(CarriedDatabase::Main)).isEmpty());
}

// Each test starts in an empty temporary program folder with PathDb at the default main database
// name there. The main database therefore counts as local and may be created.
class CreateMissingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &pvtest::ScriptedUi::install();
        run.PathDb = config.PathExe + config.NomGdb;
    }
    bool exists(const QString& name) { return QFileInfo::exists(config.PathExe + name); }
    // Attaches to a database in the program folder and looks the table up in rdb$relations, where
    // names are stored in upper case. executeAndFetch is true when a row comes back.
    bool hasTable(const QString& file, const QString& table) {
        fb::Attachment db = fb::Attachment::attach(config.PathExe + file);
        fb::Transaction tr(db);
        fb::Statement s(tr, QStringLiteral("select 1 from rdb$relations where rdb$relation_name=?"));
        s.bind(0, table);
        return s.executeAndFetch();
    }

    QTemporaryDir folder;
    TpvConfig config{folder.path()};
    RunState run;
    pvtest::ScriptedUi* ui = nullptr;
};

// A folder with no databases is a new installation: all three are created without any message,
// each holding its first table.
TEST_F(CreateMissingTest, ANewInstallationGetsAllThreeDatabases) {
    EXPECT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_TRUE(hasTable(QStringLiteral("pulvana.db"), QStringLiteral("CONFIG2")));
    EXPECT_TRUE(hasTable(QStringLiteral("pulvanadoc.db"), QStringLiteral("DOCUMENTOS")));
    EXPECT_TRUE(hasTable(QStringLiteral("logs.db"), QStringLiteral("TABLA")));
    fb::Attachment db = fb::Attachment::attach(config.PathExe + QStringLiteral("pulvana.db"));
    // The main database is created with 4096-byte pages.
    EXPECT_EQ(db.pageSize(), 4096);
}

// A first start says what it is making and keeps the screen painted meanwhile.
TEST_F(CreateMissingTest, EachDatabaseIsAnnouncedAndTheScreenKeepsPainting) {
    QStringList said;
    bool timerRan = false;
    // A zero-time single shot fires only when the event loop runs, and the test runs none itself.
    // It therefore fires only if CreateMissingDatabases processes events while it works.
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    EXPECT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured(),
                                       [&said](const QString& text) { said << text; }));
    // The callback gets one text per database, in the order main, documents, log.
    EXPECT_EQ(said,
              (QStringList{"Creando la base de datos principal…", "Creando la base de datos de documentos…",
                           "Creando la base de datos del registro de actividad…"}));
    EXPECT_TRUE(timerRan) << "events went on while the databases were made";
}

// A main database missing beside the documents or log database of an installation is lost, not
// new: it is reported and nothing is created. The other two are still made when they alone are
// missing.
TEST_F(CreateMissingTest, AMissingMainDatabaseBesideTheOthersIsReportedNotRecreated) {
    ASSERT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
    // Each pass starts with all three databases present: the first call creates them, and the call
    // at the end of each pass creates them again.
    for (const char* kept : {"pulvanadoc.db", "logs.db"}) {
        SCOPED_TRACE(kept);
        ui->clear();
        QFile::remove(config.PathExe + QStringLiteral("pulvana.db"));
        // Of the documents and log databases only the kept one stays, next to a missing main
        // database.
        for (const char* other : {"pulvanadoc.db", "logs.db"})
            if (std::string(other) != kept)
                QFile::remove(config.PathExe + QString::fromLatin1(other));
        EXPECT_FALSE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_TRUE(
            ui->shown()[0].text.startsWith(QStringLiteral("No se encuentra la base de datos principal ")));
        // The lost main database is not recreated in its place.
        EXPECT_FALSE(exists(QStringLiteral("pulvana.db")));
        // With the kept file gone as well, the folder looks new again and all three are created
        // for the next pass.
        QFile::remove(config.PathExe + QString::fromLatin1(kept));
        ASSERT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
    }
}

TEST_F(CreateMissingTest, OnlyWhatIsMissingIsCreated) {
    ASSERT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
    QFile::remove(config.PathExe + QStringLiteral("logs.db"));
    // The modification time of the main file shows whether it was rewritten.
    const QDateTime mainBefore = QFileInfo(config.PathExe + QStringLiteral("pulvana.db")).lastModified();
    EXPECT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
    EXPECT_TRUE(exists(QStringLiteral("logs.db")));
    EXPECT_EQ(QFileInfo(config.PathExe + QStringLiteral("pulvana.db")).lastModified(), mainBefore);
}

// For a PathDb on a server or in another folder, nothing is created in the program folder, and the
// call still succeeds.
TEST_F(CreateMissingTest, NothingIsCreatedForADatabaseElsewhere) {
    for (const char* elsewhere : {"servidor:/datos/pulvana.db", "/srv/pulvana/pulvana.db"}) {
        run.PathDb = QString::fromUtf8(elsewhere);
        EXPECT_TRUE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
        EXPECT_FALSE(exists(QStringLiteral("pulvana.db")));
        EXPECT_FALSE(exists(QStringLiteral("pulvanadoc.db")));
        EXPECT_FALSE(exists(QStringLiteral("logs.db")));
    }
}

TEST_F(CreateMissingTest, AFailureIsShownAndTheOthersAreStillCreated) {
    // A link into a folder that does not exist: the documents database cannot be created there.
    QFile::link(config.PathExe + QStringLiteral("no/such/folder/x.db"),
                config.PathExe + QStringLiteral("pulvanadoc.db"));
    // The call returns false and reports the failure once as an error, yet the main and log
    // databases are still made.
    EXPECT_FALSE(CreateMissingDatabases(config, run, fb::Credentials::configured()));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(
        QStringLiteral("Ha ocurrido un error al crear las bases de datos.\n\n")));
    EXPECT_TRUE(exists(QStringLiteral("pulvana.db")));
    EXPECT_TRUE(exists(QStringLiteral("logs.db")));
}

// The second statement is incomplete SQL and fails with fb::Error, and the file created for the
// database is removed afterwards.
TEST_F(CreateMissingTest, ADatabaseWhoseScriptFailsIsNotLeftHalfMade) {
    const QString path = config.PathExe + QStringLiteral("half.db");
    EXPECT_THROW(createDatabaseWith(
                     path, {QStringLiteral("CREATE TABLE A (X INTEGER)"), QStringLiteral("CREATE TABLE B (")},
                     fb::Credentials::configured()),
                 fb::Error);
    EXPECT_FALSE(QFileInfo::exists(path)) << "the next start must create it whole";
}

} // namespace
