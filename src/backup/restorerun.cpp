/*
 * Restores the three databases from Copia1 in two phases. First, each backup is restored into a
 * ".restaurada" file beside its database and opened as a check. Only when all three succeed does
 * release run, and then each restored file takes its live database's name, with the old data kept
 * under ".antes". A failure in the first phase discards every restored file and leaves the live
 * data alone. A failure during the swaps undoes the swaps already made, and changed_ lists the
 * databases that could not be put back. problem_ holds the text for the user after prepare or run
 * fails.
 */
#include "backup/restorerun.h"

#include "backup/backupreport.h"
#include "config/runstate.h"
#include "platform/fb/attachment.h"
#include "platform/fb/databasepath.h"
#include "platform/fb/error.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/services.h"
#include "platform/fb/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pv {

namespace {

// The suffix goes on the file part, so a location with a server keeps its server. For example,
// "/d/p.fdb" with ".antes" names "/d/p.fdb.antes".
QString withSuffix(const QString& database, const char* suffix) {
    fb::DatabasePath path = fb::DatabasePath::parse(database);
    path.file += QLatin1String(suffix);
    return path.location();
}

// The file a database location names, as this computer sees it.
QString fileOf(const QString& database) {
    return fb::DatabasePath::parse(database).file;
}

// Whether this computer can put a restored file in the place of a database's own: a local
// database, or one on a server whose file it reaches by the same full path (a server running
// here). An alias names no file here.
bool replaceableHere(const QString& database) {
    const fb::DatabasePath path = fb::DatabasePath::parse(database);
    // A remote location counts only when its file part is an absolute path that exists on this
    // computer.
    return !path.isRemote() || (QDir::isAbsolutePath(path.file) && QFileInfo::exists(path.file));
}

QString systemError() {
    // Reads errno, so it is called straight after the failing system call.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts `restored` in the place of `live`, whose data stay as `previous`. `previous` becomes a
// second name of the live file first, then the restored file takes the live name in one step: at
// no moment is there no file under the live name. False, with the reason, when it could not; the
// live file is then where it was.
bool swapIn(const QString& live, const QString& restored, const QString& previous, QString& why) {
    const QByteArray l = QFile::encodeName(live), r = QFile::encodeName(restored),
                     p = QFile::encodeName(previous);
    // link fails when its target name exists, so a leftover previous file is removed first.
    if (QFileInfo::exists(previous) && !QFile::remove(previous)) {
        why = QStringLiteral("no se puede eliminar ") + previous;
        return false;
    }
    bool movedAside = false;
    // The second name keeps the old data reachable under previous while the live name still points
    // at them.
    if (QFileInfo::exists(live) && ::link(l.constData(), p.constData()) != 0) {
        // A file system without second names: the live file moves aside instead.
        if (::rename(l.constData(), p.constData()) != 0) {
            why = systemError();
            return false;
        }
        movedAside = true;
    }
    // rename replaces the live name in one step, so there is never a moment with no file under
    // that name.
    if (::rename(r.constData(), l.constData()) != 0) {
        why = systemError();
        // Undo: the moved file goes back, or the second name is dropped and the live file stays
        // untouched under its own name.
        if (movedAside)
            ::rename(p.constData(), l.constData());
        else
            ::unlink(p.constData());
        return false;
    }
    return true;
}

QString fileTime(const QString& file) {
    // Day/month/year and 24-hour time, as the report and the question show them.
    return QFileInfo(file).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

QString restoredPathOf(const QString& database) {
    return withSuffix(database, ".restaurada");
}

QString previousPathOf(const QString& database) {
    return withSuffix(database, ".antes");
}

RestoreRun::RestoreRun(BackupSetup setup, BackupReport& report) : setup_(std::move(setup)), report_(report) {}

QString RestoreRun::backupFile(const BackupDatabase& database) const {
    // Restores always come from the newest generation.
    return generationFolder(setup_.folder, 1) + u'/' + database.backupName;
}

bool RestoreRun::prepare() {
    const QString& folder = setup_.folder;
    const QString newest = generationFolder(folder, 1);
    report_.line(QStringLiteral("Bases de datos que se van a restaurar:"));
    report_.line();
    for (const BackupDatabase& database : setup_.databases)
        report_.line(database.path);
    report_.line();
    report_.line(QStringLiteral("Comprobando carpeta donde deberian estar las copias de seguridad : ") +
                 folder);
    // The same hint follows both missing-folder errors.
    auto elsewhere = [this] {
        report_.line(
            QStringLiteral("Si ha hecho copias de seguridad en otra carpeta, introduzca dicha carpeta en :"));
        report_.line(
            QStringLiteral("Configuración -> Copias de seguridad -> Directorio para copias de seguridad"));
    };
    if (!QDir(folder).exists()) {
        report_.line();
        report_.line(QStringLiteral("*** ERROR *** La carpeta ") + folder + QStringLiteral(" no existe."));
        elsewhere();
        return false;
    }
    report_.line(QStringLiteral("Carpeta ") + folder + QStringLiteral(" Ok."));
    report_.line(QStringLiteral("Comprobando subcarpeta de copias de seguridad : ") + newest);
    if (!QDir(newest).exists()) {
        report_.line();
        report_.line(QStringLiteral("*** ERROR *** La carpeta ") + newest + QStringLiteral(" no existe."));
        elsewhere();
        return false;
    }
    report_.line(QStringLiteral("Carpeta ") + newest + QStringLiteral(" Ok"));
    // Every backup file is checked before returning, so the report names each one that is missing.
    bool missing = false;
    for (const BackupDatabase& database : setup_.databases) {
        const QString file = backupFile(database);
        if (QFileInfo::exists(file)) {
            report_.line(file + QStringLiteral("  Ok  Fecha ") + fileTime(file));
            report_.line();
        } else {
            report_.line(QStringLiteral("*** ERROR *** ") + file + QStringLiteral("  No existe"));
            missing = true;
        }
    }
    if (missing) {
        report_.line();
        report_.line(QStringLiteral("No dispone de copias de seguridad en la carpeta ") + folder +
                     QStringLiteral(" para poder restaurar."));
        return false;
    }
    // Checked only once all the backups exist. Each database this computer cannot replace is
    // listed, and problem_ explains the refusal to the user.
    QStringList elsewhereOnServer;
    for (const BackupDatabase& database : setup_.databases)
        if (!replaceableHere(database.path))
            elsewhereOnServer << database.path;
    if (!elsewhereOnServer.isEmpty()) {
        report_.line();
        for (const QString& database : elsewhereOnServer)
            report_.line(
                QStringLiteral("*** ERROR *** Este ordenador no puede sustituir el fichero de la base "
                               "de datos ") +
                database);
        problem_ =
            QStringLiteral("No se puede restaurar desde este ordenador: las bases de datos están en un "
                           "servidor cuyos ficheros este ordenador no puede sustituir. Para que sus "
                           "datos no queden a medio restaurar, la restauración solo se hace en el "
                           "ordenador donde están los ficheros de las bases de datos, con la ruta "
                           "completa de cada uno en pulvana.ini.");
        report_.line(problem_);
        return false;
    }
    return true;
}

QDateTime RestoreRun::backupTime() const {
    // The first database's backup stands for the time of the whole generation.
    return QFileInfo(backupFile(setup_.databases.front())).lastModified();
}

QString RestoreRun::question() const {
    const QString file = backupFile(setup_.databases.front());
    return QStringLiteral("Va a reemplazar sus datos actuales con la copia de seguridad en ") + blankLine() +
           file + blankLine() + QStringLiteral("de fecha ") + fileTime(file) + blankLine() +
           QStringLiteral("¡¡¡  NO DEBE HABER NADIE UTILIZANDO EL PROGRAMA !!!") + blankLine() +
           QStringLiteral("¿ Seguro que quiere continuar ?");
}

QStringList RestoreRun::otherConnections() const {
    QStringList others;
    for (const BackupDatabase& database : setup_.databases) {
        // Each database gets its own attachment, since other users may be connected to any one of
        // them.
        fb::Attachment look = fb::Attachment::attach(database.path, setup_.credentials);
        fb::Transaction reading(look, fb::TransactionOptions::readOnlyCommitted());
        // Attachments of this program (the embedded engine's, or through the network from this
        // process) and the engine's own are not other users.
        const auto rows = fb::queryRows(
            reading,
            QStringLiteral("select coalesce(mon$remote_host, mon$remote_address, ''), "
                           "coalesce(mon$remote_process, '') from mon$attachments "
                           "where mon$attachment_id <> current_connection and mon$system_flag = 0 "
                           "and mon$remote_protocol is not null and mon$remote_pid is distinct from ?"),
            {static_cast<qint64>(QCoreApplication::applicationPid())});
        for (const auto& row : rows) {
            const QString host = fb::value::toString(row.at(0)).trimmed();
            const QString program = QFileInfo(fb::value::toString(row.at(1)).trimmed()).fileName();
            // For example, host "pc2" with process "/opt/pv/pulvana" gives "pc2 (pulvana)". The
            // contains check lists a user attached to all three databases only once.
            const QString who = program.isEmpty() ? host : host + QStringLiteral(" (") + program + u')';
            if (!others.contains(who))
                others << who;
        }
    }
    return others;
}

void RestoreRun::discardRestored() const {
    for (const BackupDatabase& database : setup_.databases)
        QFile::remove(fileOf(restoredPathOf(database.path)));
}

bool RestoreRun::run(const std::function<void()>& release) {
    // Reset, so that a second run starts from a clean state.
    released_ = false;
    problem_.clear();
    changed_.clear();
    for (const BackupDatabase& database : setup_.databases) {
        report_.line(QString(60, u'-'));
        report_.line(database.backupName);
        report_.line(QString(60, u'-'));
        report_.line();
        const QString restored = restoredPathOf(database.path);
        // Removes a restored file left by an earlier run before the engine writes a new one.
        QFile::remove(fileOf(restored));
        fb::RestoreOptions options;
        options.replace = true;
        try {
            fb::restoreDatabase(backupFile(database), restored, setup_.credentials, options,
                                [this](const QString& line) { report_.line(line); });
            // It opens and answers: it can take the live database's place.
            fb::Attachment check = fb::Attachment::attach(restored, setup_.credentials);
            fb::Transaction reading(check, fb::TransactionOptions::readOnlyCommitted());
            // The answer is not used: the query only proves that the restored database can be
            // read.
            fb::queryValue(reading, QStringLiteral("select count(*) from rdb$relations"));
        } catch (const fb::Error& e) {
            report_.line();
            report_.line(QStringLiteral("*** ERROR *** ") + e.message());
            report_.line(QStringLiteral("No se ha restaurado nada: sus datos actuales siguen como estaban."));
            problem_ = e.userText(QStringLiteral("la copia de seguridad ") + backupFile(database));
            // Also removes the files of the databases already restored in this run.
            discardRestored();
            return false;
        }
    }
    // release is reached only once every restored copy is ready, so a restore that fails never
    // calls it; released_ tells the caller it was called.
    release();
    released_ = true;
    if (!replaceLiveFiles())
        return false;
    report_.line();
    report_.line(QStringLiteral("Terminada la restauración de copias de seguridad."));
    return true;
}

bool RestoreRun::replaceLiveFiles() {
    struct Swap {
        QString live, previous;
    };
    // Swaps made so far, undone in reverse order if a later one fails.
    std::vector<Swap> done;
    for (const BackupDatabase& database : setup_.databases) {
        const QString live = fileOf(database.path);
        const QString previous = fileOf(previousPathOf(database.path));
        QString why;
        // For database "/d/pulvana.fdb", "/d/pulvana.fdb.restaurada" becomes "/d/pulvana.fdb" and
        // the old data stay in "/d/pulvana.fdb.antes".
        if (swapIn(live, fileOf(restoredPathOf(database.path)), previous, why)) {
            done.push_back({live, previous});
            continue;
        }
        report_.line(QStringLiteral("*** ERROR *** No se ha podido sustituir ") + live +
                     QStringLiteral(": ") + why);
        problem_ = QStringLiteral("No se ha podido poner la copia restaurada en el lugar de ") + live +
                   QStringLiteral(".");
        // The ones already replaced get their own file back.
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            if (::rename(QFile::encodeName(it->previous).constData(),
                         QFile::encodeName(it->live).constData()) != 0) {
                report_.line(QStringLiteral("*** ERROR *** No se ha podido devolver ") + it->previous +
                             QStringLiteral(" a ") + it->live + QStringLiteral(": ") + systemError());
                // The undo walks in reverse, so prepending keeps changed_ in the order of the
                // setup.
                changed_.prepend(it->live);
            }
        // Swapped databases' restored files were renamed away already, so this removes only those
        // never put in place.
        discardRestored();
        if (changed_.isEmpty())
            report_.line(QStringLiteral("No se ha restaurado nada: sus datos actuales siguen como estaban."));
        else
            report_.line(
                QStringLiteral("*** ATENCIÓN *** Estas bases de datos ya tienen los datos de la copia "
                               "de seguridad y no han podido volver a como estaban: ") +
                changed_.join(QStringLiteral(", ")) + u'.');
        return false;
    }
    // On success the ".antes" files stay beside the databases.
    return true;
}

} // namespace pv
