/*
 * Checks the estimated remaining-time text of the progress bar, first from the free function given
 * elapsed milliseconds, position and maximum, then from a bar timed by an injected fixed clock.
 * The bar reads the clock installed with setClock, so the second test installs one before Start
 * and hands it back with nullptr at the end.
 */
#include "common/tpvprogressbar.h"
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Every case fits remaining = elapsed × (maximum − position) / position: 30 s for 25 of 100 gives
// 30 × 75 / 25 = 90 s, shown as "1 m 30 s", and 1 h for 1 of 3 gives 2 h.
TEST(RemainingTime, TextByMagnitude) {
    const struct {
        qint64 elapsedMs;
        int position;
        int maximum;
        const char* text;
    } cases[] = {
        {30000, 25, 100, "1 m 30 s"}, {10000, 50, 100, "10 s"},    {3600000, 1, 3, "2 h 0 m 0 s"},
        {1000, 100, 100, "0 s"},      {60000, 50, 100, "1 m 0 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remainingTimeText(c.elapsedMs, c.position, c.maximum),
                  QStringLiteral("Tiempo restante estimado ") + QString::fromUtf8(c.text));
}

TEST(TpvProgressBarTest, EstimatesFromItsStart) {
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    setClock(clock);
    TpvProgressBar bar;
    bar.setMaximum(100);
    bar.Start();
    for (int i = 0; i < 25; ++i)
        bar.StepIt();
    // The clock moves only after the 25 steps, so the bar sees the same 30 s for 25 of 100 as the
    // first case above.
    clock->advanceSeconds(30);
    EXPECT_EQ(bar.TiempoRestante(), QStringLiteral("Tiempo restante estimado 1 m 30 s"));
    setClock(nullptr);
}

} // namespace
