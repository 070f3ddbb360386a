#include "backup/backuprun.h"

#include "backup/backupreport.h"
#include "config/runstate.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/databasepath.h"
#include "platform/fb/error.h"
#include "platform/fb/services.h"
#include "platform/runtime/uiservice.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace pv {

namespace {

// A file beside the database's own location: through the same server, when it has one.
QString besideOnItsServer(const QString& database, const QString& file) {
    fb::DatabasePath path = fb::DatabasePath::parse(database);
    path.file = file;
    return path.location();
}

} // namespace

BackupRun::BackupRun(BackupSetup setup, BackupReport& report) : setup_(std::move(setup)), report_(report) {}

QString BackupRun::reportFile() const {
    return generationFolder(setup_.folder, 1) + u'/' + kBackupReportFile;
}

QString BackupRun::stagingFolder() const {
    return setup_.folder + QStringLiteral("/Copia.nueva");
}

QString BackupRun::asideFolder() const {
    return setup_.folder + QStringLiteral("/Copia.antigua");
}

bool BackupRun::prepare() {
    const QString& folder = setup_.folder;
    if (const QString problem = backupFolderProblem(folder); !problem.isEmpty()) {
        ui().message(MessageKind::Warning, QStringLiteral("¡ Atención !"), problem);
        return false;
    }
    if (!QDir(folder).exists()) {
        ui().message(MessageKind::Warning, QStringLiteral("¡ Atención !"),
                     QStringLiteral("No existe la carpeta para copias de seguridad") + blankLine() + folder +
                         blankLine() + QStringLiteral("Revise su configuración de copias de seguridad."));
        return false;
    }
    report_.line(QStringLiteral("Bases de datos que se van a copiar:"));
    report_.line();
    for (const BackupDatabase& database : setup_.databases)
        report_.line(database.path);
    report_.line();
    report_.line(QStringLiteral("Comprobando estructura de carpetas para copias de seguridad ..."));
    report_.line();
    // Before the missing generation folders are made: one of them may be the gap of a move of the
    // folders that was cut short.
    finishInterruptedRotation();
    bool failed = false;
    for (int n = 1; n <= kBackupGenerations; ++n) {
        const QString generation = generationFolder(folder, n);
        if (QDir(generation).exists()) {
            report_.line(QStringLiteral("Carpeta ") + generation + QStringLiteral(" Ok"));
        } else if (QDir().mkpath(generation)) {
            report_.line(QStringLiteral("Carpeta ") + generation + QStringLiteral(" creada."));
        } else {
            report_.line(QStringLiteral("*** ERROR *** al crear la carpeta ") + generation);
            failed = true;
        }
    }
    // What an interrupted backup left behind never became a generation.
    if (QDir(stagingFolder()).exists() && QDir(stagingFolder()).removeRecursively())
        report_.line(
            QStringLiteral("Se ha eliminado una copia de seguridad anterior que no llegó a terminar."));
    report_.line();
    report_.line(QStringLiteral("Comprobacion terminada."));
    report_.line();
    if (failed) {
        report_.line(
            QStringLiteral("No se han podido crear las carpetas para la copia de seguridad. Compruebe "
                           "que tiene permisos de escritura en la carpeta ") +
            folder);
        return false;
    }
    report_.line(QStringLiteral("Preparado para iniciar la copia de seguridad."));
    return true;
}

