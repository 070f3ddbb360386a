/*
 * Checks the conversion between integer colour values and QColor. Plain values keep red in the low
 * byte and blue in the third byte. Values with a high first byte stand for system colours, and
 * some special values stand for no colour at all.
 */
#include "platform/color/wincolor.h"

#include <gtest/gtest.h>

namespace {

TEST(WinColor, ConvertsBothWays) {
    const struct {
        std::int32_t win;
        QColor color;
    } cases[] = {
        {0x000000FF, QColor(255, 0, 0)},     // clRed
        {0x0000FF00, QColor(0, 255, 0)},     // clLime
        {0x00FF0000, QColor(0, 0, 255)},     // clBlue
        {0x00C0DCC0, QColor(192, 220, 192)}, // clMoneyGreen
        {0x00FFFFFF, QColor(255, 255, 255)}, {0x00000000, QColor(0, 0, 0)},
    };
    // Each case is checked both ways, so the mapping must be its own inverse on these values;
    // SCOPED_TRACE prints the integer of a failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.win);
        EXPECT_EQ(pv::wincolor::toQColor(c.win), c.color);
        EXPECT_EQ(pv::wincolor::fromQColor(c.color), c.win);
    }
}

TEST(WinColor, SystemAndSpecialColours) {
    EXPECT_EQ(pv::wincolor::toQColor(static_cast<std::int32_t>(0xFF00000F)),
              QColor(0xF0, 0xF0, 0xF0));                                                         // btn face
    EXPECT_EQ(pv::wincolor::toQColor(static_cast<std::int32_t>(0xFF000005)), QColor(Qt::white)); // window
    EXPECT_EQ(pv::wincolor::toQColor(static_cast<std::int32_t>(0x80000008)), QColor(Qt::black)); // old form
    // kNone, kDefault and an unknown system index all give an invalid QColor, and an invalid
    // QColor converts back to kNone.
    EXPECT_FALSE(pv::wincolor::toQColor(pv::wincolor::kNone).isValid());
    EXPECT_FALSE(pv::wincolor::toQColor(pv::wincolor::kDefault).isValid());
    EXPECT_FALSE(pv::wincolor::toQColor(static_cast<std::int32_t>(0xFF0000FE)).isValid());
    EXPECT_EQ(pv::wincolor::fromQColor(QColor()), pv::wincolor::kNone);
    EXPECT_EQ(pv::wincolor::fromQColor(QColor(1, 2, 3, 10)), 0x00030201) << "alpha is dropped";
}

} // namespace
