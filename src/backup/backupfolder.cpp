/*
 * Turns the configuration and run state into the backup folder, the backup file names and the
 * check for a network folder. backupSetup combines them into the three databases in the order
 * main, documents, log.
 */
#include "backup/backupfolder.h"

#include "config/runstate.h"
#include "config/tpvconfig.h"

#include <QFileInfo>

namespace pv {

QString backupFolderFrom(const QString& pathGbk, const QString& programFolder) {
    QString folder = pathGbk.trimmed().isEmpty() ? programFolder : pathGbk.trimmed();
    // The size check keeps a lone root. For example, "C:\Copias\\" becomes "C:\Copias", and "/"
    // stays "/".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

QString backupNameOf(const QString& databaseFile) {
    // completeBaseName drops only the last extension: "pulvana.fdb" gives "pulvana.gbk" and
    // "a.b.fdb" gives "a.b.gbk".
    return QFileInfo(databaseFile).completeBaseName() + QStringLiteral(".gbk");
}

BackupSetup backupSetup(const TpvConfig& config, const RunState& run, const fb::Credentials& credentials) {
    BackupSetup setup;
    setup.folder = backupFolderFrom(run.PathGbk, config.PathExe);
    setup.databases = {{run.PathDb, backupNameOf(config.NomGdb)},
                       {run.PathDbDoc, backupNameOf(config.NomGdb2)},
                       {run.PathDbLog, QStringLiteral("logs.gbk")}};
    setup.credentials = credentials;
    return setup;
}

QString generationFolder(const QString& folder, int generation) {
    return folder + QStringLiteral("/Copia") + QString::number(generation);
}

QString backupFolderProblem(const QString& folder) {
    // A colon past the second character marks a "host:path" location. "datos:/copias" has its
    // colon at index 5 and counts as network, while "C:\Copias" has its colon at index 1 and stays
    // local.
    const bool network = folder.startsWith(QStringLiteral("//")) ||
                         folder.startsWith(QStringLiteral("\\\\")) ||
                         (folder.indexOf(u':') > 1 && !folder.startsWith(u'/'));
    if (!network)
        return {};
    return QStringLiteral("La carpeta para copias de seguridad ") + folder +
           QStringLiteral(" está en otro ordenador.") + blankLine() +
           QStringLiteral("Debe ser una carpeta local, NO puede ser una carpeta de red.") + blankLine() +
           QStringLiteral("Revise su configuración de copias de seguridad.");
}

} // namespace pv
