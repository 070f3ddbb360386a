// The start-up sequence: its order, a new installation, a second start, and each step that ends
// the run, with the messages the user sees.

#include "app/startup.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "platform/fb/attachment.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/programend.h"
#include "support/programfolder.h"
#include "support/scriptedui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace pv;
using pvtest::ProgramFolder;
using pvtest::ScriptedUi;

namespace {

StartupOptions optionsFor(const ProgramFolder& folder,
                          const QString& dateFormat = QStringLiteral("dd/MM/yyyy")) {
    // The date format stands for the one the system reports. The default is the format the program
    // expects, so only the warning test passes another.
    return {folder.path(), dateFormat, false};
}

// Step names that StartupSequence records in trace() during a run that gets through every step, in
// order. The tests append firstRun on a new installation and purgeWagenda after each run here that
// completes.
const QStringList kFullRun = {QStringLiteral("splash"),
                              QStringLiteral("dateFormat"),
                              QStringLiteral("config"),
                              QStringLiteral("writeTest"),
                              QStringLiteral("ini"),
                              QStringLiteral("createDatabases"),
                              QStringLiteral("connect"),
                              QStringLiteral("upgrade"),
                              QStringLiteral("log"),
                              QStringLiteral("templateFolder"),
                              QStringLiteral("practiceSettings")};

class StartupTest : public ::testing::Test {
protected:
    // Each test starts with a cleared run state and a fresh scripted UI, whose shown() list holds
    // every message box; checks that nothing was asked rely on it starting empty.
    void SetUp() override {
        resetRunState();
        ui = &ScriptedUi::install();
    }
    ScriptedUi* ui = nullptr;
};

TEST_F(StartupTest, ANewInstallationIsSetUpInOrder) {
    // Databases::None leaves the folder without databases, so the run takes the new-installation
    // path that adds firstRun.
    ProgramFolder folder(ProgramFolder::Databases::None);
    StartupSequence startup(optionsFor(folder));
    startup.run();
    EXPECT_EQ(startup.trace(),
              (kFullRun + QStringList{QStringLiteral("firstRun"), QStringLiteral("purgeWagenda")}));
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
    for (const char* file : {"pulvana.db", "pulvanadoc.db", "logs.db"})
        EXPECT_TRUE(QFileInfo::exists(folder.file(QString::fromLatin1(file)))) << file;
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("fr3"))).isDir());
    for (const char* file : {"EtiquetaVisita.fr3", "EtiquetaPaciente.fr3", "Cita.fr3"})
        EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("fr3/") + QLatin1String(file)))) << file;
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Test.ini"))));
    // The ini is written with CRLF line ends and every path empty. The checks below show an empty
    // PathDb resolving to the folder's own main database without counting as set in the ini, and
    // an empty PathFr3 resolving to the folder's fr3 subfolder.
    EXPECT_EQ(folder.readFile(QStringLiteral("pulvana.ini")),
              QByteArray("[General]\r\nPathDb=\r\nPathDbDoc=\r\nPathDbLog=\r\nPathFr3=\r\n"));
    EXPECT_TRUE(startup.dm().isConnected());
    EXPECT_TRUE(fb::queryExists(startup.dm().reading(), QStringLiteral("select id from config where id=1")));
    EXPECT_EQ(runState().PathDb, folder.mainDatabase());
    EXPECT_FALSE(runState().PathDbInIni);
    EXPECT_EQ(runState().PathFr3, folder.file(QStringLiteral("fr3/")));
}

TEST_F(StartupTest, ASecondStartCreatesNothing) {
    ProgramFolder folder(ProgramFolder::Databases::None);
    { StartupSequence(optionsFor(folder)).run(); }
    StartupSequence again(optionsFor(folder));
    again.run();
    // The creation steps still appear in the trace; the second run differs only by the missing
    // firstRun and shows no message.
    EXPECT_EQ(again.trace(), (kFullRun + QStringList{QStringLiteral("purgeWagenda")}));
    EXPECT_TRUE(ui->shown().empty());
}

// An installation that lost the insurer PRIVADO and a payment method gets them back at its next
// start, with nothing to answer.
TEST_F(StartupTest, AStartGivesBackTheBillingRowsAnOlderPracticeLost) {
    ProgramFolder folder(ProgramFolder::Databases::None);
    { StartupSequence(optionsFor(folder)).run(); }
    {
        // Attached directly, without a StartupSequence, and committed so the deletions are in the
        // database before the next start reads it.
        fb::Attachment db = fb::Attachment::attach(folder.mainDatabase());
        fb::Transaction tr(db);
        fb::execute(tr, QStringLiteral("delete from seguros where id=1"));
        fb::execute(tr, QStringLiteral("delete from formaspago where id=3"));
        tr.commit();
    }
    StartupSequence again(optionsFor(folder));
    again.run();
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
    // The rows come back under their old ids with the names checked here.
    EXPECT_TRUE(fb::queryExists(again.dm().reading(),
                                QStringLiteral("select 1 from seguros where id=1 and nombre='PRIVADO'")));
    EXPECT_TRUE(fb::queryExists(again.dm().reading(),
                                QStringLiteral("select 1 from formaspago where id=3 and nombre='TALON'")));
}

