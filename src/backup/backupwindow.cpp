/*
 * Base dialog of the backup and restore windows. It builds the report view, progress bar, status
 * label and buttons, and routes the report's lines to the view on the view's own thread. runAside
 * runs the work through std::async and keeps the event loop turning without user input until the
 * work is done. onScreen lets that work run code on the window's thread and wait for it. The start
 * button is disabled here and stays disabled after runAside, so enabling it is left to the
 * subclasses.
 */
#include "backup/backupwindow.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <chrono>
#include <future>

namespace pv {

BackupWindow::BackupWindow(const QString& caption, const char* startName, const QString& startCaption,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    reportView_ = new QPlainTextEdit(this);
    reportView_->setObjectName(QStringLiteral("MemoInforme"));
    reportView_->setReadOnly(true);
    reportView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reportView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0); // the work's length is not known: a moving bar
    progress_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LbEstado"));
    start_ = namedButton(this, startName, startCaption);
    start_->setEnabled(false);
    quit_ = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(start_, &QPushButton::clicked, this, [this] { start(); });
    connect(quit_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reportView_, 1);
    layout->addWidget(progress_);
    layout->addLayout(buttonRow({start_, quit_}, {status_}));
    resize(820, 560);
    rememberWindowState(this, 1);

    // Lines written on the work's thread are shown by the window's own.
    report_.setListener([this](const QString& line) {
        // The listener runs on whichever thread wrote the line: a direct append when that is the
        // view's thread, otherwise a queued one.
        if (QThread::currentThread() == reportView_->thread())
            reportView_->appendPlainText(line);
        else
            QMetaObject::invokeMethod(
                reportView_, [view = reportView_, line] { view->appendPlainText(line); },
                Qt::QueuedConnection);
    });
}

QString BackupWindow::status() const {
    return status_->text();
}

void BackupWindow::setStatus(const QString& text) {
    status_->setText(text);
}

void BackupWindow::onScreen(const std::function<void()>& call) {
    // A blocking queued call from the window's own thread would deadlock, hence the direct call.
    // From the worker, the call is served by runAside's processEvents loop.
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void BackupWindow::reject() {
    // Escape or the close box does nothing while the work runs.
    if (!running_)
        QDialog::reject();
}

bool BackupWindow::runAside(const QString& status, const std::function<bool()>& work) {
    running_ = true;
    setStatus(status);
    start_->setEnabled(false);
    quit_->setEnabled(false);
    progress_->show();
    // The work runs on a new thread. get() below hands back its result or rethrows what it threw.
    auto result = std::async(std::launch::async, work);
    // Every 20 ms, posted events are processed: queued report lines get painted and onScreen calls
    // are served, while keyboard and mouse input stays excluded.
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::sendPostedEvents(); // the last lines of the report
    progress_->hide();
    // Only "Salir" comes back: the start button stays disabled after a run.
    quit_->setEnabled(true);
    running_ = false;
    return result.get();
}

} // namespace pv
