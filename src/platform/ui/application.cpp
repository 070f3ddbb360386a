#include "platform/ui/application.h"

#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"

#include <exception>

namespace pv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::showUncaught(const QString& message) {
    try {
        ui().error(message);
    } catch (...) {
        // Showing the error failed too; the event loop must go on regardless.
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnd& end) {
        QCoreApplication::exit(end.exitCode);
    } catch (const std::exception& e) {
        showUncaught(QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace pv
