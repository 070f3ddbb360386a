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
#include <gtest/gtest.h>

using namespace pv;
using pvtest::BackupTest;

namespace {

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
}

// A backup that fails for one database, or one that was killed half way, leaves the nine
// generations as they were.
TEST_F(BackupTest, AFailedOrInterruptedBackupLeavesTheGenerationsAsTheyWere) {
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    ASSERT_TRUE(backUp()) << ui->texts().join(u'|').toStdString();
    const auto before = generations();
    ASSERT_EQ(before.size(), 8);

    QFile::rename(folder.documentsDatabase(), folder.documentsDatabase() + QStringLiteral(".fuera"));
    BackupReport report;
    BackupRun run(setup(), report);
    ASSERT_TRUE(run.prepare());
    EXPECT_FALSE(run.run());
    EXPECT_EQ(generations(), before);
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Ha ocurrido el siguiente error al iniciar la copia de seguridad :")));
    EXPECT_TRUE(
        report.lines().last().contains(QStringLiteral("Las copias de seguridad anteriores se conservan")));
    EXPECT_FALSE(QDir(run.stagingFolder()).exists());
    QFile::rename(folder.documentsDatabase() + QStringLiteral(".fuera"), folder.documentsDatabase());

    // What a killed backup leaves: a staging folder with part of a generation.
    QDir().mkpath(run.stagingFolder());
    QFile half(run.stagingFolder() + QStringLiteral("/pulvana.gbk"));
    half.open(QIODevice::WriteOnly);
    half.write("GBAK a medias");
    half.close();
    BackupReport next;
    BackupRun after(setup(), next);
    ASSERT_TRUE(after.prepare());
    EXPECT_FALSE(QDir(after.stagingFolder()).exists()) << "removed at the next opening";
    EXPECT_EQ(generations(), before);
}

// Rows written, backed up, changed and restored are the rows that were backed up; the log keeps
// working on the restored file.
TEST_F(BackupTest, ARestoreGivesBackTheRowsOfTheNewestBackup) {
    ASSERT_TRUE(backUp());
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

} // namespace
