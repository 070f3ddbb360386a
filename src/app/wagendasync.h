#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace pv {

// What a synchronisation worker may do while it runs on its own thread; both calls are carried
// to the main thread.
class WagendaWorkerContext {
public:
    virtual ~WagendaWorkerContext() = default;
    virtual void progress(const QString& text) = 0;
    virtual void error(const QString& line) = 0;
};

// The web-agenda synchronisation record of the main window (TSync) and the machine around it:
// at most one worker runs at a time; asking while one runs makes exactly one more run follow.
// The flags and the error list are touched only on the main thread.
class WagendaSync : public QObject {
    Q_OBJECT
public:
    using Body = std::function<void(WagendaWorkerContext&)>;

    explicit WagendaSync(QObject* parent = nullptr);
    ~WagendaSync() override;

    // The work of one run, executed on the worker thread.
    void setBody(Body body) { body_ = std::move(body); }

    // Starts a run, or asks for one more when a run is going on.
    void SyncWagenda();

    bool swSyncing() const { return swSyncing_; }
    bool swRestart() const { return swRestart_; }
    const QStringList& slError() const { return slError_; }

    // Waits for a running worker to end (used when the program must stop).
    void waitForWorker();

Q_SIGNALS:
    void runStarted();
    // Status-bar panel 1: the worker's progress text, empty when a run ends.
    void progressText(const QString& text);
    // A run ended; `errors` holds its error lines.
    void runFinished(const QStringList& errors);

private:
    void start();
    void workerEnded();

    Body body_;
    bool swSyncing_ = false;
    bool swRestart_ = false;
    QStringList slError_;
    class QThread* worker_ = nullptr;
};

} // namespace pv
