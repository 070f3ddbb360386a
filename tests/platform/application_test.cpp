// The top-level handler: an exception escaping an event handler is shown in the error box and the
// window stays open; endProgram() inside the event loop ends the run with its code.

#include "platform/runtime/programend.h"
#include "platform/ui/application.h"
#include "support/scriptedui.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The tests' main runs under the program's own application object, so events sent here pass
// through its handler.
class Probe : public QObject {
public:
    std::function<void()> onEvent;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User && onEvent)
            onEvent();
        return QObject::event(e);
    }
};

bool deliver(Probe& probe) {
    QEvent e(QEvent::User);
    return QCoreApplication::sendEvent(&probe, &e);
}

TEST(TopLevelHandler, ShowsAnEscapedErrorAndCarriesOn) {
    auto& ui = pvtest::ScriptedUi::install();
    QDialog window;
    window.show();
    Probe probe;
    probe.onEvent = [] { throw std::runtime_error("lock conflict on no wait transaction"); };
    EXPECT_TRUE(deliver(probe));
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].kind, pv::MessageKind::Error);
    EXPECT_EQ(ui.shown()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(ui.shown()[0].text, QStringLiteral("lock conflict on no wait transaction"));
    EXPECT_TRUE(window.isVisible());
}

TEST(TopLevelHandler, EndProgramLeavesTheEventLoopWithItsCode) {
    pvtest::ScriptedUi::install();
    Probe probe;
    probe.onEvent = [] { pv::endProgram(7); };
    int code = -1;
    QTimer::singleShot(0, [&] { deliver(probe); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    code = QCoreApplication::exec();
    EXPECT_EQ(code, 7);
}

} // namespace
