// Where the databases and templates are, and the workstation's settings, read from the
// initialisation file at start.

#include "config/inisettings.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// Each test gets its own empty temporary folder as the program folder, with a TpvConfig rooted
// there and a fresh RunState, so no ini file exists until a test writes one.
class IniSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The program folder with a trailing slash, because the expected paths below are built by
    // plain concatenation.
    QString exe = folder.path() + u'/';
    TpvConfig config{folder.path()};
    RunState run;

    // Writes the bytes exactly as given, so each test controls the CRLF line endings and the keys.
    // writeIni and ini() both use pulvana.ini in the program folder.
    void writeIni(const QByteArray& content) {
        QFile f(exe + QStringLiteral("pulvana.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    QByteArray ini() {
        QFile f(exe + QStringLiteral("pulvana.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(IniSettingsTest, WithoutAFileEverythingIsInTheProgramFolderAndTheKeysAreWritten) {
    // An empty string means no error, because failures come back as text rather than as an
    // exception.
    EXPECT_EQ(readInitialisationFile(config, run), QString());
    EXPECT_EQ(run.PathDb, exe + QStringLiteral("pulvana.db"));
    EXPECT_FALSE(run.PathDbInIni);
    EXPECT_EQ(run.PathDbDoc, exe + QStringLiteral("pulvanadoc.db"));
    EXPECT_EQ(run.PathDbLog, exe + QStringLiteral("logs.db"));
    EXPECT_EQ(run.PathFr3, exe + QStringLiteral("fr3/"));
    // With no file, one is written holding the four [General] path keys with empty values on CRLF
    // lines. The paths in RunState meanwhile fall back to the program folder.
    EXPECT_EQ(ini(), QByteArray("[General]\r\nPathDb=\r\nPathDbDoc=\r\nPathDbLog=\r\nPathFr3=\r\n"));
    EXPECT_EQ(run.ImpEtiPac, -1);
    EXPECT_EQ(run.CopiasInforme, 1);
    EXPECT_EQ(run.MemoColor, 16777215);
    // Reading the file sets 96 when the key is missing, unlike the constructor's 128 checked in
    // TpvConfigTest.
    EXPECT_EQ(config.SombraAlpha, 96);
    EXPECT_EQ(config.RicheditAlt, QStringLiteral("C"));
    EXPECT_EQ(config.TabletClipboard, 1);
}

// The documents and log paths are derived from the folder part of PathDb, keeping any server
// prefix and replacing only the file name.
TEST_F(IniSettingsTest, DocumentsAndLogFollowTheMainDatabaseFolder) {
    const struct {
        const char* pathDb;
        const char* doc;
        const char* log;
    } cases[] = {
        {"servidor:/datos/pulvana.db", "servidor:/datos/pulvanadoc.db", "servidor:/datos/logs.db"},
        {"192.168.1.5/3051:C:\\Pulvana\\p.db", "192.168.1.5/3051:C:\\Pulvana\\pulvanadoc.db",
         "192.168.1.5/3051:C:\\Pulvana\\logs.db"},
        {"servidor:pulvana", "servidor:pulvanadoc.db", "servidor:logs.db"},
        {"/srv/pulvana/main.fdb", "/srv/pulvana/pulvanadoc.db", "/srv/pulvana/logs.db"},
    };
    // "servidor:pulvana" has no slash, so its folder part ends at the colon and the derived names
    // follow "servidor:" directly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pathDb);
        writeIni(QByteArray("[General]\r\nPathDb=") + c.pathDb + "\r\n");
        // A new RunState for each case, so no path derived in an earlier case carries over.
        RunState fresh;
        EXPECT_EQ(readInitialisationFile(config, fresh), QString());
        EXPECT_TRUE(fresh.PathDbInIni);
        EXPECT_EQ(fresh.PathDb, QString::fromUtf8(c.pathDb));
        EXPECT_EQ(fresh.PathDbDoc, QString::fromUtf8(c.doc));
        EXPECT_EQ(fresh.PathDbLog, QString::fromUtf8(c.log));
    }
}

TEST_F(IniSettingsTest, ReadsTheWorkstationKeys) {
    writeIni(
        "[General]\r\nPathDb=/d/p.db\r\nPathDbDoc=/e/doc.db\r\nPathDbLog=/f/l.db\r\nPathFr3=/plantillas\r\n"
        "[Config]\r\nCopiasInforme=2\r\nCopiasEtiVis=3\r\nCopiasEtiPac=4\r\nImpEtiVis=1\r\nImpEtiPac=0\r\n"
        "DobleClic=6\r\nMemoColor=255\r\nRicheditAlt=1\r\nPathGbk=/copias/\r\nAutoBackupIn=1\r\n"
        "AutoBackupOut=0\r\n"
        "[Sombra]\r\nActivo=1\r\nAlpha=200\r\n"
        "[Tablet]\r\nExe=/opt/firma\r\nDirTmp=/tmp/firma\r\nCopiar=1\r\nDirCopiar=/copias\r\nAddDoc=1\r\n"
        "Eliminar=1\r\nClipboard=2\r\nNoInfo=1\r\n"
        "[Registro]\r\nNombre=Clínica Ejemplo\r\n");
    EXPECT_EQ(readInitialisationFile(config, run), QString());
    EXPECT_EQ(run.PathDbDoc, QStringLiteral("/e/doc.db"));
    EXPECT_EQ(run.PathDbLog, QStringLiteral("/f/l.db"));
    // PathFr3 gets a trailing slash when the file lacks one, while PathGbk already has it and is
    // kept as it is.
    EXPECT_EQ(run.PathFr3, QStringLiteral("/plantillas/"));
    EXPECT_EQ(run.CopiasInforme, 2);
    EXPECT_EQ(run.CopiasEtiVis, 3);
    EXPECT_EQ(run.CopiasEtiPac, 4);
    EXPECT_EQ(run.ImpEtiVis, 1);
    EXPECT_EQ(run.ImpEtiPac, 0);
    EXPECT_EQ(run.DobleClic, 6);
    EXPECT_EQ(run.MemoColor, 255);
    EXPECT_EQ(run.PathGbk, QStringLiteral("/copias/"));
    EXPECT_TRUE(run.AutoBackupIn);
    EXPECT_FALSE(run.AutoBackupOut);
    // RicheditAlt=1 becomes "F", whereas a missing key gives "C".
    EXPECT_EQ(config.RicheditAlt, QStringLiteral("F"));
    EXPECT_TRUE(config.SombraActivo);
    EXPECT_EQ(config.SombraAlpha, 200);
    EXPECT_EQ(config.TabletExe, QStringLiteral("/opt/firma"));
    EXPECT_EQ(config.TabletDirTmp, QStringLiteral("/tmp/firma"));
    EXPECT_TRUE(config.TabletCopiar);
    EXPECT_EQ(config.TableDirCopiar, QStringLiteral("/copias"));
    EXPECT_TRUE(config.TabletAddDoc);
    EXPECT_TRUE(config.TabletEliminar);
    EXPECT_EQ(config.TabletClipboard, 2);
    EXPECT_TRUE(config.TabletNoInfo);
    // The registered name is read as UTF-8, keeping its accented letter.
    EXPECT_EQ(config.Rnom(), QStringLiteral("Clínica Ejemplo"));
}

TEST_F(IniSettingsTest, UnwritablePathDbKeyIsReported) {
    // A folder that is not there cannot take the file: the same failure as a read-only one,
    // without depending on who runs the test.
    TpvConfig elsewhere(folder.filePath(QStringLiteral("missing/folder")));
    // The failure comes back as message text that names the ini file.
    const QString error = readInitialisationFile(elsewhere, run);
    EXPECT_TRUE(error.contains(QLatin1String("pulvana.ini"))) << error.toStdString();
}

TEST(TpvConfigTest, DefaultsOfTheConstructor) {
    TpvConfig config(QStringLiteral("/opt/pulvana"));
    // The constructor appends a slash to the folder it is given, and iniPath is that folder plus
    // pulvana.ini.
    EXPECT_EQ(config.PathExe, QStringLiteral("/opt/pulvana/"));
    EXPECT_EQ(config.iniPath(), QStringLiteral("/opt/pulvana/pulvana.ini"));
    EXPECT_EQ(config.Distribuidor.Codigo, 1);
    EXPECT_EQ(config.Distribuidor.NomComercial, QStringLiteral("Pulvana 2016"));
    EXPECT_EQ(config.Distribuidor.Banner, QStringLiteral("  P u l v a n a   2 0 1 6"));
    EXPECT_TRUE(config.LopdAvisar);
    EXPECT_EQ(config.SombraAlpha, 128);
    EXPECT_TRUE(config.AgendaPermisoUsuarios);
    // Constructing this TpvConfig makes it the one that instance() returns.
    EXPECT_EQ(&TpvConfig::instance(), &config);
}

// The folder part keeps its delimiter: it runs up to and including the last slash, backslash or
// drive colon. A bare file name yields an empty string.
TEST(FolderPart, CutsAtTheLastDelimiterOrDriveColon) {
    EXPECT_EQ(folderPart(QStringLiteral("/a/b/c.db")), QStringLiteral("/a/b/"));
    // With no slash the drive colon is the cut, so "C:x.db" gives "C:".
    EXPECT_EQ(folderPart(QStringLiteral("C:x.db")), QStringLiteral("C:"));
    EXPECT_EQ(folderPart(QStringLiteral("C:\\a\\x.db")), QStringLiteral("C:\\a\\"));
    EXPECT_EQ(folderPart(QStringLiteral("x.db")), QString());
}

} // namespace
