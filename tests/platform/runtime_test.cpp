// The seams every screen relies on: the clock, the program's end and the UI service.

#include "platform/runtime/clock.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"
#include "support/scriptedui.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The leap day at 23:59:59 makes one added second cross both the day and the month: today() moves
// from 2024-02-29 to 2024-03-01.
TEST(Clock, CanBeFixedAndRestored) {
    auto fixed = std::make_shared<pv::FixedClock>(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    pv::setClock(fixed);
    EXPECT_EQ(pv::clock().today(), QDate(2024, 2, 29));
    fixed->advanceSeconds(1);
    EXPECT_EQ(pv::clock().today(), QDate(2024, 3, 1));
    // Passing nullptr puts the real clock back; the five-second tolerance allows for time passing
    // between the two reads.
    pv::setClock(nullptr);
    EXPECT_LE(qAbs(pv::clock().now().secsTo(QDateTime::currentDateTime())), 5);
}

// endProgram reports the end by throwing ProgramEnd with the code; FAIL is reached only when
// nothing was thrown.
TEST(ProgramEnd, CarriesTheExitCode) {
    try {
        pv::endProgram(3);
    } catch (const pv::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 3);
        return;
    }
    FAIL();
}

// With no service installed, both a message and a question throw logic_error instead of getting a
// default answer.
TEST(UiService, WithoutAnInstalledServiceNothingIsAnsweredSilently) {
    pv::setUi(nullptr);
    EXPECT_THROW(pv::ui().info(QStringLiteral("hola")), std::logic_error);
    EXPECT_THROW(pv::ui().confirm(QStringLiteral("¿Seguro?")), std::logic_error);
}

TEST(ScriptedUi, RecordsMessagesAndAnswersInOrder) {
    auto& ui = pvtest::ScriptedUi::install();
    // Scripted replies are used in call order: No answers the confirm, which then returns false,
    // and then come the text input and the file pick.
    ui.thenAnswer(pv::Answer::No).thenInput(QStringLiteral("texto")).thenPick(QStringLiteral("/tmp/a.csv"));
    pv::ui().info(QStringLiteral("Hecho"));
    EXPECT_FALSE(pv::ui().confirm(QStringLiteral("¿Borrar?")));
    EXPECT_EQ(pv::ui().inputText(QStringLiteral("Título"), QStringLiteral("Nombre"), {}),
              std::optional<QString>(QStringLiteral("texto")));
    EXPECT_EQ(pv::ui().saveFileName(QStringLiteral("Exportar"), {}, {}), QStringLiteral("/tmp/a.csv"));
    EXPECT_TRUE(ui.scriptFinished());
    ASSERT_EQ(ui.shown().size(), 3u);
    EXPECT_EQ(ui.shown()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(ui.shown()[0].kind, pv::MessageKind::Information);
    EXPECT_EQ(ui.shown()[1].caption, QStringLiteral("Atención"));
}

TEST(ScriptedUi, AnUnscriptedQuestionFailsTheTest) {
    auto& ui = pvtest::ScriptedUi::install();
    // A question with no scripted reply is a non-fatal test failure, and so is a scripted Ok that
    // confirm does not offer.
    EXPECT_NONFATAL_FAILURE(ui.confirm(QStringLiteral("¿Seguro?")), "Unscripted interaction");
    ui.thenAnswer(pv::Answer::Ok);
    EXPECT_NONFATAL_FAILURE(ui.confirm(QStringLiteral("¿Seguro?")), "not one of the buttons");
}

} // namespace
