// The top-level handler: an exception escaping an event handler is shown in the error box and the
// window stays open; endProgram() inside the event loop ends the run with its code.

#include "platform/runtime/programend.h"
#include "platform/ui/application.h"
#include "support/scriptedui.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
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

// Qt's own buttons and dialogs speak Spanish, whatever the workstation's language.
TEST(SpanishDialogs, StandardButtonsAndDialogsReadInSpanish) {
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Save | QDialogButtonBox::Close);
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QDialogButtonBox::Ok, "Aceptar"},   {QDialogButtonBox::Cancel, "Cancelar"},
        {QDialogButtonBox::Yes, "Sí"},       {QDialogButtonBox::No, "No"},
        {QDialogButtonBox::Save, "Guardar"}, {QDialogButtonBox::Close, "Cerrar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.button(c.button)->text().remove(u'&'), QString::fromUtf8(c.text));

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    for (QPushButton* b : files.findChildren<QPushButton*>()) {
        const QString text = b->text().remove(u'&');
        EXPECT_NE(text, QStringLiteral("Save"));
        EXPECT_NE(text, QStringLiteral("Cancel"));
        EXPECT_NE(text, QStringLiteral("Open"));
    }
}

} // namespace
