#pragma once

#include "backup/backupreport.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pv {

// What the backup and the restore windows share: the report as it is written, a progress
// indicator, a status line, the start button and "Salir"; and the work run on a thread of its own
// while the window goes on painting the report.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit* reportView() const { return reportView_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* quitButton() const { return quit_; }
    QString status() const;
    // The window cannot be closed while the work runs.
    void reject() override;

protected:
    BackupWindow(const QString& caption, const char* startName, const QString& startCaption, QWidget* parent);

    BackupReport report_;
    // Runs `work` on its own thread with both buttons disabled and the progress shown; the
    // report's lines appear as they are written. Returns what the work returned.
    bool runAside(const QString& status, const std::function<bool()>& work);
    // Runs `call` on the window's thread and waits for it: for what the work must do there (ask
    // the user, close connections).
    void onScreen(const std::function<void()>& call);
    void setStatus(const QString& text);
    virtual void start() = 0;

private:
    QPlainTextEdit* reportView_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* quit_ = nullptr;
    bool running_ = false;
};

} // namespace pv
