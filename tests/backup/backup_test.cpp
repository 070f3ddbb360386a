// Backups and their restore on the embedded engine, with the program's three databases in a
// program folder: the folder rules, nine generations that move along, a backup that fails or is
// interrupted losing nothing, and a restore that replaces the live databases only with backups
// that were read back whole.

#include "backupfixture.h"

#include "backup/backupfolder.h"
#include "backup/backupreport.h"
#include "backup/backuprun.h"
#include "backup/restorerun.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "platform/fb/attachment.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

using namespace pv;

namespace {

// A file system of its own on a folder while the object lives: a small disk that fills up, or
// the folder itself read-only. Null, with errno set, where this process cannot mount.
class Mount {
public:
    static std::unique_ptr<Mount> smallDisk(const QString& folder, qint64 bytes) {
        const QByteArray size = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    size.constData()) != 0)
            return nullptr;
        return std::unique_ptr<Mount>(new Mount(folder));
    }
    static std::unique_ptr<Mount> readOnly(const QString& folder) {
        const QByteArray path = QFile::encodeName(folder);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return nullptr;
        auto mount = std::unique_ptr<Mount>(new Mount(folder));
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return nullptr;
        return mount;
    }
    ~Mount() { ::umount2(path_.constData(), MNT_DETACH); }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

private:
    explicit Mount(const QString& folder) : path_(QFile::encodeName(folder)) {}
    QByteArray path_;
};

// How many of the report's stamped lines are the given text: a database's heading.
qsizetype headings(const BackupReport& report, const QString& text) {
    const QStringList lines = report.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const QString& l) { return l.section(u' ', 2) == text; });
}

qint64 freeBytes(const QString& folder) {
    struct statvfs disk {};
    ::statvfs(QFile::encodeName(folder).constData(), &disk);
    return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
}

class BackupTest : public pvtest::BackupTest {
protected:
    // Copia2 to Copia9 made from the newest generation, each with a report of its own, as nine
    // backups would leave them.
    void fillOlderGenerations() {
        const QString b = setup().folder;
        for (int n = 2; n <= kBackupGenerations; ++n) {
            for (const QString& name : QDir(generationFolder(b, 1)).entryList(QDir::Files))
                QFile::copy(generationFolder(b, 1) + u'/' + name, generationFolder(b, n) + u'/' + name);
            QFile report(generationFolder(b, n) + u'/' + kBackupReportFile);
            report.open(QIODevice::WriteOnly | QIODevice::Truncate);
            report.write("Copia de la generación " + QByteArray::number(n) + '\n');
        }
    }
};

TEST(BackupFolderTest, FolderNamesAndWhereTheyMayBe) {
    const struct {
        const char* pathGbk;
        const char* folder;
    } folders[] = {
        {"", "/opt/pulvana"},       {"/copias/", "/copias"},        {"/copias//", "/copias"},
        {"  /copias  ", "/copias"}, {"C:\\Copias\\", "C:\\Copias"},
    };
    for (const auto& f : folders)
        EXPECT_EQ(backupFolderFrom(QString::fromUtf8(f.pathGbk), QStringLiteral("/opt/pulvana/")),
                  QString::fromUtf8(f.folder))
            << f.pathGbk;
    EXPECT_EQ(backupNameOf(QStringLiteral("pulvana.db")), QStringLiteral("pulvana.gbk"));
    EXPECT_EQ(backupNameOf(QStringLiteral("clinica.v2.fdb")), QStringLiteral("clinica.v2.gbk"));
    EXPECT_EQ(generationFolder(QStringLiteral("/copias"), 3), QStringLiteral("/copias/Copia3"));
    for (const char* elsewhere : {"servidor:/copias", "//servidor/copias", "\\\\servidor\\copias"})
        EXPECT_FALSE(backupFolderProblem(QString::fromUtf8(elsewhere)).isEmpty()) << elsewhere;
    for (const char* here : {"/copias", "C:\\Copias", "/home/ana/copias:2026"})
        EXPECT_TRUE(backupFolderProblem(QString::fromUtf8(here)).isEmpty()) << here;
}

