/*
 * Runs the agenda synchronisation body on a QThread and carries its progress and error calls back
 * to the main thread by queued calls on the WagendaSync object. SyncWagenda either starts a run
 * or, while one is going on, sets the restart flag. workerEnded is queued after the thread
 * finishes. It deletes the thread, clears the progress text, emits runFinished with the collected
 * errors, shows the first error to the user and, when the flag is set, starts one more run.
 * slError_ is cleared at each start and is appended to only by lambdas that run on the owner's
 * thread.
 */
#include "app/wagendasync.h"

#include "config/runstate.h"
#include "platform/runtime/uiservice.h"

#include <QMetaObject>
#include <QThread>

namespace pv {

namespace {

// Lives on the worker's stack for one run. Each call queues a lambda on owner_'s thread, so the
// signal and the list append never happen on the worker thread.
class Context : public WagendaWorkerContext {
public:
    explicit Context(WagendaSync* owner, QStringList* errors) : owner_(owner), errors_(errors) {}
    void progress(const QString& text) override {
        QMetaObject::invokeMethod(
            owner_, [o = owner_, text] { Q_EMIT o->progressText(text); }, Qt::QueuedConnection);
    }
    void error(const QString& line) override {
        QMetaObject::invokeMethod(
            owner_, [e = errors_, line] { e->append(line); }, Qt::QueuedConnection);
    }

private:
    WagendaSync* owner_;
    QStringList* errors_;
};

} // namespace

WagendaSync::WagendaSync(QObject* parent) : QObject(parent) {}

WagendaSync::~WagendaSync() {
    // The worker's lambda uses this and slError_, so the object waits for the thread before it
    // goes.
    waitForWorker();
}

void WagendaSync::SyncWagenda() {
    if (swSyncing_) {
        swRestart_ = true;
        return;
    }
    start();
}

void WagendaSync::start() {
    slError_.clear();
    swSyncing_ = true;
    Q_EMIT runStarted();
    // The lambda captures a copy, so a setBody during a run does not touch the function being
    // executed.
    Body body = body_;
    worker_ = QThread::create([this, body] {
        Context context(this, &slError_);
        if (body)
            body(context);
    });
    // The end is handled on the main thread, after every progress and error call the worker
    // queued before it.
    connect(worker_, &QThread::finished, this, &WagendaSync::workerEnded, Qt::QueuedConnection);
    worker_->start();
}

void WagendaSync::workerEnded() {
    if (worker_) {
        // finished is emitted from the thread itself, so the wait makes sure it has fully returned
        // before the delete.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    Q_EMIT progressText(QString());
    swSyncing_ = false;
    // A copy, because the restart below clears slError_ before the signal's receivers could be
    // done with it.
    const QStringList errors = slError_;
    Q_EMIT runFinished(errors);
    if (!errors.isEmpty())
        ui().message(MessageKind::Error, QStringLiteral("Error al sincronizar la agenda"),
                     errors.first() + blankLine() +
                         QStringLiteral("Más información en Configuración -> Agenda web"));
    // However many SyncWagenda calls came during the run, they all set this one flag, so at most
    // one extra run follows.
    if (swRestart_) {
        swRestart_ = false;
        start();
    }
}

void WagendaSync::waitForWorker() {
    if (worker_)
        worker_->wait();
}

} // namespace pv
