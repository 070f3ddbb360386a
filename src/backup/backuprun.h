#pragma once

#include "backup/backupfolder.h"

#include <QString>
#include <functional>

namespace pv {

class BackupReport;

// A backup of the three databases, apart from its window: the checks when the window opens and
// the backup itself, each writing its report.
//
// A new generation is written into a staging folder and each backup in it is read back whole by
// a restore into a scratch database (its indexes left unbuilt) before it counts. Only when all
// three are written and read back do the generations move along (Copia8 to Copia9, …, Copia1 to
// Copia2) and the new one become Copia1, so a backup that fails or is interrupted leaves the nine
// generations as they were. Staging folders left by an interrupted backup go at the next check.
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

    // How a database's error is told to the user: the UI service's warning unless set (a window
    // that runs the backup on a thread of its own passes it to its screen).
    using Warning = std::function<void(const QString& caption, const QString& text)>;
    void setWarning(Warning warning) { warning_ = std::move(warning); }

    const BackupSetup& setup() const { return setup_; }
    // Where the run's report is kept: "Copias.log" in the new Copia1.
    QString reportFile() const;
    QString stagingFolder() const;

private:
    bool backUp(const BackupDatabase& database, const QString& file);
    void verify(const BackupDatabase& database, const QString& file);
    bool rotate();

    BackupSetup setup_;
    BackupReport& report_;
    Warning warning_;
};

} // namespace pv