TEST_F(BackupTest, OpeningChecksTheFolderAndMakesTheNineGenerations) {
    BackupReport report;
    BackupRun run(setup(), report);
    ASSERT_TRUE(run.prepare());
    EXPECT_EQ(run.setup().folder + u'/', folder.path()) << "an empty PathGbk is the program folder";
    for (int n = 1; n <= kBackupGenerations; ++n)
        EXPECT_TRUE(QDir(generationFolder(run.setup().folder, n)).exists()) << n;
    const QStringList lines = report.lines();
    EXPECT_EQ(lines.first(), QStringLiteral("Bases de datos que se van a copiar:"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Carpeta ") + generationFolder(run.setup().folder, 9) +
                               QStringLiteral(" creada.")));
    EXPECT_EQ(lines.last(), QStringLiteral("Preparado para iniciar la copia de seguridad."));

    BackupReport again;
    BackupRun second(setup(), again);
    ASSERT_TRUE(second.prepare());
    EXPECT_TRUE(again.lines().contains(QStringLiteral("Carpeta ") + generationFolder(run.setup().folder, 1) +
                                       QStringLiteral(" Ok")));
}

TEST_F(BackupTest, AFolderThatIsMissingOrCannotHoldTheGenerationsBlocksTheStart) {
    runState().PathGbk = folder.file(QStringLiteral("no-existe/"));
    {
        BackupReport report;
        BackupRun run(setup(), report);
        EXPECT_FALSE(run.prepare());
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
        EXPECT_EQ(ui->texts()[0], QStringLiteral("No existe la carpeta para copias de seguridad\n\n") +
                                      folder.file(QStringLiteral("no-existe")) +
                                      QStringLiteral("\n\nRevise su configuración de copias de seguridad."));
    }
    // Files where the generation folders should be: none of them can be made.
    const QString b = folder.file(QStringLiteral("copias"));
    QDir().mkpath(b);
    for (int n = 1; n <= kBackupGenerations; ++n) {
        QFile blocker(generationFolder(b, n));
        blocker.open(QIODevice::WriteOnly);
    }
    runState().PathGbk = b;
    BackupReport report;
    BackupRun run(setup(), report);
    EXPECT_FALSE(run.prepare());
    EXPECT_EQ(report.lines().filter(QStringLiteral("*** ERROR *** al crear la carpeta ")).size(), 9);
    EXPECT_TRUE(report.lines().last().startsWith(
        QStringLiteral("No se han podido crear las carpetas para la copia de seguridad. Compruebe que tiene "
                       "permisos de escritura en la carpeta ")));
}

TEST_F(BackupTest, TenBackupsLeaveNineGenerationsTheOldestOverwritten) {
    for (int n = 1; n <= 10; ++n) {
        clock->set(QDateTime(QDate(2026, 12, n), QTime(10, 0)));
        ASSERT_TRUE(backUp()) << "backup " << n << ": " << ui->texts().join(u'|').toStdString();
    }
    const QString b = setup().folder;
    for (int n = 1; n <= kBackupGenerations; ++n) {
        const QString generation = generationFolder(b, n);
        for (const char* file : {"pulvana.gbk", "pulvanadoc.gbk", "logs.gbk", "Copias.log"})
            EXPECT_TRUE(QFile::exists(generation + u'/' + QLatin1String(file))) << n << " " << file;
        QFile log(generation + QStringLiteral("/Copias.log"));
        log.open(QIODevice::ReadOnly);
        // Copia1 is the tenth backup (10 December), Copia9 the second.
        const QString day = QStringLiteral("2026/12/%1 10:00:00").arg(11 - n, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(day))
            << "Copia" << n << " is " << day.toStdString();
    }
    EXPECT_FALSE(QDir(b + QStringLiteral("/Copia10")).exists());
    EXPECT_FALSE(QDir(b + QStringLiteral("/Copia.nueva")).exists()) << "nothing is left of the staging";
    EXPECT_FALSE(QDir(b + QStringLiteral("/Copia.antigua")).exists()) << "the oldest is gone";
}

