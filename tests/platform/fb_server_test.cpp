// Two workstations on one database, through a Firebird server on loopback.

#include "platform/fb/attachment.h"
#include "platform/fb/databasepath.h"
#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/fb/services.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/fbserver.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

using namespace pv::fb;
using pvtest::FirebirdServer;

namespace {

// Every test gets a new database file on the shared loopback server, seeded with row 1 'uno'.
// first and second are two independent attachments to it, standing for two workstations.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FirebirdServer& server = FirebirdServer::shared();
        if (!server.running())
            GTEST_FAIL() << server.failure().toStdString();
        // The counter is static, so file names stay unique across tests within one process.
        static std::atomic<int> counter{0};
        database = server.databasePath(QStringLiteral("two%1.fdb").arg(++counter));
        Attachment created = Attachment::create(database, server.credentials());
        executeScript(created,
                      QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));"
                                     "INSERT INTO T VALUES (1, 'uno');"));
        created.detach();
        first = Attachment::attach(database, server.credentials());
        second = Attachment::attach(database, server.credentials());
    }

    QString database;
    Attachment first;  // one workstation
    Attachment second; // another
};

TEST_F(ServerTest, ConflictingUpdateFailsAtOnceWithLockConflict) {
    Transaction mine(first);
    Statement(mine, QStringLiteral("UPDATE T SET NAME = 'mío' WHERE ID = 1")).execute();

    Transaction theirs(second);
    Statement update(theirs, QStringLiteral("UPDATE T SET NAME = 'suyo' WHERE ID = 1"));
    QElapsedTimer clock;
    clock.start();
    try {
        update.execute();
        FAIL() << "the second workstation overwrote an uncommitted change";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("concurrent"))) << e.message().toStdString();
    }
    // Under five seconds counts as "at once"; a waiting lock would exceed it.
    EXPECT_LT(clock.elapsed(), 5000) << "no wait: the conflict is reported at once";

    // After the first commits, a fresh attempt of the second goes through.
    mine.commit();
    // The second transaction is rolled back and then given a new statement, so the test relies on
    // a rolled-back Transaction accepting new work.
    theirs.rollback();
    Statement again(theirs, QStringLiteral("UPDATE T SET NAME = 'suyo' WHERE ID = 1"));
    again.execute();
    EXPECT_EQ(again.affectedRows(), 1);
}

// The reader transaction stays open and reruns one statement; it sees the writer's row only after
// commit.
TEST_F(ServerTest, ReadCommittedSeesTheOthersCommittedRows) {
    Transaction reader(second);
    Statement count(reader, QStringLiteral("SELECT COUNT(*) FROM T"));
    count.executeAndFetch();
    EXPECT_EQ(count.asInt(0), 1);

    Transaction writer(first);
    Statement(writer, QStringLiteral("INSERT INTO T VALUES (2, 'dos')")).execute();
    count.executeAndFetch();
    EXPECT_EQ(count.asInt(0), 1) << "uncommitted rows stay invisible";
    writer.commit();
    count.executeAndFetch();
    EXPECT_EQ(count.asInt(0), 2) << "the same transaction sees the row once committed";
}

TEST_F(ServerTest, CommitRetainingPublishesAndKeepsTheTransactionUsable) {
    Transaction writer(first);
    Statement insert(writer, QStringLiteral("INSERT INTO T VALUES (?, ?)"));
    insert.execute({2, QStringLiteral("dos")});
    // commitRetaining makes rows 2 and 3 visible to the other attachment while the same
    // transaction and prepared insert keep working.
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());
    insert.execute({3, QStringLiteral("tres")});
    writer.commitRetaining();

    Transaction reader(second);
    Statement count(reader, QStringLiteral("SELECT COUNT(*) FROM T"));
    count.executeAndFetch();
    EXPECT_EQ(count.asInt(0), 3);
}

TEST_F(ServerTest, WrongPasswordIsRefused) {
    Credentials wrong = FirebirdServer::shared().credentials();
    wrong.password += QStringLiteral("x");
    try {
        Attachment::attach(database, wrong);
        FAIL() << "a wrong password was accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isConnectionFailure()) << e.message().toStdString();
        // The wrong password must not appear anywhere in the message.
        EXPECT_FALSE(e.message().contains(wrong.password)) << "the password is not echoed";
    }
}

TEST_F(ServerTest, BackupAndRestoreThroughTheServersServices) {
    // Both attachments are let go before the services run.
    first.detach();
    second.detach();
    const DatabasePath path = DatabasePath::parse(database);
    // The backup file sits beside the database on the server side, since path.file is the server's
    // own path.
    const QString backup = path.file + QStringLiteral(".gbk");
    backupDatabase(database, backup, FirebirdServer::shared().credentials());
    DatabasePath copy = path;
    // The copy keeps host and port and changes only the file name, and location() rebuilds the
    // full string for restore and attach.
    copy.file += QStringLiteral(".restored");
    restoreDatabase(backup, copy.location(), FirebirdServer::shared().credentials());
    Attachment restored = Attachment::attach(copy.location(), FirebirdServer::shared().credentials());
    Transaction tr(restored);
    Statement s(tr, QStringLiteral("SELECT NAME FROM T WHERE ID = 1"));
    ASSERT_TRUE(s.executeAndFetch());
    EXPECT_EQ(s.asString(0), QStringLiteral("uno"));
}

