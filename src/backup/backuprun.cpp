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
    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    bool complete = QDir().mkpath(staging);
    if (complete &&
        std::any_of(setup_.databases.begin(), setup_.databases.end(),
                    [](const BackupDatabase& d) { return fb::DatabasePath::parse(d.path).isRemote(); }))
        // The database server writes the backups of its databases, as its own user: the staging
        // folder is open to it while the backup runs (it goes afterwards). The backups keep the
        // server's permissions when they move to Copia1.
        QFile::setPermissions(staging,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    if (!complete)
        report_.stamped(QStringLiteral("*** ERROR *** al crear la carpeta ") + staging);
    for (const BackupDatabase& database : setup_.databases) {
        if (!complete)
            break;
        report_.line();
        report_.heading(database.path);
        report_.line();
        if (!backUp(database, staging + u'/' + database.backupName))
            complete = false;
    }
    if (!complete) {
        QDir(staging).removeRecursively();
        report_.line();
        report_.stamped(QStringLiteral("La copia de seguridad NO se ha completado. Las copias de seguridad "
                                       "anteriores se conservan sin cambios."));
        return false;
    }
    if (!rotate()) {
        // A file that could not move stays where it was; nothing is deleted but the oldest copy.
        report_.line();
        report_.stamped(QStringLiteral("La copia de seguridad NO se ha completado: revise las carpetas de "
                                       "copias de seguridad."));
        return false;
    }
    QDir(staging).removeRecursively();
    report_.stamped(QStringLiteral("Copia de seguridad terminada."));
    report_.line();
    report_.stamped(QStringLiteral("Se ha generado el fichero ") + reportFile());
    if (!report_.saveTo(reportFile()))
        report_.stamped(QStringLiteral("*** ERROR *** al guardar el fichero ") + reportFile());
    return true;
}

bool BackupRun::backUp(const BackupDatabase& database, const QString& file) {
    try {
        fb::backupDatabase(database.path, file, setup_.credentials,
                           [this](const QString& line) { report_.stamped(line); });
        verify(database, file);
        return true;
    } catch (const fb::Error& e) {
        report_.stamped(QStringLiteral("*** ERROR *** ") + e.message());
        const QString text =
            QStringLiteral("Ha ocurrido el siguiente error al iniciar la copia de seguridad :") +
            blankLine() + e.message() + blankLine() +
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
    } catch (const fb::Error& e) {
        QFile::remove(scratch);
        throw fb::Error(QStringLiteral("La copia ") + database.backupName +
                        QStringLiteral(" no se puede leer completa: ") + e.message());
    }
    QFile::remove(scratch);
    report_.stamped(QStringLiteral("Copia ") + database.backupName + QStringLiteral(" comprobada."));
}

bool BackupRun::rotate() {
    QStringList files{kBackupReportFile};
    for (const BackupDatabase& database : setup_.databases)
        files << database.backupName;
    const QString& folder = setup_.folder;
    auto move = [this](const QString& from, const QString& to) {
        QFile::remove(to);
        if (QFile::rename(from, to))
            return true;
        report_.stamped(QStringLiteral("*** ERROR *** al mover ") + from + QStringLiteral(" a ") + to);
        return false;
    };
    for (int n = kBackupGenerations - 1; n >= 1; --n)
        for (const QString& file : files) {
            const QString from = generationFolder(folder, n) + u'/' + file;
            if (QFile::exists(from) && !move(from, generationFolder(folder, n + 1) + u'/' + file))
                return false;
        }
    for (const BackupDatabase& database : setup_.databases)
        if (!move(stagingFolder() + u'/' + database.backupName,
                  generationFolder(folder, 1) + u'/' + database.backupName))
            return false;
    return true;
}

} // namespace pv
