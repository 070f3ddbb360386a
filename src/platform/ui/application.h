#pragma once

#include <QApplication>
#include <functional>

namespace pv {

namespace fb {
class Error;
}

// The program's application object. An exception that escapes an event handler (a database
// error a screen does not catch, a file that cannot be written) is shown in the standard error
// box with its message and the window stays open; endProgram() inside the event loop ends it.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs the event loop, unless the program was already ended (endProgram() inside an event
    // delivered before the loop started); returns the exit code.
    int run();

    // SIGTERM and SIGINT (a session that logs out, a system going down) must reach neither the
    // database engine's threads, whose waits they break, nor its own handler, which keeps the
    // process from ending. Call this first in main(), before any thread exists: every thread then
    // starts with both signals blocked.
    static void blockTerminationSignals();
    // A thread of its own waits for those signals and runs `onSignal` on the main thread, so the
    // program ends through its own shutdown. Modal windows open at that moment (the sign-in, a
    // question, a form) are closed first, as their "Salir" would, and `onSignal` runs once their
    // own event loops have returned.
    void handleTerminationSignals(std::function<void()> onSignal);

    // Qt's own dialogs and buttons (file, print, font and colour dialogs, standard buttons,
    // calendars) speak Spanish whatever the workstation's language: the Spanish locale is the
    // default and Qt's Spanish translations are installed. False when the translations are
    // missing (the package that carries them is not installed).
    bool speakSpanish();

    // The text the error box shows for an exception escaping an event handler.
    static void showUncaught(const QString& message);

    // How a database error that escaped an event handler is shown; by default its Spanish
    // explanation in the error box. The program sets the one that offers to reconnect after a
    // lost connection.
    static void setDatabaseErrorHandler(std::function<void(const fb::Error&)> handler);

private:
    void terminate();

    int pendingExit_ = -1;
    std::function<void()> onTerminationSignal_;
};

} // namespace pv
