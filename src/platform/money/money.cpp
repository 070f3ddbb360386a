/*
 * Implements Money on a 64-bit count of cents, doing every intermediate step in Int128 and
 * narrowing back through checked, which throws std::overflow_error outside int64. Conversions from
 * database scales, text parsing and mulDiv all drop extra digits through divideHalfEven, so they
 * share one rounding rule. fromDouble does not multiply the double; it formats it as short decimal
 * text and hands that to parse.
 */
#include "platform/money/money.h"

#include <QLocale>
#include <limits>
#include <stdexcept>

namespace pv {

namespace {

constexpr Int128 kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr Int128 kInt64Max = std::numeric_limits<std::int64_t>::max();

// Every result leaves this file through here, so an out-of-range value throws instead of wrapping.
std::int64_t checked(Int128 v) {
    if (v < kInt64Min || v > kInt64Max)
        throw std::overflow_error("money amount out of range");
    return static_cast<std::int64_t>(v);
}

// No overflow check; the callers in this file keep n small (parse allows at most 30 decimals,
// fromScaled refuses scales below -30).
Int128 pow10(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

// Truncating division, then a correction away from zero when the dropped part is over half, or
// exactly half with an odd quotient. Examples: 7/2 gives 3 rem 1, odd, so 4; 5/2 stays 2; -5/2
// gives -2 rem -1 and stays -2.
std::int64_t divideHalfEven(Int128 numerator, Int128 denominator) {
    if (denominator == 0)
        throw std::overflow_error("division by zero");
    // Flipping both signs makes the denominator positive, so the rounding test below only needs
    // the numerator's sign.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator; // same sign as the numerator
    const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > denominator || (twice == denominator && (quotient % 2 != 0)))
        quotient += numerator < 0 ? -1 : 1;
    return checked(quotient);
}

// Example: value 12345 at scale -4 is 1.2345; pow10(2) divides it to 123.45, which rounds to 123
// cents. Scale -2 passes the value through, and scale 0 multiplies it by 100.
Money Money::fromScaled(std::int64_t value, int scale) {
    if (scale >= -2)
        return Money(checked(static_cast<Int128>(value) * pow10(scale + 2)));
    if (scale < -30)
        throw std::overflow_error("unsupported numeric scale");
    return Money(divideHalfEven(value, pow10(-2 - scale)));
}

std::int64_t Money::toScaled(int scale) const {
    if (scale <= -2)
        return checked(static_cast<Int128>(cents_) * pow10(-2 - scale));
    return divideHalfEven(cents_, pow10(scale + 2));
}

Money Money::fromDouble(double value) {
    // Going through the shortest text keeps 0.1 as "0.1" rather than its binary expansion, so
    // rounding to cents works on the decimal the user saw.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const std::optional<Money> m = parse(text);
    if (!m)
        throw std::overflow_error("money amount out of range");
    return *m;
}

std::optional<Money> Money::parse(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    Int128 digits = 0;
    int decimals = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    for (QChar c : text) {
        if (c == u'.' || c == u',') {
            if (seenSeparator)
                return std::nullopt;
            seenSeparator = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        // Stops accumulating before the Int128 could overflow; longer digit strings are refused.
        if (digits > kInt64Max * 1000)
            return std::nullopt;
        digits = digits * 10 + (c.unicode() - u'0');
        if (seenSeparator)
            ++decimals;
    }
    // A bare sign or separator has no digit and is refused; the 30-decimal cap bounds the divisor
    // below.
    if (!seenDigit || decimals > 30)
        return std::nullopt;
    if (negative)
        digits = -digits;
    // Overflow from narrowing becomes nullopt, since parse reports bad input rather than throwing.
    try {
        if (decimals <= 2)
            return Money(checked(digits * pow10(2 - decimals)));
        return Money(divideHalfEven(digits, pow10(decimals - 2)));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

QString Money::toString() const {
    const Int128 v = cents_;
    // Taken in Int128 so that negating the int64 minimum cannot overflow.
    const Int128 magnitude = v < 0 ? -v : v;
    const auto units = static_cast<unsigned long long>(magnitude / 100);
    const auto rest = static_cast<unsigned>(magnitude % 100);
    return QStringLiteral("%1%2.%3")
        .arg(v < 0 ? QStringLiteral("-") : QString())
        .arg(units)
        .arg(rest, 2, 10, QLatin1Char('0'));
}

Money Money::abs() const {
    return Money(checked(cents_ < 0 ? -static_cast<Int128>(cents_) : cents_));
}

Money Money::operator+(Money other) const {
    return Money(checked(static_cast<Int128>(cents_) + other.cents_));
}

Money Money::operator-(Money other) const {
    return Money(checked(static_cast<Int128>(cents_) - other.cents_));
}

Money Money::operator-() const {
    return Money(checked(-static_cast<Int128>(cents_)));
}

Money Money::operator*(std::int64_t factor) const {
    return Money(checked(static_cast<Int128>(cents_) * factor));
}

// The product is exact in Int128 before rounding. Example via percent: 12345 cents × 1525 / 10000
// = 1882.6125, giving 1883 cents.
Money Money::mulDiv(std::int64_t numerator, std::int64_t denominator) const {
    return Money(divideHalfEven(static_cast<Int128>(cents_) * numerator, denominator));
}

} // namespace pv
