#pragma once

#include "backup/backupwindow.h"
#include "backup/restorerun.h"

namespace pv {

// "Restaurar Copia de Seguridad": checks Copia1 as it opens, and on "Iniciar restauración de
// copia de seguridad" replaces the three live databases with it, after the user's confirmation
// and only while no other workstation is using them. This program's connections are closed
// before the live files are replaced; after that the program ends when the window closes.
class Tfcopiasegrest : public BackupWindow {
    Q_OBJECT
public:
    // `release` closes this program's connections; `reopenLog` opens the activity log's again.
    Tfcopiasegrest(const BackupSetup& setup, std::function<void()> release, std::function<void()> reopenLog,
                   QWidget* parent = nullptr);

    bool ready() const { return ready_; }
    bool restored() const { return restored_; }

    // "Iniciar restauración de copia de seguridad".
    void start() override;
    void done(int result) override;

private:
    RestoreRun run_;
    std::function<void()> release_;
    std::function<void()> reopenLog_;
    bool ready_ = false;
    bool restored_ = false;
};

} // namespace pv