// A backup that fails for one database, or one that was killed half way, leaves the nine
// generations as they were; the other databases are still backed up, and the failed run's
// report is added to the newest generation's.
TEST_F(BackupTest, AFailedOrInterruptedBackupLeavesTheGenerationsAsTheyWere) {
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    const auto before = generations();
    ASSERT_EQ(before.size(), 8);
    const QByteArray newestBefore = newestReport();

    QFile::rename(folder.documentsDatabase(), folder.documentsDatabase() + QStringLiteral(".fuera"));
    BackupReport report;
    BackupRun run(setup(), report);
    ASSERT_TRUE(run.prepare());
    EXPECT_FALSE(run.run());
    expectKeptWithFailedReport(before, newestBefore, report);
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral(
            "Ha ocurrido el siguiente error al iniciar la copia de seguridad :\n\nError en la copia "
            "de seguridad de ") +
        folder.documentsDatabase() + QStringLiteral(". ")))
        << ui->texts().last().toStdString();
    EXPECT_EQ(headings(report, folder.logDatabase()), 1)
        << "the database after the failed one is still tried";
    EXPECT_EQ(report.lines().filter(QStringLiteral("Copia logs.gbk comprobada.")).size(), 1);
    EXPECT_TRUE(
        report.lines().last().contains(QStringLiteral("Las copias de seguridad anteriores se conservan")));
    EXPECT_FALSE(QDir(run.stagingFolder()).exists());
    QFile::rename(folder.documentsDatabase() + QStringLiteral(".fuera"), folder.documentsDatabase());

    // What a killed backup leaves: a staging folder with part of a generation.
    const auto afterFailure = generations();
    QDir().mkpath(run.stagingFolder());
    QFile half(run.stagingFolder() + QStringLiteral("/pulvana.gbk"));
    half.open(QIODevice::WriteOnly);
    half.write("GBAK a medias");
    half.close();
    BackupReport next;
    BackupRun after(setup(), next);
    ASSERT_TRUE(after.prepare());
    EXPECT_FALSE(QDir(after.stagingFolder()).exists()) << "removed at the next opening";
    EXPECT_EQ(generations(), afterFailure);
}

// The backup folder on a small disk of its own that fills up while the main database's backup is
// written: the other databases are still tried, every earlier generation stays as it was (the
// newest one's report too, where the failed run's report does not fit) and the run says so; once
// there is room again the next backup moves them along.
TEST_F(BackupTest, ABackupWhoseFolderFillsUpLeavesEveryEarlierGenerationIntact) {
    const QString b = folder.file(QStringLiteral("copias"));
    QDir().mkpath(b);
    const auto disk = Mount::smallDisk(b, 64 << 20);
    if (!disk)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    runState().PathGbk = b;
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    const auto before = generations();
    const QByteArray newestBefore = newestReport();
    const QString newestMain = generationFolder(b, 1) + QStringLiteral("/pulvana.gbk");

    // Room for half of the main database's backup.
    const qint64 room = QFileInfo(newestMain).size() / 2;
    {
        QFile ballast(b + QStringLiteral("/lleno"));
        ASSERT_TRUE(ballast.open(QIODevice::WriteOnly));
        const qint64 size = freeBytes(b) - room;
        ASSERT_GT(size, 0);
        const QByteArray block(1 << 16, 'x');
        for (qint64 written = 0; written < size;) {
            const qint64 n = ballast.write(block.constData(), std::min<qint64>(block.size(), size - written));
            ASSERT_GT(n, 0);
            written += n;
        }
        ASSERT_TRUE(ballast.flush());
    }
    ASSERT_LE(freeBytes(b), room + 4096);

    BackupReport report;
    BackupRun run(setup(), report);
    ASSERT_TRUE(run.prepare());
    EXPECT_FALSE(run.run());
    // Not even the report fits: the newest generation's stays as it was.
    ASSERT_GT(report.lines().join(u'\n').size(), room);
    EXPECT_EQ(generations(), before);
    EXPECT_TRUE(run.generationsIntact());
    const QStringList lines = report.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(
        lines[lines.size() - 2].section(u' ', 2),
        QStringLiteral("La copia de seguridad NO se ha completado. Las copias de seguridad anteriores se "
                       "conservan sin cambios."));
    EXPECT_EQ(lines.last().section(u' ', 2), QStringLiteral("*** ERROR *** al guardar el fichero ") +
                                                 generationFolder(b, 1) + QStringLiteral("/Copias.log"));
    for (const QString& database : {folder.mainDatabase(), folder.documentsDatabase(), folder.logDatabase()})
        EXPECT_EQ(headings(report, database), 1) << database.toStdString();
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().first().contains(QStringLiteral("Error en la copia de seguridad de ") +
                                             folder.mainDatabase() + QStringLiteral(". ")))
        << ui->texts().first().toStdString();
    EXPECT_FALSE(QDir(run.stagingFolder()).exists());

    QFile::remove(b + QStringLiteral("/lleno"));
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(digest(generationFolder(b, 2) + QStringLiteral("/pulvana.gbk")),
              before[QStringLiteral("Copia1/pulvana.gbk")]);
    EXPECT_EQ(digest(generationFolder(b, 3) + QStringLiteral("/pulvana.gbk")),
              before[QStringLiteral("Copia2/pulvana.gbk")]);
}

