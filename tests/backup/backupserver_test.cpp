// Backups and their restore of databases on the loopback server, as a practice whose server is
// the computer the backup runs on: the round trip through the server's services, a restore
// refused while another program is attached or where this computer cannot replace the server's
// files, and restores that fail or are killed at the second database leaving the live ones as
// they were.

#include "support/serverdatabases.h"

#include "backup/backupfolder.h"
#include "backup/backupreport.h"
#include "backup/backuprun.h"
#include "backup/restorerun.h"
#include "config/tpvconfig.h"
#include "platform/fb/databasepath.h"
#include "platform/fb/fieldvalue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <functional>

using namespace pv;

namespace {

// What a program writes, gathered until `marker` shows (it may arrive split across reads). False
// when the program ends or falls silent before.
bool readUntil(QProcess& program, const QByteArray& marker, QByteArray& output) {
    for (;;) {
        output += program.readAll();
        if (output.contains(marker))
            return true;
        if (!program.waitForReadyRead(60000)) {
            output += program.readAll();
            return output.contains(marker);
        }
    }
}

QString fileOf(const QString& database) {
    return fb::DatabasePath::parse(database).file;
}

class BackupServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        if (HasFatalFailure())
            return;
        run.PathDbLog = pvtest::FirebirdServer::shared().databasePath(QStringLiteral("backup-logs.db"));
        QFile::remove(fb::DatabasePath::parse(run.PathDbLog).file);
        createCarriedDatabase(run.PathDbLog, CarriedDatabase::Log, credentials());
        // The server writes the backups: the folder must be open to it.
        ASSERT_TRUE(backups.isValid());
        QFile::setPermissions(backups.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther);
        run.PathGbk = backups.path();
        config = std::make_unique<TpvConfig>(backups.path());
        sql(QStringLiteral("insert into pacientes (historia, nombre) values (1, 'ANA')"));
    }
    void TearDown() override {
        config.reset();
        ServerDatabasesTest::TearDown();
    }
    BackupSetup setup() const { return backupSetup(*config, run, credentials()); }
    void backUp() {
        BackupReport report;
        BackupRun backup(setup(), report);
        ASSERT_TRUE(backup.prepare());
        ASSERT_TRUE(backup.run()) << report.lines().join(u'\n').toStdString();
    }
    QString patientName() {
        return fb::value::toString(
            committed(QStringLiteral("select nombre from pacientes where historia=1")));
    }

    QTemporaryDir backups;
    std::unique_ptr<TpvConfig> config;
};

TEST_F(BackupServerTest, ABackupThroughTheServerRestoresTheRowsItHeld) {
    ASSERT_NO_FATAL_FAILURE(backUp());
    sql(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));

    BackupReport report;
    RestoreRun restore(setup(), report);
    ASSERT_TRUE(restore.prepare());
    EXPECT_TRUE(restore.otherConnections().isEmpty()) << restore.otherConnections().join(u',').toStdString();
    ASSERT_TRUE(restore.run([] {})) << report.lines().join(u'\n').toStdString();
    EXPECT_EQ(patientName(), QStringLiteral("ANA"));
}

TEST_F(BackupServerTest, ARestoreIsRefusedWhileAnotherProgramIsAttached) {
    ASSERT_NO_FATAL_FAILURE(backUp());
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    ASSERT_FALSE(isql.isEmpty());
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    // The password goes by the environment, not on the command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), credentials().user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), credentials().password);
    other.setProcessEnvironment(environment);
    other.start(isql, {QStringLiteral("-q"), run.PathDbDoc});
    ASSERT_TRUE(other.waitForStarted());
    other.write("select 'CONECTADO' from rdb$database;\n");
    QByteArray output;
    ASSERT_TRUE(readUntil(other, "CONECTADO", output)) << output.toStdString();

    BackupReport report;
    RestoreRun restore(setup(), report);
    ASSERT_TRUE(restore.prepare());
    const QStringList others = restore.otherConnections();
    ASSERT_EQ(others.size(), 1) << others.join(u',').toStdString();
    EXPECT_TRUE(others[0].contains(QStringLiteral("isql"))) << others[0].toStdString();

    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished());
    EXPECT_TRUE(restore.otherConnections().isEmpty()) << "gone once the other program ends";
}

