#pragma once

#include <QApplication>

namespace pv {

// The program's application object. An exception that escapes an event handler (a database
// error a screen does not catch, a file that cannot be written) is shown in the standard error
// box with its message and the window stays open; endProgram() inside the event loop ends it.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The text the error box shows for an exception escaping an event handler.
    static void showUncaught(const QString& message);
};

} // namespace pv