// Nine full generations, one of which cannot be moved (its folder read-only on a mount of its
// own): the generations already moved go back, so none is lost or mixed, and the report says so.
TEST_F(BackupTest, AGenerationThatCannotMoveLeavesTheNineAsTheyWere) {
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    const QString b = setup().folder;
    fillOlderGenerations();
    const auto before = generations();
    ASSERT_EQ(before.size(), 4 * kBackupGenerations);
    const QByteArray newestBefore = newestReport();
    const auto stuck = Mount::readOnly(generationFolder(b, 5));
    if (!stuck)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);

    BackupReport report;
    BackupRun run(setup(), report);
    ASSERT_TRUE(run.prepare());
    EXPECT_FALSE(run.run());
    expectKeptWithFailedReport(before, newestBefore, report);
    EXPECT_TRUE(run.generationsIntact());
    EXPECT_EQ(
        report.lines().filter(QStringLiteral("*** ERROR *** al mover ") + generationFolder(b, 5)).size(), 1);
    EXPECT_TRUE(
        report.lines().last().contains(QStringLiteral("Las copias de seguridad anteriores se conservan")));
    EXPECT_FALSE(QDir(run.stagingFolder()).exists());
    EXPECT_FALSE(QDir(run.asideFolder()).exists());
}

// A backup stopped while its generations moved along (the oldest aside, the folders from Copia9
// down to Copia5 moved, Copia4 not yet): the next check finishes the moves with the new
// generation, which was complete, as Copia1, and drops the oldest. Stopped after the last move,
// only the oldest is left to drop.
TEST_F(BackupTest, MovesOfAnInterruptedBackupAreFinishedAtTheNextCheck) {
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    const QString b = setup().folder;
    fillOlderGenerations();
    const auto before = generations();
    BackupReport report;
    BackupRun run(setup(), report);
    ASSERT_TRUE(QDir().mkpath(run.stagingFolder()));
    for (const char* name : {"pulvana.gbk", "pulvanadoc.gbk", "logs.gbk"}) {
        QFile file(run.stagingFolder() + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
        file.write("nueva");
    }
    ASSERT_TRUE(QDir().rename(generationFolder(b, 9), run.asideFolder()));
    for (int n = 8; n >= 4; --n)
        ASSERT_TRUE(QDir().rename(generationFolder(b, n), generationFolder(b, n + 1)));

    ASSERT_TRUE(run.prepare()) << report.lines().join(u'\n').toStdString();
    QMap<QString, QByteArray> expected;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const int n = it.key().section(u'/', 0, 0).mid(5).toInt();
        if (n < kBackupGenerations)
            expected[QStringLiteral("Copia%1/").arg(n + 1) + it.key().section(u'/', 1)] = it.value();
    }
    for (const char* name : {"pulvana.gbk", "pulvanadoc.gbk", "logs.gbk"})
        expected[QStringLiteral("Copia1/") + QLatin1String(name)] =
            QCryptographicHash::hash("nueva", QCryptographicHash::Sha256);
    EXPECT_EQ(generations(), expected);
    EXPECT_FALSE(QDir(run.stagingFolder()).exists());
    EXPECT_FALSE(QDir(run.asideFolder()).exists());
    EXPECT_EQ(report.lines().filter(QStringLiteral(" creada.")).size(), 0) << "no generation made anew";

    // Stopped once the new generation was Copia1: the oldest is dropped and nothing else moves.
    const auto moved = generations();
    ASSERT_TRUE(QDir().mkpath(run.asideFolder() + QStringLiteral("/resto")));
    BackupReport again;
    BackupRun next(setup(), again);
    ASSERT_TRUE(next.prepare());
    EXPECT_FALSE(QDir(next.asideFolder()).exists());
    EXPECT_EQ(generations(), moved);
}

