#include "platform/ui/application.h"

#include "platform/fb/error.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"

#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <exception>
#include <pthread.h>
#include <thread>

namespace pv {

namespace {

// Scroll bars whose handle stands out from the track: with the toolkit's own light handle on a
// darker track, a list at its top looked scrolled to its end.
const char* const kScrollBarLook =
    "QScrollBar:horizontal { height: 15px; background: #ececec; margin: 0 15px 0 15px; }"
    "QScrollBar:vertical { width: 15px; background: #ececec; margin: 15px 0 15px 0; }"
    "QScrollBar::handle { background: #9a9a9a; border-radius: 4px; margin: 2px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; }"
    "QScrollBar::handle:vertical { min-height: 24px; }"
    "QScrollBar::handle:hover { background: #7a7a7a; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
    "QScrollBar::add-line:horizontal { width: 15px; subcontrol-position: right; subcontrol-origin: margin; }"
    "QScrollBar::sub-line:horizontal { width: 15px; subcontrol-position: left; subcontrol-origin: margin; }"
    "QScrollBar::add-line:vertical { height: 15px; subcontrol-position: bottom; subcontrol-origin: margin; }"
    "QScrollBar::sub-line:vertical { height: 15px; subcontrol-position: top; subcontrol-origin: margin; }";

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    speakSpanish();
    setStyleSheet(QString::fromLatin1(kScrollBarLook));
}

bool Application::speakSpanish() {
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto* translator = new QTranslator(this);
    if (!translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}

namespace {

std::function<void(const fb::Error&)>& databaseErrorHandler() {
    static std::function<void(const fb::Error&)> handler;
    return handler;
}

constexpr int kTerminationRetryMs = 50;

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void Application::blockTerminationSignals() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Application::handleTerminationSignals(std::function<void()> onSignal) {
    onTerminationSignal_ = std::move(onSignal);
    blockTerminationSignals();
    std::thread([this] {
        const sigset_t set = terminationSignals();
        for (;;) {
            int received = 0;
            if (sigwait(&set, &received) != 0)
                return;
            QMetaObject::invokeMethod(
                this, [this] { terminate(); }, Qt::QueuedConnection);
        }
    }).detach();
}

void Application::terminate() {
    // A modal window runs an event loop of its own, which closing the main window does not end:
    // the program would wait on it (a sign-in dialog up when the system goes down). Each one is
    // dismissed, and the program's end comes back once its loop has returned; a window that will
    // not go yet (a copy under way) is asked again a moment later.
    if (QWidget* modal = activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(kTerminationRetryMs, this, [this] { terminate(); });
        return;
    }
    if (onTerminationSignal_)
        onTerminationSignal_();
}

void Application::setDatabaseErrorHandler(std::function<void(const fb::Error&)> handler) {
    databaseErrorHandler() = std::move(handler);
}

void Application::showUncaught(const QString& message) {
    try {
        ui().error(message);
    } catch (...) {
        // Showing the error failed too; the event loop must go on regardless.
    }
}

int Application::run() {
    if (pendingExit_ >= 0)
        return pendingExit_;
    return exec();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnd& end) {
        pendingExit_ = end.exitCode;
        QCoreApplication::exit(end.exitCode);
    } catch (const fb::Error& e) {
        // A database error the screen left to us, in Spanish.
        try {
            if (databaseErrorHandler())
                databaseErrorHandler()(e);
            else
                showUncaught(e.userText());
        } catch (...) {
            showUncaught(e.userText());
        }
    } catch (const std::exception& e) {
        showUncaught(QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace pv
