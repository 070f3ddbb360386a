// The backup and restore windows as a person uses them: the report as it is written, the buttons,
// the automatic backup that closes by itself, a database's error asked while the backup runs on
// its own thread, and the program's end after a restore.

#include "backupfixture.h"

#include "backup/restorerun.h"
#include "backup/tfcopiaseg.h"
#include "backup/tfcopiasegrest.h"
#include "platform/runtime/programend.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace pv;

namespace {

class BackupScreensTest : public pvtest::BackupTest {};

TEST_F(BackupScreensTest, TheBackupWindowReportsAndTheAutomaticOneClosesByItself) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "from the menu");
        Tfcopiaseg window(setup(), automatic);
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Copia de Seguridad"));
        ASSERT_TRUE(window.ready());
        EXPECT_TRUE(window.startButton()->isEnabled());
        EXPECT_TRUE(window.reportView()->toPlainText().endsWith(
            QStringLiteral("Preparado para iniciar la copia de seguridad.")));
        window.startButton()->click();
        EXPECT_TRUE(window.done());
        EXPECT_EQ(window.status(), QStringLiteral("Terminado"));
        EXPECT_TRUE(
            window.reportView()->toPlainText().contains(QStringLiteral("Copia de seguridad terminada.")));
        EXPECT_TRUE(window.quitButton()->isEnabled());
        EXPECT_EQ(window.isVisible(), !automatic) << "only the automatic backup closes by itself";
    }
}

// A database's error is asked on the window's thread while the backup waits; the other
// databases are still written but no generation moves, and the automatic window stays open.
TEST_F(BackupScreensTest, ADatabasesErrorIsAskedAndTheWindowStays) {
    QFile::rename(folder.documentsDatabase(), folder.documentsDatabase() + QStringLiteral(".fuera"));
    Tfcopiaseg window(setup(), true);
    window.show();
    window.startButton()->click();
    EXPECT_FALSE(window.done());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.status(), QStringLiteral("Terminado con errores"));
    EXPECT_FALSE(QFile::exists(generationFolder(setup().folder, 1) + QStringLiteral("/pulvana.gbk")));
    QFile::rename(folder.documentsDatabase() + QStringLiteral(".fuera"), folder.documentsDatabase());
}

TEST_F(BackupScreensTest, TheRestoreWindowAsksReplacesAndEndsTheProgram) {
    {
        Tfcopiasegrest empty(
            setup(), [] {}, [] {});
        EXPECT_FALSE(empty.ready()) << "no backup yet";
        EXPECT_FALSE(empty.startButton()->isEnabled());
    }
    ASSERT_TRUE(backUp());
    write(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));
    int released = 0;
    int logReopened = 0;
    Tfcopiasegrest window(
        setup(), [&released] { ++released; }, [&logReopened] { ++logReopened; });
    window.show();
    ASSERT_TRUE(window.ready());

    ui->thenAnswer(Answer::No);
    window.startButton()->click();
    EXPECT_FALSE(window.restored()) << "No: nothing happens";
    EXPECT_EQ(patientName(1), QStringLiteral("CAMBIADA"));

    ui->thenAnswer(Answer::Yes);
    window.startButton()->click();
    ASSERT_TRUE(window.restored()) << window.reportView()->toPlainText().toStdString();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(logReopened, 1);
    EXPECT_EQ(patientName(1), QStringLiteral("ANA"));
    EXPECT_EQ(window.status(), QStringLiteral("Terminado"));

    ui->clear();
    try {
        window.quitButton()->click();
        FAIL() << "the program goes on after a restore";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("El programa se va a cerrar.")});
}

// The second database's file cannot be replaced once the connections are closed: the first is
// put back, the window says why and that the data are as they were, and the program ends.
TEST_F(BackupScreensTest, ARestoreThatFailsAfterClosingTheConnectionsSaysWhatHappenedAndEnds) {
    ASSERT_TRUE(backUp());
    write(QStringLiteral("update pacientes set nombre='CAMBIADA' where historia=1"));
    ASSERT_TRUE(QDir().mkpath(folder.documentsDatabase() + QStringLiteral(".antes/ocupado")));
    int released = 0;
    int logReopened = 0;
    Tfcopiasegrest window(
        setup(), [&released] { ++released; }, [&logReopened] { ++logReopened; });
    window.show();
    ASSERT_TRUE(window.ready());
    ui->thenAnswer(Answer::Yes);
    window.startButton()->click();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(logReopened, 0);
    EXPECT_EQ(patientName(1), QStringLiteral("CAMBIADA"));
    EXPECT_EQ(window.status(), QStringLiteral("Terminado con errores"));
    ASSERT_FALSE(ui->shown().empty());
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
    EXPECT_EQ(
        ui->texts().last(),
        QStringLiteral("No se ha podido restaurar la copia de seguridad.\n\nNo se ha podido poner la copia "
                       "restaurada en el lugar de ") +
            folder.documentsDatabase() +
            QStringLiteral(".\n\nSus datos actuales siguen como estaban. Vea el informe de la "
                           "restauración."));

    ui->clear();
    try {
        window.quitButton()->click();
        FAIL() << "the program goes on with its connections closed";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("El programa se va a cerrar.")});
}

} // namespace
