// Backup and restore through the services manager of the embedded engine.

#include "fbfixture.h"

#include "platform/fb/error.h"
#include "platform/fb/services.h"

#include <QFile>
#include <QFileInfo>

using namespace pv::fb;

namespace {

class ServicesTest : public pvtest::EmbeddedDbTest {};

// The 100000-character blob is written and committed before the attachment is let go. The callback
// gathers the service's progress lines, and the restored copy must keep the name, the full blob
// length and a page size of 4096.
TEST_F(ServicesTest, BackupAndRestoreGiveBackTheData) {
    insertSample(1, QStringLiteral("Ñúñez"));
    {
        Transaction tr(db);
        Statement blob(tr, QStringLiteral("UPDATE SAMPLE SET NOTES = ? WHERE ID = 1"));
        blob.execute({QString(100000, QChar(u'é'))});
        tr.commit();
    }
    db.detach();

    const QString backup = folder.filePath(QStringLiteral("copy.gbk"));
    QStringList lines;
    backupDatabase(path, backup, Credentials::configured(), [&](const QString& l) { lines << l; });
    EXPECT_TRUE(QFileInfo(backup).size() > 0);
    EXPECT_FALSE(lines.isEmpty()) << "the service reports its progress";

    const QString restored = folder.filePath(QStringLiteral("restored.fdb"));
    restoreDatabase(backup, restored);
    Attachment copy = Attachment::attach(restored);
    EXPECT_EQ(copy.pageSize(), 4096);
    Transaction tr(copy);
    Statement s(tr, QStringLiteral("SELECT NAME, CHAR_LENGTH(NOTES) FROM SAMPLE WHERE ID = 1"));
    ASSERT_TRUE(s.executeAndFetch());
    EXPECT_EQ(s.asString(0), QStringLiteral("Ñúñez"));
    EXPECT_EQ(s.asInt(1), 100000);
}

TEST_F(ServicesTest, RestoreDoesNotOverwriteUnlessAsked) {
    db.detach();
    const QString backup = folder.filePath(QStringLiteral("copy.gbk"));
    backupDatabase(path, backup);
    // Restoring onto an existing file throws by default, and succeeds once replace is set.
    EXPECT_THROW(restoreDatabase(backup, path), Error);
    RestoreOptions replace;
    replace.replace = true;
    EXPECT_NO_THROW(restoreDatabase(backup, path, Credentials::configured(), replace));
}

// The services manager reports a restore of a backup cut short as finished; what gbak said
// makes it a failure.
TEST_F(ServicesTest, ARestoreOfABackupCutShortFails) {
    // 2000 committed rows make a backup with enough body that cutting it in half leaves a partial
    // file.
    for (int id = 1; id <= 2000; ++id)
        insertSample(id, QStringLiteral("fila %1").arg(id));
    db.detach();
    const QString backup = folder.filePath(QStringLiteral("copy.gbk"));
    backupDatabase(path, backup);
    QFile cut(backup);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // The file is cut to half its size before the restore.
    cut.resize(cut.size() / 2);
    cut.close();
    try {
        restoreDatabase(backup, folder.filePath(QStringLiteral("half.fdb")));
        FAIL() << "half a backup restored as a whole";
    } catch (const Error& e) {
        // The exact text must be the layer's own sentence, not the engine's.
        EXPECT_EQ(e.message(),
                  QStringLiteral("La restauración no ha llegado a terminar: la copia de seguridad "
                                 "está incompleta o dañada."));
    }
}

TEST_F(ServicesTest, FailuresCarryTheServersMessage) {
    try {
        // Backing up a missing database must name that file in the message.
        backupDatabase(folder.filePath(QStringLiteral("missing.fdb")),
                       folder.filePath(QStringLiteral("x.gbk")));
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("missing.fdb"))) << e.message().toStdString();
    }
    try {
        restoreDatabase(folder.filePath(QStringLiteral("missing.gbk")),
                        folder.filePath(QStringLiteral("y.fdb")));
        FAIL();
    } catch (const Error& e) {
        // For a missing backup file only a nonempty message is required.
        EXPECT_FALSE(e.message().isEmpty());
    }
}

} // namespace