// A database the server names by an alias is a file this computer cannot put a restored copy in
// the place of: the restore is refused at the check, before anything is restored or closed.
TEST_F(BackupServerTest, ARestoreOfADatabaseNamedByAnAliasIsRefusedBeforeAnythingIsDone) {
    static std::atomic<int> counter{0};
    const QString alias = pvtest::FirebirdServer::shared().aliasPath(
        QStringLiteral("pvrestaurar%1").arg(++counter), QFileInfo(fileOf(run.PathDbDoc)).fileName());
    ASSERT_FALSE(alias.isEmpty());
    run.PathDbDoc = alias;
    ASSERT_NO_FATAL_FAILURE(backUp());
    sql(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));

    BackupReport report;
    RestoreRun restore(setup(), report);
    EXPECT_FALSE(restore.prepare());
    EXPECT_TRUE(report.lines().contains(
        QStringLiteral("*** ERROR *** Este ordenador no puede sustituir el fichero de la base de datos ") +
        alias))
        << report.lines().join(u'\n').toStdString();
    EXPECT_TRUE(restore.problem().startsWith(QStringLiteral("No se puede restaurar desde este ordenador")))
        << restore.problem().toStdString();
    EXPECT_EQ(report.lines().last(), restore.problem());
    EXPECT_EQ(patientName(), QStringLiteral("CAMBIADA"));
    for (const BackupDatabase& database : setup().databases)
        EXPECT_FALSE(QFile::exists(fileOf(restoredPathOf(database.path)))) << database.path.toStdString();
}

// The second database fails: its backup cut short, or its file that cannot be replaced once the
// first was. The first database keeps the data it had, and the run says so.
TEST_F(BackupServerTest, ARestoreThatFailsAtTheSecondDatabaseLeavesTheFirstAsItWas) {
    ASSERT_NO_FATAL_FAILURE(backUp());
    sql(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));
    const QString mainFile = fileOf(run.PathDb);
    const QString documents = fileOf(run.PathDbDoc);
    const QString documentsBackup = generationFolder(setup().folder, 1) + QStringLiteral("/pulvanadoc.gbk");
    const struct {
        const char* what;
        std::function<void()> fail;
        bool released;
    } cases[] = {
        // What was there before the second database's file is kept cannot be moved away.
        {"its file cannot be replaced", [&] { QDir().mkpath(documents + QStringLiteral(".antes/ocupado")); },
         true},
        {"its backup cut short",
         [&] {
             QFile gbk(documentsBackup);
             gbk.open(QIODevice::ReadWrite);
             gbk.resize(gbk.size() / 2);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fail();
        BackupReport report;
        RestoreRun restore(setup(), report);
        ASSERT_TRUE(restore.prepare());
        bool released = false;
        EXPECT_FALSE(restore.run([&released] { released = true; }));
        EXPECT_EQ(released, c.released);
        EXPECT_EQ(restore.released(), c.released);
        EXPECT_TRUE(restore.changed().isEmpty()) << restore.changed().join(u',').toStdString();
        EXPECT_FALSE(restore.problem().isEmpty());
        EXPECT_TRUE(report.lines().contains(
            QStringLiteral("No se ha restaurado nada: sus datos actuales siguen como estaban.")))
            << report.lines().join(u'\n').toStdString();
        EXPECT_EQ(patientName(), QStringLiteral("CAMBIADA"));
        EXPECT_FALSE(QFile::exists(mainFile + QStringLiteral(".antes")));
        for (const BackupDatabase& database : setup().databases)
            EXPECT_FALSE(QFile::exists(fileOf(restoredPathOf(database.path)))) << database.path.toStdString();
    }
    QDir(documents + QStringLiteral(".antes")).removeRecursively();
}

// A restore killed while it restored the second database, or once all three were restored and
// checked but none replaced yet, leaves the live databases as they were; the next restore is not
// hindered by what it left.
TEST_F(BackupServerTest, ARestoreKilledHalfWayLeavesTheLiveDatabasesAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(backUp());
    sql(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));
    const BackupSetup restoring = setup();
    for (const char* stopAt : {"pulvanadoc.gbk", "liberar"}) {
        SCOPED_TRACE(stopAt);
        QStringList arguments{restoring.folder, QString::fromUtf8(stopAt)};
        for (const BackupDatabase& database : restoring.databases)
            arguments << database.path << database.backupName;
        QProcess worker;
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QStringLiteral(PV_RESTORE_WORKER), arguments);
        ASSERT_TRUE(worker.waitForStarted());
        QByteArray output;
        ASSERT_TRUE(readUntil(worker, "PARADO", output)) << output.toStdString();
        worker.kill();
        ASSERT_TRUE(worker.waitForFinished());
        EXPECT_EQ(worker.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(patientName(), QStringLiteral("CAMBIADA"));
        EXPECT_FALSE(QFile::exists(fileOf(run.PathDb) + QStringLiteral(".antes")));
    }

    BackupReport report;
    RestoreRun restore(restoring, report);
    ASSERT_TRUE(restore.prepare());
    ASSERT_TRUE(restore.run([] {})) << report.lines().join(u'\n').toStdString();
    EXPECT_EQ(patientName(), QStringLiteral("ANA"));
    for (const BackupDatabase& database : restoring.databases)
        EXPECT_FALSE(QFile::exists(fileOf(restoredPathOf(database.path)))) << database.path.toStdString();
}

} // namespace