// What the system's own security database is made of: its bytes and its modification time.
struct FileFingerprint {
    // Both the hash and the modification time must match for two fingerprints to compare equal.
    QByteArray sha256;
    QDateTime modified;
    bool operator==(const FileFingerprint&) const = default;
};

std::optional<FileFingerprint> fingerprint(const QString& path) {
    QFile file(path);
    // An unreadable file gives nullopt, and the test then skips instead of failing.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return FileFingerprint{hash.result(), QFileInfo(path).lastModified()};
}

// The test servers have private copies of everything; starting and stopping one leaves the
// system's Firebird files exactly as the package installed them, and the password the tests use
// is the one set in the private copy.
TEST(ServerScriptTest, StartAndStopLeaveTheSystemSecurityDatabaseUntouched) {
    const QString system = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
    const std::optional<FileFingerprint> before = fingerprint(system);
    if (!before)
        GTEST_SKIP() << "the system's security database cannot be read here";
    // The script prints KEY=VALUE lines; the test reads the server folder, its data folder and its
    // port from them.
    const QString script = QStringLiteral(PV_SOURCE_DIR "/scripts/fbserver.sh");

    QProcess start;
    start.start(script, {QStringLiteral("start")});
    ASSERT_TRUE(start.waitForFinished(60000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    QString folder, data;
    int port = 0;
    // section(u'=', 1) keeps the text after the first '=', up to any second '='.
    for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("PV_FB_SERVER_DIR=")))
            folder = line.section(u'=', 1);
        else if (line.startsWith(QLatin1String("PV_FB_SERVER_DATA=")))
            data = line.section(u'=', 1);
        else if (line.startsWith(QLatin1String("PV_FB_SERVER_PORT=")))
            port = line.section(u'=', 1).toInt();
    }
    // A port still at 0 means the script printed no port line.
    ASSERT_GT(port, 0);
    {
        // Creating and dropping a database in the private data folder proves the configured
        // credentials work against the private security database.
        const QString database = QStringLiteral("127.0.0.1/%1:%2/hygiene.fdb").arg(port).arg(data);
        Attachment created = Attachment::create(database, Credentials::configured());
        created.dropDatabase();
    }
    // stop must exit with 0, remove the whole folder, and leave the system file's hash and time as
    // they were.
    EXPECT_EQ(QProcess::execute(script, {QStringLiteral("stop"), folder}), 0);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the server's folder is removed";
    EXPECT_TRUE(fingerprint(system) == before) << "the system's security database changed";
}

// location() must rebuild each input exactly, and isRemote is true only when a host was parsed.
// "C:" is taken as a drive, "srv:" as a host, and a bracketed IPv6 host keeps its brackets.
TEST(DatabasePathTest, TellsLocalFilesFromServerPaths) {
    const struct {
        const char* location;
        const char* host;
        const char* port;
        const char* file;
    } cases[] = {
        {"/data/pulvana.db", "", "", "/data/pulvana.db"},
        {"./pulvana.db", "", "", "./pulvana.db"},
        {"C:\\Pulvana\\pulvana.db", "", "", "C:\\Pulvana\\pulvana.db"},
        {"pulvana.db", "", "", "pulvana.db"},
        {"server:/data/pulvana.db", "server", "", "/data/pulvana.db"},
        {"192.168.1.10/3051:/data/p.db", "192.168.1.10", "3051", "/data/p.db"},
        {"srv:C:\\Pulvana\\pulvana.db", "srv", "", "C:\\Pulvana\\pulvana.db"},
        {"[::1]/3051:/data/p.db", "[::1]", "3051", "/data/p.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        const DatabasePath p = DatabasePath::parse(QString::fromUtf8(c.location));
        EXPECT_EQ(p.host, QString::fromUtf8(c.host));
        EXPECT_EQ(p.port, QString::fromUtf8(c.port));
        EXPECT_EQ(p.file, QString::fromUtf8(c.file));
        EXPECT_EQ(p.location(), QString::fromUtf8(c.location));
        EXPECT_EQ(p.isRemote(), *c.host != '\0');
    }
    // The service manager name keeps host/port and ends in service_mgr; a local path gives the
    // bare service_mgr.
    EXPECT_EQ(DatabasePath::parse(QStringLiteral("h/3051:/x")).serviceManager(),
              QStringLiteral("h/3051:service_mgr"));
    EXPECT_EQ(DatabasePath::parse(QStringLiteral("/x")).serviceManager(), QStringLiteral("service_mgr"));
}

} // namespace
