#pragma once

#include "backup/backupfolder.h"

#include <QString>
#include <functional>

namespace pv {

class BackupReport;

// A backup of the three databases, apart from its window: the checks when the window opens and
// the backup itself, each writing its report.
//
// A new generation is written into a staging folder beside the generations ("Copia.nueva"), and
// each backup in it is read back whole by a restore into a scratch database (its indexes left
// unbuilt) before it counts. Every database is tried, whatever happened to the one before. Only
// when all three are written and read back do the generations move along, folder by folder: the
// oldest (Copia9) is set aside ("Copia.antigua"), Copia8 becomes Copia9, …, Copia1 becomes
// Copia2, the staging folder becomes Copia1, and only then does the oldest go. A move that fails
// puts back the ones already made, so a backup that fails, fills its disk or cannot move the
// folders leaves the nine generations as they were; its report is added to the newest
// generation's "Copias.log". What an interrupted backup left is settled at the next check: a
// staging folder that never became a generation goes, and a move of the folders cut short is
// finished, since its new generation was complete.
class BackupRun {
public:
    BackupRun(BackupSetup setup, BackupReport& report);

    // The checks of the window's opening: the folder, then the nine generation folders, made
    // where missing. True when the backup can start; a folder that is missing or elsewhere is
    // also told to the user.
    bool prepare();
    // Writes a new generation. An error of one database is shown to the user and the others are
    // still written, but then no generation moves. True when the new generation is Copia1.
    bool run();
    // After a run that failed: whether the generations are as they were before it (false only
    // when a folder moved could not be put back, which the report then names).
    bool generationsIntact() const { return intact_; }

    // How a database's error is told to the user: the UI service's warning unless set (a window
    // that runs the backup on a thread of its own passes it to its screen).
    using Warning = std::function<void(const QString& caption, const QString& text)>;
    void setWarning(Warning warning) { warning_ = std::move(warning); }

    const BackupSetup& setup() const { return setup_; }
    // Where the run's report is kept: "Copias.log" in the new Copia1.
    QString reportFile() const;
    QString stagingFolder() const;
    // Where the oldest generation waits while the others move along.
    QString asideFolder() const;

private:
    bool backUp(const BackupDatabase& database, const QString& file);
    void verify(const BackupDatabase& database, const QString& file);
    bool rotate();
    void finishInterruptedRotation();
    void keepFailedReport();

    BackupSetup setup_;
    BackupReport& report_;
    Warning warning_;
    bool intact_ = true;
};

} // namespace pv
