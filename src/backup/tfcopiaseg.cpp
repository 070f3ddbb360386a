/*
 * Drives the backup window. The constructor sends the run's warnings to the window's thread and
 * checks the folder once, enabling the start button only when that check passes. start then runs
 * the backup with runAside while "Procesando ..." shows, and reports how it ended.
 */
#include "backup/tfcopiaseg.h"

#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QPushButton>

namespace pv {

Tfcopiaseg::Tfcopiaseg(const BackupSetup& setup, bool swAutomatico, QWidget* parent)
    : BackupWindow(QStringLiteral("Copia de Seguridad"), "BbIniciar",
                   QStringLiteral("Iniciar copia de seguridad"), parent),
      run_(setup, report_), swAutomatico_(swAutomatico) {
    setObjectName(QStringLiteral("Tfcopiaseg"));
    // A database's error is asked on the window's thread; the backup waits for the answer.
    run_.setWarning([this](const QString& caption, const QString& text) {
        onScreen([&] { ui().message(MessageKind::Warning, caption, text); });
    });
    ready_ = run_.prepare();
    startButton()->setEnabled(ready_);
}

void Tfcopiaseg::start() {
    if (!ready_)
        return;
    done_ = runAside(QStringLiteral("Procesando ..."), [this] { return run_.run(); });
    setStatus(done_ ? QStringLiteral("Terminado") : QStringLiteral("Terminado con errores"));
    QApplication::beep();
    // Automatic mode closes the window only after a backup that returned true, so a failed one
    // stays open with its status.
    if (done_ && swAutomatico_)
        accept();
}

} // namespace pv
