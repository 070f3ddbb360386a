/*
 * Drives the restore window. The constructor checks Copia1 once and enables the start button only
 * when that passes. start asks for confirmation and refuses while other connections exist, then
 * runs the restore with runAside, passing a callback that closes this program's connections on the
 * window's thread. Afterwards it reopens the activity log, or explains the failure and lists any
 * databases already holding the backup's data. done ends the program whenever the connections were
 * closed.
 */
#include "backup/tfcopiasegrest.h"

#include "config/runstate.h"
#include "platform/fb/error.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QPushButton>

namespace pv {

Tfcopiasegrest::Tfcopiasegrest(const BackupSetup& setup, std::function<void()> release,
                               std::function<void()> reopenLog, QWidget* parent)
    : BackupWindow(QStringLiteral("Restaurar Copia de Seguridad"), "BbIniciar",
                   QStringLiteral("Iniciar restauración de copia de seguridad"), parent),
      run_(setup, report_), release_(std::move(release)), reopenLog_(std::move(reopenLog)) {
    setObjectName(QStringLiteral("Tfcopiasegrest"));
    ready_ = run_.prepare();
    startButton()->setEnabled(ready_);
}

void Tfcopiasegrest::start() {
    // restored_ also blocks a second run once this program's connections have been closed, even
    // after a replacement that failed.
    if (!ready_ || restored_)
        return;
    if (ui().ask(MessageKind::Confirmation, QStringLiteral("Atención"), run_.question(),
                 {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
        return;
    QStringList others;
    try {
        others = run_.otherConnections();
    } catch (const fb::Error& e) {
        // A failure to read the connection list is shown as the engine error's user text, and
        // nothing is started.
        ui().error(e.userText());
        return;
    }
    if (!others.isEmpty()) {
        ui().warning(QStringLiteral("No se puede restaurar la copia de seguridad mientras haya otros "
                                    "ordenadores utilizando el programa:") +
                     blankLine() + others.join(lineBreak()) + blankLine() +
                     QStringLiteral("Cierre el programa en esos ordenadores y vuelva a intentarlo."));
        return;
    }
    // The run calls the inner callback before replacing the live files; onScreen makes release_
    // run on the window's thread.
    restored_ = runAside(QStringLiteral("Procesando ... (esto puede tardar muchos minutos)"),
                         [this] { return run_.run([this] { onScreen(release_); }); });
    if (restored_) {
        reopenLog_();
        setStatus(QStringLiteral("Terminado"));
    } else {
        setStatus(QStringLiteral("Terminado con errores"));
        QString text = QStringLiteral("No se ha podido restaurar la copia de seguridad.") + blankLine() +
                       run_.problem() + blankLine();
        // An empty list means every live database is as it was; a non-empty one names the
        // databases left with the backup's data, so the warning changes.
        if (run_.changed().isEmpty())
            text +=
                QStringLiteral("Sus datos actuales siguen como estaban. Vea el informe de la restauración.");
        else
            text +=
                QStringLiteral("ATENCIÓN: sus datos actuales NO siguen como estaban. Estas bases de datos ya "
                               "tienen los datos de la copia de seguridad:") +
                blankLine() + run_.changed().join(lineBreak()) + blankLine() +
                QStringLiteral("No utilice el programa en ningún ordenador y consulte con el administrador "
                               "del sistema. El informe de la restauración dice dónde han quedado sus "
                               "datos de antes.");
        ui().error(text);
    }
    QApplication::beep();
    // With its connections closed the program cannot go on: it ends when the window closes.
    restored_ = restored_ || run_.released();
}

void Tfcopiasegrest::done(int result) {
    // The dialog closes first, so the closing notice and endProgram(0) come after the window is
    // gone.
    QDialog::done(result);
    if (restored_) {
        ui().info(QStringLiteral("El programa se va a cerrar."), QStringLiteral("Info"));
        endProgram(0);
    }
}

} // namespace pv
