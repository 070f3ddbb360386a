/*
 * Runs one program start as a fixed chain of steps, and each step records its name in the trace
 * before it acts. run() calls them in an order where each step relies on what earlier steps built.
 * The config object comes before the write test and the initialisation file. The credentials read
 * from that file come before the databases are created and connected. The data module comes before
 * the upgrades, the practice settings and the purge. A step that finds the run cannot go on shows
 * its message and calls endRun, so later steps never run and the members they would set stay
 * empty.
 */
#include "app/startup.h"

#include "app/tfsplash.h"
#include "app/wagendapurge.h"
#include "common/defaulttemplates.h"
#include "config/inisettings.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "db/firstrun.h"
#include "db/practicesettings.h"
#include "db/upgrade.h"
#include "log/tpvlog.h"
#include "platform/crypto/tpvencrypt.h"
#include "platform/fb/error.h"
#include "platform/ini/inifile.h"
#include "platform/report/report.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace pv {

namespace {

// Shared exit for every step that cannot go on, so each fatal case ends the program with code 1.
[[noreturn]] void endRun() {
    endProgram(1);
}

} // namespace

StartupSequence::StartupSequence(StartupOptions options) : options_(std::move(options)) {}

StartupSequence::~StartupSequence() = default;

// After this, splash_ is empty, so the progress callback in createDatabases would show nothing if
// it ran again.
std::unique_ptr<TFsplash> StartupSequence::takeSplash() {
    return std::move(splash_);
}

void StartupSequence::run() {
    showSplash();
    RunState& run = runState();
    // Cleared first so that only this run's upgrades can set it; upgrade() ends the run as soon as
    // it is true.
    run.RestartRequired = false;
    checkDateFormat();
    // Must exist before writeTest, because every later step reads PathExe, iniPath or Distribuidor
    // from it.
    config_ = std::make_unique<TpvConfig>(options_.programFolder);
    step("config");
    writeTest();
    readIni();
    run.ParagraphFont = defaultParagraphFont();
    run.TitleFont = defaultTitleFont();
    createDatabases();
    connect();
    upgrade();
    openLog();
    templateFolder();
    practiceSettings();
    purgeWagenda();
}

void StartupSequence::showSplash() {
    // The cast is null under a plain QCoreApplication, so no display name is set without a GUI.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Pulvana 2016"));
    if (options_.showSplash) {
        // The folder is turned into a prefix with forward slashes and a trailing slash, e.g.
        // "C:\App" becomes "C:/App/", and the splash then appends "splash.jpg".
        splash_ = std::make_unique<TFsplash>(QDir::fromNativeSeparators(options_.programFolder) + u'/');
        splash_->show();
        // Painted at once, because the long steps that follow may keep the event loop from
        // painting it.
        splash_->repaint();
    }
    step("splash");
}

void StartupSequence::checkDateFormat() {
    step("dateFormat");
    // Only this exact text passes; any other format, e.g. "d/M/yyyy", gets a warning, but the run
    // still goes on.
    if (options_.shortDateFormat == QLatin1String("dd/MM/yyyy"))
        return;
    ui().warning(
        QStringLiteral("Su formato de fecha actual es ") + options_.shortDateFormat + blankLine() +
        QStringLiteral("Pulvana está diseñado para trabajar con el formato dd/mm/yyyy") + blankLine() +
        QStringLiteral(
            "No podemos garantizar que los procesos que involucran fechas funcionen correctamente."));
}

void StartupSequence::writeTest() {
    step("writeTest");
    const QString path = config_->PathExe + QStringLiteral("Test.ini");
    // Proves the program folder is writable by writing a throwaway entry. An IniError ends the
    // run, and on success the file is deleted again.
    try {
        IniFile(path).writeString(QStringLiteral("Test"), QStringLiteral("PruebaEscritura"),
                                  QStringLiteral("Ok"));
    } catch (const IniError&) {
        ui().message(
            MessageKind::Error, QStringLiteral("Info"),
            QStringLiteral("Parece que no tiene permisos de escritura en la carpeta de instalación del "
                           "programa.") +
                lineBreak() + cannotGoOn());
        endRun();
    }
    QFile::remove(path);
}

