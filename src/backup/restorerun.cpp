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

namespace pv {

namespace {

QString withSuffix(const QString& database, const char* suffix) {
    fb::DatabasePath path = fb::DatabasePath::parse(database);
    path.file += QLatin1String(suffix);
    return path.location();
}

// The file a database location names, when this computer can reach it: a local database, or one
// on a server running here.
QString localFile(const QString& database) {
    const fb::DatabasePath path = fb::DatabasePath::parse(database);
    return QFileInfo::exists(path.file) ? path.file : QString();
}

QString fileTime(const QString& file) {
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
    return true;
}

QDateTime RestoreRun::backupTime() const {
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
            const QString who = program.isEmpty() ? host : host + QStringLiteral(" (") + program + u')';
            if (!others.contains(who))
                others << who;
        }
    }
    return others;
}

void RestoreRun::discardRestored() const {
    for (const BackupDatabase& database : setup_.databases) {
        const fb::DatabasePath restored = fb::DatabasePath::parse(restoredPathOf(database.path));
        QFile::remove(restored.file);
    }
}

bool RestoreRun::run(const std::function<void()>& release) {
    released_ = false;
    for (const BackupDatabase& database : setup_.databases) {
        report_.line(QString(60, u'-'));
        report_.line(database.backupName);
        report_.line(QString(60, u'-'));
        report_.line();
        const QString restored = restoredPathOf(database.path);
        QFile::remove(fb::DatabasePath::parse(restored).file);
        fb::RestoreOptions options;
        options.replace = true;
        try {
            fb::restoreDatabase(backupFile(database), restored, setup_.credentials, options,
                                [this](const QString& line) { report_.line(line); });
            // It opens and answers: it can take the live database's place.
            fb::Attachment check = fb::Attachment::attach(restored, setup_.credentials);
            fb::Transaction reading(check, fb::TransactionOptions::readOnlyCommitted());
            fb::queryValue(reading, QStringLiteral("select count(*) from rdb$relations"));
        } catch (const fb::Error& e) {
            report_.line();
            report_.line(QStringLiteral("*** ERROR *** ") + e.message());
            report_.line(QStringLiteral("No se ha restaurado nada: sus datos actuales siguen como estaban."));
            discardRestored();
            return false;
        }
    }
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
        QString live, previous, restored;
    };
    std::vector<Swap> done;
    auto undo = [&done] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            QFile::rename(it->live, it->restored);
            QFile::rename(it->previous, it->live);
        }
    };
    for (const BackupDatabase& database : setup_.databases) {
        const QString live = localFile(database.path);
        const QString restored = fb::DatabasePath::parse(restoredPathOf(database.path)).file;
        if (live.isEmpty()) {
            // A server elsewhere: its files are not reachable from here. The backup has just
            // been proven good, so it is restored over the live database on that server.
            try {
                fb::RestoreOptions options;
                options.replace = true;
                fb::Attachment::attach(restoredPathOf(database.path), setup_.credentials).dropDatabase();
                fb::restoreDatabase(backupFile(database), database.path, setup_.credentials, options,
                                    [this](const QString& line) { report_.line(line); });
                continue;
            } catch (const fb::Error& e) {
                report_.line(QStringLiteral("*** ERROR *** ") + e.message());
                return false;
            }
        }
        const QString previous = fb::DatabasePath::parse(previousPathOf(database.path)).file;
        QFile::remove(previous);
        if (!QFile::rename(live, previous) || !QFile::rename(restored, live)) {
            QFile::rename(previous, live);
            undo();
            report_.line(QStringLiteral("*** ERROR *** No se ha podido sustituir ") + live +
                         QStringLiteral(": sus datos actuales siguen como estaban."));
            discardRestored();
            return false;
        }
        done.push_back({live, previous, restored});
    }
    return true;
}

} // namespace pv