TEST_F(StartupTest, AnotherDateFormatIsWarnedAboutAndTheRunGoesOn) {
    // A folder with databases, so the date format is the only thing that differs from a plain
    // second start.
    ProgramFolder folder;
    StartupSequence startup(optionsFor(folder, QStringLiteral("d/M/yy")));
    startup.run();
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(
        ui->shown()[0].text,
        QStringLiteral("Su formato de fecha actual es d/M/yy\n\nPulvana está diseñado para trabajar con el "
                       "formato dd/mm/yyyy\n\nNo podemos garantizar que los procesos que involucran fechas "
                       "funcionen correctamente."));
    // The warning is the only message, and the run still reaches a connection.
    EXPECT_TRUE(startup.dm().isConnected());
}

TEST_F(StartupTest, UnreachableOrAbsentMainDatabaseEndsTheRunAndNothingIsCreated) {
    // A local path in a folder that does not exist and a server-style path naming the local
    // machine; both must end the run at connect.
    for (const char* pathDb : {"/nonexistent/folder/pulvana.db", "127.0.0.1/1:/datos/pulvana.db"}) {
        SCOPED_TRACE(pathDb);
        // The scripted UI belongs to the fixture and outlives each iteration, so it is cleared
        // here; the folder is new each time.
        ui->clear();
        ProgramFolder folder(ProgramFolder::Databases::None);
        folder.writeIni(QByteArray("[General]\r\nPathDb=") + pathDb + "\r\n");
        StartupSequence startup(optionsFor(folder));
        try {
            startup.run();
            FAIL() << "the run went on";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.exitCode, 1);
        }
        // createDatabases comes before connect in kFullRun, yet the check at the end of the
        // iteration finds no *.db file in the folder.
        EXPECT_EQ(startup.trace().last(), QStringLiteral("connect"));
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_TRUE(ui->shown()[0].text.startsWith(
            QStringLiteral("Ha ocurrido un error al conectar con la base de datos\n") +
            QString::fromUtf8(pathDb)));
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.db")}).isEmpty());
    }
}

// Only a new installation gets new databases: a damaged initialisation file, or a main database
// missing beside the installation's other two, stops the run with a message and creates nothing.
TEST_F(StartupTest, ADamagedInstallationIsReportedAndNothingIsCreated) {
    // Each case gives what is damaged, how, the start of the expected error text and the step the
    // run stops at.
    const struct {
        const char* what;
        std::function<void(const ProgramFolder&)> damage;
        const char* message;
        const char* lastStep;
    } cases[] = {
        {"random bytes in the initialisation file",
         [](const ProgramFolder& f) { f.writeIni(QByteArray("\x8f\x01\xfe garbage \xff\x00 PathDb", 24)); },
         "El archivo de configuración ", "ini"},
        {"no General section", [](const ProgramFolder& f) { f.writeIni("[Config]\r\nDobleClic=1\r\n"); },
         "El archivo de configuración ", "ini"},
        {"main database deleted",
         [](const ProgramFolder& f) {
             // A complete ini with empty paths points at the default databases; only the main one
             // is then removed, leaving the other two.
             f.writeIni("[General]\r\nPathDb=\r\nPathDbDoc=\r\nPathDbLog=\r\nPathFr3=\r\n");
             QFile::remove(f.mainDatabase());
         },
         "No se encuentra la base de datos principal ", "createDatabases"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->clear();
        ProgramFolder folder;
        c.damage(folder);
        // Only file names are compared afterwards, so a new file would show but a rewritten one
        // with the same name would not.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);
        StartupSequence startup(optionsFor(folder));
        EXPECT_THROW(startup.run(), ProgramEnd);
        // The last trace entry is the step that stopped the run: ini for an unreadable file,
        // createDatabases when the main database is missing.
        EXPECT_EQ(startup.trace().last(), QString::fromLatin1(c.lastStep));
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].kind, MessageKind::Error);
        EXPECT_TRUE(ui->shown()[0].text.startsWith(QString::fromUtf8(c.message)))
            << ui->shown()[0].text.toStdString();
        EXPECT_TRUE(ui->shown()[0].text.endsWith(cannotGoOn()));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before) << "nothing created or written";
    }
}

