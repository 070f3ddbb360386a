// Backups and their restore of databases on the loopback server, as a practice whose server is
// the computer the backup runs on: the round trip through the server's services, and a restore
// refused while another program is attached.

#include "support/serverdatabases.h"

#include "backup/backupfolder.h"
#include "backup/backupreport.h"
#include "backup/backuprun.h"
#include "backup/restorerun.h"
#include "config/tpvconfig.h"
#include "platform/fb/databasepath.h"
#include "platform/fb/fieldvalue.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

    QTemporaryDir backups;
    std::unique_ptr<TpvConfig> config;
};

TEST_F(BackupServerTest, ABackupThroughTheServerRestoresTheRowsItHeld) {
    {
        BackupReport report;
        BackupRun backup(setup(), report);
        ASSERT_TRUE(backup.prepare());
        ASSERT_TRUE(backup.run()) << report.lines().join(u'\n').toStdString();
    }
    sql(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));

    BackupReport report;
    RestoreRun restore(setup(), report);
    ASSERT_TRUE(restore.prepare());
    EXPECT_TRUE(restore.otherConnections().isEmpty()) << restore.otherConnections().join(u',').toStdString();
    ASSERT_TRUE(restore.run([] {})) << report.lines().join(u'\n').toStdString();
    EXPECT_EQ(fb::value::toString(committed(QStringLiteral("select nombre from pacientes where historia=1"))),
              QStringLiteral("ANA"));
}

TEST_F(BackupServerTest, ARestoreIsRefusedWhileAnotherProgramIsAttached) {
    {
        BackupReport report;
        BackupRun backup(setup(), report);
        ASSERT_TRUE(backup.prepare());
        ASSERT_TRUE(backup.run()) << report.lines().join(u'\n').toStdString();
    }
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

} // namespace