bool BackupRun::run() {
    if (TpvLog::exists())
        TpvLog::instance().post(runState().CurrentUserId, LogCopiaDeSeguridad,
                                QStringLiteral("CARPETA=") + setup_.folder);
    intact_ = true;
    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    bool complete = QDir().mkpath(staging);
    if (complete) {
        const bool throughServer =
            std::any_of(setup_.databases.begin(), setup_.databases.end(),
                        [](const BackupDatabase& d) { return fb::DatabasePath::parse(d.path).isRemote(); });
        // The database server writes the backups of its databases, as its own user: the staging
        // folder is open to it while the backups are written. The backups keep the server's
        // permissions when the folder becomes Copia1.
        if (throughServer)
            QFile::setPermissions(
                staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        // Every database is tried: the report then tells which ones can be backed up.
        for (const BackupDatabase& database : setup_.databases) {
            report_.line();
            report_.heading(database.path);
            report_.line();
            if (!backUp(database, staging + u'/' + database.backupName))
                complete = false;
        }
        if (throughServer)
            QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
    } else {
        report_.stamped(QStringLiteral("*** ERROR *** al crear la carpeta ") + staging);
    }
    if (complete && !rotate())
        complete = false;
    if (!complete) {
        QDir(staging).removeRecursively();
        keepFailedReport();
        return false;
    }
    report_.stamped(QStringLiteral("Copia de seguridad terminada."));
    report_.line();
    report_.stamped(QStringLiteral("Se ha generado el fichero ") + reportFile());
    if (!report_.saveTo(reportFile()))
        report_.stamped(QStringLiteral("*** ERROR *** al guardar el fichero ") + reportFile());
    return true;
}

// The newest generation's report keeps what happened since: the failed run is added to it.
void BackupRun::keepFailedReport() {
    report_.line();
    report_.stamped(QStringLiteral("Se añade este informe al fichero ") + reportFile());
    if (intact_)
        report_.stamped(QStringLiteral("La copia de seguridad NO se ha completado. Las copias de seguridad "
                                       "anteriores se conservan sin cambios."));
    else
        report_.stamped(
            QStringLiteral("La copia de seguridad NO se ha completado y algunas carpetas de copias "
                           "de seguridad no han podido volver a su sitio: revise las carpetas de ") +
            setup_.folder + QStringLiteral(" con los errores de arriba."));
    if (!report_.appendTo(reportFile()))
        report_.stamped(QStringLiteral("*** ERROR *** al guardar el fichero ") + reportFile());
}

bool BackupRun::backUp(const BackupDatabase& database, const QString& file) {
    try {
        fb::backupDatabase(database.path, file, setup_.credentials,
                           [this](const QString& line) { report_.stamped(line); });
        verify(database, file);
        return true;
    } catch (const fb::Error& e) {
        // What was written of it is of no use, and the others may need its room.
        QFile::remove(file);
        // The report keeps the engine's own words; the user is told what they mean.
        report_.stamped(QStringLiteral("*** ERROR *** ") + e.message());
        const QString text =
            QStringLiteral("Ha ocurrido el siguiente error al iniciar la copia de seguridad :") +
            blankLine() + e.userText(QStringLiteral("la copia de seguridad de ") + database.path) +
            blankLine() +
            QStringLiteral("Por motivos de seguridad, este error es normal si está intentando hacer una "
                           "copia de seguridad desde un ordenador que no es el servidor.") +
            lineBreak() +
            QStringLiteral("Si desea realizar copias de seguridad desde ordenadores que no son el "
                           "servidor, póngase en contacto con su distribuidor");
        if (warning_)
            warning_(QStringLiteral("Info"), text);
        else
            ui().message(MessageKind::Warning, QStringLiteral("Info"), text);
        return false;
    }
}

void BackupRun::verify(const BackupDatabase& database, const QString& file) {
    report_.stamped(QStringLiteral("Comprobando la copia ") + database.backupName + QStringLiteral(" ..."));
    const QString scratch = stagingFolder() + QStringLiteral("/comprobacion.fdb");
    QFile::remove(scratch);
    fb::RestoreOptions options;
    options.withoutIndexes = true;
    try {
        fb::restoreDatabase(file, besideOnItsServer(database.path, scratch), setup_.credentials, options);
    } catch (const fb::Error&) {
        QFile::remove(scratch);
        report_.stamped(QStringLiteral("*** ERROR *** La copia ") + database.backupName +
                        QStringLiteral(" no se puede leer completa."));
        throw;
    }
    QFile::remove(scratch);
    report_.stamped(QStringLiteral("Copia ") + database.backupName + QStringLiteral(" comprobada."));
}

// The generations move along folder by folder; the oldest is only set aside until the new one is
// Copia1, so each move can be undone.
bool BackupRun::rotate() {
    const QString& folder = setup_.folder;
    std::vector<std::pair<QString, QString>> moves{
        {generationFolder(folder, kBackupGenerations), asideFolder()}};
    for (int n = kBackupGenerations - 1; n >= 1; --n)
        moves.emplace_back(generationFolder(folder, n), generationFolder(folder, n + 1));
    moves.emplace_back(stagingFolder(), generationFolder(folder, 1));
    std::vector<std::pair<QString, QString>> done;
    for (const auto& [from, to] : moves) {
        if (!QDir(from).exists())
            continue; // a generation folder removed by hand since the check
        if (QDir().rename(from, to)) {
            done.emplace_back(from, to);
            continue;
        }
        report_.stamped(QStringLiteral("*** ERROR *** al mover ") + from + QStringLiteral(" a ") + to);
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            if (!QDir().rename(it->second, it->first)) {
                report_.stamped(QStringLiteral("*** ERROR *** al devolver ") + it->second +
                                QStringLiteral(" a ") + it->first);
                intact_ = false;
            }
        return false;
    }
    if (!QDir(asideFolder()).removeRecursively())
        report_.stamped(QStringLiteral("*** ERROR *** al eliminar la copia de seguridad más antigua en ") +
                        asideFolder());
    return true;
}

// A backup stopped while its generations moved along left the oldest aside and one generation
// folder missing: the folders below the gap still have to move, and the new one, complete before
// the moves began, becomes Copia1. With no gap the moves had ended and only the oldest is left.
void BackupRun::finishInterruptedRotation() {
    const QString& folder = setup_.folder;
    if (!QDir(asideFolder()).exists())
        return;
    int gap = 0;
    for (int n = 1; n <= kBackupGenerations && gap == 0; ++n)
        if (!QDir(generationFolder(folder, n)).exists())
            gap = n;
    if (gap > 0 && QDir(stagingFolder()).exists()) {
        bool moved = true;
        for (int n = gap - 1; n >= 1 && moved; --n)
            moved = QDir().rename(generationFolder(folder, n), generationFolder(folder, n + 1));
        moved = moved && QDir().rename(stagingFolder(), generationFolder(folder, 1));
        if (!moved) {
            report_.line(
                QStringLiteral("*** ERROR *** No se han podido terminar de mover las carpetas de una "
                               "copia de seguridad que se interrumpió: revise las carpetas de ") +
                folder);
            return;
        }
        report_.line(QStringLiteral("Se ha terminado de colocar en ") + generationFolder(folder, 1) +
                     QStringLiteral(" una copia de seguridad que se interrumpió mientras se movían las "
                                    "carpetas."));
    }
    if (!QDir(asideFolder()).removeRecursively())
        report_.line(QStringLiteral("*** ERROR *** al eliminar la copia de seguridad más antigua en ") +
                     asideFolder());
}

} // namespace pv
