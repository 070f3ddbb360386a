#pragma once

#include "platform/fb/credentials.h"

#include <QString>
#include <vector>

namespace pv {

class TpvConfig;
struct RunState;

// One database of the practice as its backups hold it.
struct BackupDatabase {
    QString path;       // as the initialisation file gives it: a local file or "host:/path"
    QString backupName; // the file of its backup in a generation ("pulvana.gbk")
};

// What a backup or a restore works on: the backup folder B, which holds the generation folders
// "Copia1" (the newest) to "Copia9" (the oldest), and the three databases in their order (main,
// documents, activity log).
struct BackupSetup {
    QString folder; // without a trailing separator
    std::vector<BackupDatabase> databases;
    fb::Credentials credentials;
};

constexpr int kBackupGenerations = 9;

// B: the "PathGbk" setting without its trailing separators, or the program folder when empty.
QString backupFolderFrom(const QString& pathGbk, const QString& programFolder);
// The backup's name of a database file: its name with the extension ".gbk".
QString backupNameOf(const QString& databaseFile);
BackupSetup backupSetup(const TpvConfig& config, const RunState& run, const fb::Credentials& credentials);

// B + "/Copia" + n.
QString generationFolder(const QString& folder, int generation);
// The report kept in each generation.
inline const QString kBackupReportFile = QStringLiteral("Copias.log");

// Why a folder cannot hold the backups (a folder on another computer: the database server
// writes the backups, and only to its own disks); empty when it can.
QString backupFolderProblem(const QString& folder);

} // namespace pv
