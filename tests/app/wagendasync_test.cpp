// The web-agenda synchronisation machine: one worker at a time, exactly one follow-up run.

#include "app/wagendasync.h"
#include "support/scriptedui.h"

#include "support/eventloop.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <atomic>

#include <gtest/gtest.h>

using namespace pv;

namespace {

using pvtest::processUntil;

// ScriptedUi records the messages shown so tests can check caption, kind and text; runs is atomic
// because the body runs on the worker.
class WagendaSyncTest : public ::testing::Test {
protected:
    void SetUp() override { ui = &pvtest::ScriptedUi::install(); }
    pvtest::ScriptedUi* ui = nullptr;
    WagendaSync sync;
    std::atomic<int> runs{0};
};

TEST_F(WagendaSyncTest, OneRequestOneRun) {
    // setBody sets the work of each run; SyncWagenda starts it and returns at once, so swSyncing
    // is already true.
    sync.setBody([this](WagendaWorkerContext&) { ++runs; });
    sync.SyncWagenda();
    EXPECT_TRUE(sync.swSyncing());
    // processUntil pumps the event loop until the condition holds, letting the worker's signals
    // reach this thread.
    ASSERT_TRUE(processUntil([&] { return !sync.swSyncing(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ui->shown().empty());
}

TEST_F(WagendaSyncTest, RequestsDuringARunMakeExactlyOneMoreRun) {
    QSemaphore release;
    sync.setBody([&](WagendaWorkerContext&) {
        // Only the first run blocks, so the next two requests arrive while it runs and collapse
        // into the swRestart flag.
        if (++runs == 1)
            release.acquire();
    });
    QSignalSpy finished(&sync, &WagendaSync::runFinished);
    sync.SyncWagenda();
    sync.SyncWagenda();
    sync.SyncWagenda();
    EXPECT_TRUE(sync.swRestart());
    release.release();
    ASSERT_TRUE(processUntil([&] { return finished.count() == 2 && !sync.swSyncing(); }));
    // Nothing else may follow: give a third run every chance to start.
    QElapsedTimer settle;
    settle.start();
    // Pumps events for 300 ms so a third run, if queued, would have time to start.
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(sync.swRestart());
}

TEST_F(WagendaSyncTest, ProgressAndErrorsReachTheMainThread) {
    sync.setBody([](WagendaWorkerContext& context) {
        context.progress(QStringLiteral("Sincronizando agenda 50 %"));
        context.error(QStringLiteral("Cita 7: el servidor no responde"));
        context.error(QStringLiteral("Cita 9: usuario no válido"));
    });
    QSignalSpy progress(&sync, &WagendaSync::progressText);
    sync.SyncWagenda();
    ASSERT_TRUE(processUntil([&] { return !sync.swSyncing(); }));
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(0).at(0).toString(), QStringLiteral("Sincronizando agenda 50 %"));
    // The worker's text, then an empty string once the run ends.
    EXPECT_EQ(progress.at(1).at(0).toString(), QString()) << "the panel is cleared at the end";
    // Both errors are kept, yet one message is shown with only the first error.
    EXPECT_EQ(sync.slError().size(), 2);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Error al sincronizar la agenda"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(
        ui->shown()[0].text,
        QStringLiteral("Cita 7: el servidor no responde\n\nMás información en Configuración -> Agenda web"));
}

TEST_F(WagendaSyncTest, EachRunStartsWithAnEmptyErrorList) {
    sync.setBody([this](WagendaWorkerContext& context) {
        if (++runs == 1)
            context.error(QStringLiteral("fallo"));
    });
    sync.SyncWagenda();
    ASSERT_TRUE(processUntil([&] { return !sync.swSyncing(); }));
    sync.SyncWagenda();
    ASSERT_TRUE(processUntil([&] { return !sync.swSyncing(); }));
    // The second run's list is empty, so the first run's error was cleared.
    EXPECT_TRUE(sync.slError().isEmpty());
    EXPECT_EQ(ui->shown().size(), 1u);
}

} // namespace
