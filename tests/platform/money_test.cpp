/*
 * Checks that money amounts are whole cents in a signed 64-bit integer. Text, scaled integers and
 * doubles are converted with rounding half to even, so a tie goes to the even cent. Addition,
 * multiplication, abs and mulDiv throw std::overflow_error rather than wrapping, and percent takes
 * its rate in hundredths of a percent. The last test formats amounts as text and compares them
 * through QVariant.
 */
#include "platform/money/money.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <limits>

using pv::Money;

namespace {

// Both "." and "," serve as the decimal point but only once, grouping separators and trailing
// letters are rejected, and surrounding spaces are ignored. 0.005, 0.015 and 0.025 are ties that
// go to 0, 2 and 2 cents; 1.0051 lies above the tie and gives 101. The last two rows are the
// largest cent count an int64 holds and one cent past it.
TEST(Money, ParsesDecimalTextRoundingHalfToEven) {
    const struct {
        const char* text;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {"0", 0},
        {"12", 1200},
        {"12.5", 1250},
        {"12,5", 1250},
        {"-0.01", -1},
        {"+3.10", 310},
        {" 7.25 ", 725},
        {"0.005", 0},
        {"0.015", 2},
        {"0.025", 2},
        {"-0.025", -2},
        {"1.0051", 101},
        {"2.675", 268},
        {".5", 50},
        {"5.", 500},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,234.5", std::nullopt},
        {"12a", std::nullopt},
        {"92233720368547758.07", std::numeric_limits<std::int64_t>::max()},
        {"92233720368547758.08", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Money> m = Money::parse(QString::fromUtf8(c.text));
        // ASSERT stops this case before *c.cents or m-> is used on an empty optional.
        ASSERT_EQ(m.has_value(), c.cents.has_value());
        if (m) {
            EXPECT_EQ(m->cents(), *c.cents);
        }
    }
}

// fromScaled reads value × 10^scale units: scale -2 is already cents, -1 multiplies by 10, 0 by
// 100, and -4 divides by 100. 123455 at -4 is 1234.55 cents, giving 1235; 125 at -3 is 12.5 cents,
// a tie that goes to the even 12, while 13.5 goes to 14.
TEST(Money, ScaledIntegersAndDoubles) {
    const struct {
        std::int64_t value;
        int scale;
        std::int64_t cents;
    } scaled[] = {{12345, -2, 12345}, {1234, -1, 12340},    {12, 0, 1200}, {123455, -4, 1235},
                  {123445, -4, 1234}, {-123455, -4, -1235}, {125, -3, 12}, {135, -3, 14}};
    for (const auto& c : scaled) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Money::fromScaled(c.value, c.scale).cents(), c.cents);
    }
    // 1235 cents are 12.35, which in units of 10^-4 is 123500.
    EXPECT_EQ(Money::fromCents(1235).toScaled(-4), 123500);
    // 0.1 + 0.2 is not exactly 0.3 in binary yet gives 30 cents, and -1.005 is treated as the
    // decimal tie -100.5 cents, which goes to the even -100.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).cents(), 30);
    EXPECT_EQ(Money::fromDouble(2.675).cents(), 268)
        << "the decimal the user wrote, not its binary neighbour";
    EXPECT_EQ(Money::fromDouble(-1.005).cents(), -100);
    // 1e300 has no cent count in 64 bits, so the conversion throws instead of saturating.
    EXPECT_THROW(Money::fromDouble(1e300), std::overflow_error);
}

TEST(Money, ArithmeticIsExactAndOverflowIsCaught) {
    const Money max = Money::fromCents(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ((Money::fromCents(10) + Money::fromCents(-25)).cents(), -15);
    EXPECT_EQ((Money::fromCents(333) * 3).cents(), 999);
    EXPECT_THROW(max + Money::fromCents(1), std::overflow_error);
    // The magnitude of the smallest int64 has no int64 representation, so abs throws.
    EXPECT_THROW(Money::fromCents(std::numeric_limits<std::int64_t>::min()).abs(), std::overflow_error);
    EXPECT_THROW(max * 2, std::overflow_error);
    // The default-constructed amount sorts above minus one cent.
    EXPECT_LT(Money::fromCents(-1), Money());
}

TEST(Money, SharesAndPercentagesRoundHalfToEven) {
    const struct {
        std::int64_t base;
        std::int64_t rate; // hundredths of a percent
        std::int64_t cents;
    } percent[] = {
        {10000, 1500, 1500},                   // 15 % of 100.00
        {12345, 1500, 1852},                   // 1851.75 → 1852
        {50, 5000, 25},                        // 50 % of 0.50
        {5, 5000, 2},                          // 2.5 → 2 (even)
        {15, 5000, 8},                         // 7.5 → 8 (even)
        {-15, 5000, -8},     {3333, 700, 233}, // 233.31
    };
    for (const auto& c : percent) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(Money::fromCents(c.base).percent(Money::fromCents(c.rate)).cents(), c.cents);
    }
    // mulDiv(a, b) is cents × a / b rounded: 100 / 3 = 33.33 gives 33, 200 / 3 = 66.67 gives 67.
    // The maximum times 3 needs more than 64 bits, yet the result still comes back unchanged.
    EXPECT_EQ(Money::fromCents(100).mulDiv(1, 3).cents(), 33);
    EXPECT_EQ(Money::fromCents(100).mulDiv(2, 3).cents(), 67);
    EXPECT_EQ(Money::fromCents(std::numeric_limits<std::int64_t>::max()).mulDiv(3, 3).cents(),
              std::numeric_limits<std::int64_t>::max())
        << "the intermediate product does not overflow";
    // A zero divisor is reported as the same overflow_error as an out-of-range result.
    EXPECT_THROW(Money::fromCents(1).mulDiv(1, 0), std::overflow_error);
}

// Text has a minus sign, a leading zero, "." and always two decimals; the smallest int64 is
// printed in full, without the abs() that throws above.
TEST(Money, TextAndVariant) {
    EXPECT_EQ(Money::fromCents(-123456).toString(), QStringLiteral("-1234.56"));
    EXPECT_EQ(Money::fromCents(5).toString(), QStringLiteral("0.05"));
    EXPECT_EQ(Money::fromCents(std::numeric_limits<std::int64_t>::min()).toString(),
              QStringLiteral("-92233720368547758.08"));
    // QVariant equality here compares the amounts held, so 42 and 43 cents differ.
    const QVariant v = QVariant::fromValue(Money::fromCents(42));
    EXPECT_TRUE(v == QVariant::fromValue(Money::fromCents(42)));
    EXPECT_FALSE(v == QVariant::fromValue(Money::fromCents(43)));
}

} // namespace