// Rows written, backed up, changed and restored are the rows that were backed up; the log keeps
// working on the restored file.
TEST_F(BackupTest, ARestoreGivesBackTheRowsOfTheNewestBackup) {
    ASSERT_TRUE(backUp()) << lastReport.join(u'\n').toStdString();
    write(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));
    write(QStringLiteral("insert into pacientes (historia, nombre) values (2, 'NUEVO')"));
    // What a restore killed half way leaves beside the live database does not stop the next.
    QFile leftover(folder.mainDatabase() + QStringLiteral(".restaurada"));
    leftover.open(QIODevice::WriteOnly);
    leftover.write("a medias");
    leftover.close();

    BackupReport report;
    RestoreRun restore(setup(), report);
    ASSERT_TRUE(restore.prepare());
    EXPECT_TRUE(
        restore.question().startsWith(QStringLiteral("Va a reemplazar sus datos actuales con la copia de "
                                                     "seguridad en \n\n")));
    EXPECT_TRUE(restore.otherConnections().isEmpty());
    bool released = false;
    ASSERT_TRUE(restore.run([&released] { released = true; })) << report.lines().join(u'\n').toStdString();
    EXPECT_TRUE(released);
    EXPECT_EQ(patientName(1), QStringLiteral("ANA"));
    EXPECT_EQ(patientName(2), QString());
    EXPECT_TRUE(QFile::exists(folder.mainDatabase() + QStringLiteral(".antes")))
        << "the replaced file is kept";
    EXPECT_FALSE(QFile::exists(folder.mainDatabase() + QStringLiteral(".restaurada")));
    EXPECT_EQ(report.lines().last(), QStringLiteral("Terminada la restauración de copias de seguridad."));
    fb::Attachment log = fb::Attachment::attach(runState().PathDbLog);
    EXPECT_TRUE(log.isConnected());
}

TEST_F(BackupTest, ARestoreOfACorruptOrMissingBackupLeavesTheLiveDatabasesUntouched) {
    ASSERT_TRUE(backUp());
    const QString newest = generationFolder(setup().folder, 1);
    {
        // Cut short, as a copy interrupted on its way to a pen drive would be.
        QFile gbk(newest + QStringLiteral("/pulvanadoc.gbk"));
        gbk.open(QIODevice::ReadWrite);
        gbk.resize(gbk.size() / 2);
    }
    const QByteArray main = digest(folder.mainDatabase());
    const QByteArray documents = digest(folder.documentsDatabase());
    BackupReport report;
    RestoreRun restore(setup(), report);
    ASSERT_TRUE(restore.prepare());
    bool released = false;
    EXPECT_FALSE(restore.run([&released] { released = true; }));
    EXPECT_FALSE(released) << "this program's connections stay open";
    EXPECT_EQ(digest(folder.mainDatabase()), main);
    EXPECT_EQ(digest(folder.documentsDatabase()), documents);
    EXPECT_FALSE(QFile::exists(folder.mainDatabase() + QStringLiteral(".restaurada")));
    EXPECT_TRUE(report.lines().contains(
        QStringLiteral("No se ha restaurado nada: sus datos actuales siguen como estaban.")));

    QFile::remove(newest + QStringLiteral("/logs.gbk"));
    BackupReport opening;
    RestoreRun refused(setup(), opening);
    EXPECT_FALSE(refused.prepare());
    EXPECT_TRUE(opening.lines().contains(QStringLiteral("*** ERROR *** ") + newest +
                                         QStringLiteral("/logs.gbk  No existe")));
    EXPECT_EQ(opening.lines().last(), QStringLiteral("No dispone de copias de seguridad en la carpeta ") +
                                          setup().folder + QStringLiteral(" para poder restaurar."));
}

// The second database's file cannot be replaced and, at that moment, the first one's earlier
// file goes missing too: the first keeps the backup's data, and the run names it instead of
// saying the data are as they were.
TEST_F(BackupTest, ARestoreThatCannotPutTheFirstDatabaseBackNamesIt) {
    ASSERT_TRUE(backUp());
    write(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));
    ASSERT_TRUE(QDir().mkpath(folder.documentsDatabase() + QStringLiteral(".antes/ocupado")));
    const QString kept = folder.mainDatabase() + QStringLiteral(".antes");
    BackupReport report;
    report.setListener([&kept](const QString& line) {
        if (line.startsWith(QStringLiteral("*** ERROR *** No se ha podido sustituir ")))
            QFile::rename(kept, kept + QStringLiteral(".apartado"));
    });
    RestoreRun restore(setup(), report);
    ASSERT_TRUE(restore.prepare());
    EXPECT_FALSE(restore.run([] {}));
    EXPECT_TRUE(restore.released());
    EXPECT_EQ(restore.changed(), QStringList{folder.mainDatabase()});
    EXPECT_EQ(patientName(1), QStringLiteral("ANA")) << "the main database holds the backup's data";
    EXPECT_FALSE(report.lines().contains(
        QStringLiteral("No se ha restaurado nada: sus datos actuales siguen como estaban.")));
    EXPECT_TRUE(report.lines().last().startsWith(QStringLiteral("*** ATENCIÓN *** ")))
        << report.lines().join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(folder.documentsDatabase() + QStringLiteral(".antes")).isDir(), true);
    EXPECT_FALSE(QFile::exists(folder.documentsDatabase() + QStringLiteral(".restaurada")));
}

} // namespace