TEST_F(StartupTest, UnreachableDocumentsDatabaseEndsTheRun) {
    ProgramFolder folder;
    // Only the documents path is set. The main and log databases stay at their defaults in a
    // folder that has them, so the documents database is the one that fails.
    folder.writeIni("[General]\r\nPathDbDoc=/nonexistent/pulvanadoc.db\r\n");
    StartupSequence startup(optionsFor(folder));
    EXPECT_THROW(startup.run(), ProgramEnd);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.contains(QLatin1String("/nonexistent/pulvanadoc.db")));
}

TEST_F(StartupTest, ACreationFailureEndsTheRun) {
    ProgramFolder folder(ProgramFolder::Databases::None);
    // A link into a folder that does not exist: the log database cannot be created there.
    QFile::link(folder.file(QStringLiteral("no/such/folder/x.db")), folder.logDatabase());
    StartupSequence startup(optionsFor(folder));
    EXPECT_THROW(startup.run(), ProgramEnd);
    EXPECT_EQ(startup.trace().last(), QStringLiteral("createDatabases"));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(
        ui->shown()[0].text.startsWith(QStringLiteral("Ha ocurrido un error al crear las bases de datos.")));
}

// The permission cases run as an ordinary user: root may write anywhere.
void becomeOrdinaryUser() {
    // Only a process running as root drops anything; an ordinary user already meets the permission
    // checks.
    if (geteuid() != 0)
        return;
    const gid_t nogroup = 65534;
    // setgroups and setgid come before setuid because, once setuid gives up root, group changes
    // are no longer permitted. Exit code 3 differs from the expected 1, so a failed drop shows as
    // a failed test.
    if (setgroups(1, &nogroup) != 0 || setgid(nogroup) != 0 || setuid(65534) != 0) {
        std::cerr << "cannot drop privileges";
        std::exit(3);
    }
}

// Runs the start-up as an ordinary user and leaves with its exit code, writing the messages
// shown to standard error for the parent test to match.
[[noreturn]] void runStartupAsOrdinaryUser(const QString& programFolder) {
    // EXPECT_EXIT runs this in a child process, so the dropped privileges and the exit do not
    // touch the test process itself.
    becomeOrdinaryUser();
    ScriptedUi& ui = ScriptedUi::install();
    int code = 0;
    try {
        StartupSequence startup({programFolder, QStringLiteral("dd/MM/yyyy"), false});
        startup.run();
    } catch (const ProgramEnd& end) {
        code = end.exitCode;
    }
    // Each message becomes "caption: text" on standard error, the form the death tests' patterns
    // match.
    for (const auto& shown : ui.shown())
        std::cerr << shown.caption.toStdString() << ": " << shown.text.toStdString() << "\n";
    std::cerr << "databases in the folder: " << QDir(programFolder).entryList({QStringLiteral("*.db")}).size()
              << "\n";
    // Exits with ProgramEnd's code, or 0 when the run completed.
    std::exit(code);
}

void openTo(const QString& path, QFile::Permissions permissions) {
    QFile::setPermissions(path, permissions);
}

TEST_F(StartupTest, AReadOnlyProgramFolderEndsTheRunAtTheWriteTest) {
    ProgramFolder folder(ProgramFolder::Databases::None);
    // Read and enter rights for everyone but write rights for no one, so an ordinary user cannot
    // write in the folder.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    openTo(folder.path(), readOnly);
    // The pattern is a regular expression matched against the child's standard error: the single
    // Info message, then a count of zero databases.
    EXPECT_EXIT(runStartupAsOrdinaryUser(folder.path()), ::testing::ExitedWithCode(1),
                "Info: Parece que no tiene permisos de escritura en la carpeta de instalación del programa.\n"
                "El programa no puede continuar.\nConsulte con el administrador del sistema.\n\n"
                "databases in the folder: 0");
}

TEST_F(StartupTest, AnUnwritableInitialisationFileEndsTheRun) {
    ProgramFolder folder(ProgramFolder::Databases::None);
    folder.writeIni("[General]\r\n[Config]\r\nDobleClic=1\r\n");
    // The folder itself is opened to everyone for writing and only pulvana.ini is made read-only,
    // so the folder write test passes and the failure comes from writing the ini.
    openTo(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                              QFile::ExeOther);
    openTo(folder.file(QStringLiteral("pulvana.ini")),
           QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The .* before pulvana.ini skips the folder path, and (.|\n)* skips the rest of the message
    // across line breaks up to the database count.
    EXPECT_EXIT(
        runStartupAsOrdinaryUser(folder.path()), ::testing::ExitedWithCode(1),
        "Info: Ha ocurrido el siguiente error :\n\nNo se puede escribir en el archivo .*pulvana.ini\n\n"
        "Parece que no tiene permisos de escritura en los ficheros de la carpeta de instalación del "
        "programa.(.|\n)*databases in the folder: 0");
}

} // namespace
