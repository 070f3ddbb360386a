#pragma once

#include "backup/backupfolder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace pv {

class BackupReport;

// The restore of the newest generation (Copia1) over the three live databases, apart from its
// window.
//
// Each backup is first restored into a new database beside its live one ("<file>.restaurada")
// and opened to check it. Only when all three are restored and open are the live files replaced:
// each keeps its data as "<file>.antes" (until the next restore) and the restored one takes its
// name in one step, so a database's name never points at nothing. A replacement that fails puts
// back the ones already made. A backup that cannot be restored leaves the live databases as they
// were. Replacing the files is done by this computer itself, so a database on a server whose
// files it cannot reach by their full path (a server elsewhere, or a database named by an alias)
// cannot be restored from here: such a restore is refused at the check, before anything is done.
class RestoreRun {
public:
    RestoreRun(BackupSetup setup, BackupReport& report);

    // The checks of the window's opening: the folder, Copia1 and its three backups, and that this
    // computer can replace each database's file. True when the restore can start.
    bool prepare();
    // When the main database's backup was made (its file's time).
    QDateTime backupTime() const;
    // The confirmation the user is asked.
    QString question() const;
    // The other programs attached to any of the three databases (this one's own connections are
    // not counted), each as the computer and program the engine knows them by. The restore must
    // not start while there is any.
    QStringList otherConnections() const;

    // Restores the three backups and, when all are good, calls `release` (which closes this
    // program's connections) and puts them in place of the live databases. False, with the reason
    // in the report, when the live databases were not all replaced; `released()` then says whether
    // the connections were closed all the same.
    bool run(const std::function<void()>& release);
    bool released() const { return released_; }
    // After a check or a run that failed: why, as the user reads it (the report keeps the
    // engine's own words). After a run, also the live databases that hold the backup's data all
    // the same because their earlier file could not be put back (none when the live databases are
    // as they were).
    const QString& problem() const { return problem_; }
    const QStringList& changed() const { return changed_; }

private:
    QString backupFile(const BackupDatabase& database) const;
    void discardRestored() const;
    bool replaceLiveFiles();

    BackupSetup setup_;
    BackupReport& report_;
    bool released_ = false;
    QString problem_;
    QStringList changed_;
};

// What a restored database is called beside its live one, and what the live one becomes.
QString restoredPathOf(const QString& database);
QString previousPathOf(const QString& database);

} // namespace pv