void StartupSequence::readIni() {
    step("ini");
    // The damaged-file check comes first and its text is shown as is. The read then fills the run
    // state and returns empty text on success.
    if (const QString damaged = damagedInitialisationFile(*config_); !damaged.isEmpty()) {
        ui().message(MessageKind::Error, QStringLiteral("Info"), damaged);
        endRun();
    }
    const QString error = readInitialisationFile(*config_, runState());
    if (!error.isEmpty()) {
        ui().message(
            MessageKind::Error, QStringLiteral("Info"),
            QStringLiteral("Ha ocurrido el siguiente error :") + blankLine() + error + blankLine() +
                QStringLiteral("Parece que no tiene permisos de escritura en los ficheros de la carpeta de "
                               "instalación del programa.") +
                lineBreak() + cannotGoOn());
        endRun();
    }
    const IniFile ini(config_->iniPath());
    // createDatabases, connect and openLog all use these credentials, so they must be read here,
    // before those steps.
    credentials_ = fb::Credentials::configured(&ini);
}

void StartupSequence::createDatabases() {
    step("createDatabases");
    // The splash says what is being made, and stays painted while it is.
    const auto progress = [this](const QString& text) {
        // splash_ is checked on each call, so with the splash turned off the progress text is
        // simply dropped.
        if (splash_)
            splash_->showMessage(text, Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
    };
    // A false result ends the run; no message is shown from here.
    if (!CreateMissingDatabases(*config_, runState(), credentials_, progress))
        endRun();
}

void StartupSequence::connect() {
    step("connect");
    dm_ = std::make_unique<Tdm>(runState(), credentials_);
    // A failed connection is seen only through isConnected(), and the run ends at once.
    if (!dm_->isConnected())
        endRun();
}

void StartupSequence::upgrade() {
    step("upgrade");
    RunState& run = runState();
    // Each upgrade may set RestartRequired. The run ends right after the first one that does, so
    // in that case the documents database and the billing rows wait for a later start.
    UpgradeMainDatabase(*dm_, run);
    if (run.RestartRequired)
        endRun();
    UpgradeDocumentsDatabase(*dm_, run);
    if (run.RestartRequired)
        endRun();
    RestoreBaseBillingRows(*dm_);
}

void StartupSequence::openLog() {
    step("log");
    // Opened only after the upgrades, on the log database path that readIni put into the run
    // state.
    log_ = std::make_unique<TpvLog>(runState().PathDbLog, credentials_);
}

void StartupSequence::templateFolder() {
    step("templateFolder");
    // What PDFs say about themselves unless a screen sets its own author and subject.
    const QString maker = QStringLiteral("Pulvana ") + config_->Distribuidor.UrlCorta;
    report::setDefaultPdfMetadata({QString(), maker, QStringLiteral("FastReport PDF export"), maker});
    const QString folder = config_->PathExe + QStringLiteral("fr3");
    // mkpath also succeeds when the folder already exists. On failure only the templates are
    // skipped, and the run goes on.
    if (!QDir().mkpath(folder)) {
        ui().warning(QStringLiteral("No se ha podido crear el directorio para plantillas fr3 en") +
                     blankLine() + folder + blankLine() + QStringLiteral("Compruebe que tiene permisos."));
        return;
    }
    writeMissingDefaultTemplates(folder + u'/');
}

void StartupSequence::practiceSettings() {
    step("practiceSettings");
    const IniFile ini(config_->iniPath());
    // A true result means the settings loaded. A false one is taken as a new database: first-run
    // content is written, and "firstRun" appears in the trace.
    if (LoadPracticeSettings(*dm_, *config_, runState(), TpvEncrypt::configured(&ini)))
        return;
    step("firstRun");
    WriteFirstRunContent(*dm_, config_->PathExe);
}

void StartupSequence::purgeWagenda() {
    step("purgeWagenda");
    // Only fb::Error is caught; any other exception still leaves run().
    try {
        PurgeWagendaHistory(*dm_);
    } catch (const fb::Error& e) {
        // Daily maintenance must not keep the practice from working: report and go on.
        ui().error(e.userText(QStringLiteral("la base de datos principal")));
    }
}

} // namespace pv
