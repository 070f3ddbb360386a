#pragma once

#include "backup/backuprun.h"
#include "backup/backupwindow.h"

namespace pv {

// "Copia de Seguridad": checks the backup folder as it opens, and on "Iniciar copia de
// seguridad" writes a new generation of the three databases. In automatic mode (after signing
// in or when the program closes) the user still starts it, and the window closes by itself once
// the backup is done.
class Tfcopiaseg : public BackupWindow {
    Q_OBJECT
public:
    Tfcopiaseg(const BackupSetup& setup, bool swAutomatico, QWidget* parent = nullptr);

    bool ready() const { return ready_; }
    // True once a backup ended with a new Copia1.
    bool done() const { return done_; }

    // "Iniciar copia de seguridad".
    void start() override;

private:
    BackupRun run_;
    bool swAutomatico_;
    bool ready_ = false;
    bool done_ = false;
};

} // namespace pv
