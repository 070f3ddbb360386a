/*
 * Computes the shared billing amounts on whole cents, with no floating point. percentOf takes
 * cents times hundredths of a per cent through two roundings: half to even down to four decimals,
 * then half away from zero down to cents. The text forms build the Spanish digits, dots and comma
 * from the cents by hand.
 */
#include "billing/amounts.h"

#include <limits>
#include <stdexcept>

namespace pv {

namespace {

// numerator ÷ denominator (denominator > 0), halves rounded away from zero.
std::int64_t divideHalfAway(Int128 numerator, Int128 denominator) {
    const bool negative = numerator < 0;
    const Int128 magnitude = negative ? -numerator : numerator;
    // Rounding is done on the magnitude so that halves go away from zero for negatives too: -250 ÷
    // 100 gives magnitude 250, quotient 2 and remainder 50; 50 × 2 ≥ 100 makes it 3, and the
    // result is -3.
    Int128 quotient = magnitude / denominator;
    if ((magnitude % denominator) * 2 >= denominator)
        ++quotient;
    if (quotient > std::numeric_limits<std::int64_t>::max())
        throw std::overflow_error("money amount out of range");
    return static_cast<std::int64_t>(negative ? -quotient : quotient);
}

// The digits of a whole number with a dot every three, Spanish style.
QString grouped(std::int64_t units) {
    QString digits = QString::number(units);
    // Dots are inserted from the right so each insertion leaves the earlier positions in place:
    // "1234567" gets a dot at 4 and then at 1, which gives "1.234.567". The units here are never
    // negative.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return digits;
}

// "85", "85,5", "85,25": the amount without trailing zero decimals; with `twoDecimals`, always two
// ("85,00", "85,50").
QString shortAmount(Money amount, bool groupThousands, bool twoDecimals = false) {
    const Int128 cents = amount.cents();
    const Int128 magnitude = cents < 0 ? -cents : cents;
    const auto units = static_cast<std::int64_t>(magnitude / 100);
    const int rest = static_cast<int>(magnitude % 100);
    QString text = (cents < 0 ? QStringLiteral("-") : QString()) +
                   (groupThousands ? grouped(units) : QString::number(units));
    if (rest != 0 || twoDecimals) {
        QString decimals = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        // At most one zero is dropped, and rest 0 without twoDecimals never gets here: rest 50
        // gives "5", while rest 5 keeps "05".
        if (!twoDecimals && decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u',' + decimals;
    }
    return text;
}

} // namespace

Money percentOf(Money amount, Money rate) {
    // cents × hundredths of a per cent = ten-thousandths of a euro × 100.
    const std::int64_t fourDecimals = divideHalfEven(static_cast<Int128>(amount.cents()) * rate.cents(), 100);
    // Example: 1000,00 € at 15,25 % is 100000 × 1525 = 152500000, then ÷ 100 gives 1525000
    // ten-thousandths, then ÷ 100 gives 15250 cents, which is 152,50 €.
    return Money::fromCents(divideHalfAway(fourDecimals, 100));
}

Money lineTotal(int units, Money unitPrice) {
    return unitPrice * units;
}

Withholding withholding(Money base, bool applies, Money rate) {
    if (!applies)
        return {Money(), Money(), base};
    const Money amount = percentOf(base, rate);
    return {rate, amount, base - amount};
}

Money outstanding(Money total, Money collected, Money writtenOff) {
    return total - collected - writtenOff;
}

bool isSettled(Money total, Money collected, Money writtenOff) {
    const Money paid = collected + writtenOff;
    // A zero total counts as settled as soon as paid is 0 or more.
    return total >= Money() ? paid >= total : paid <= total;
}

QString amountForList(Money amount) {
    return amount.isZero() ? QString() : shortAmount(amount, true, true);
}

QString eurosText(Money amount) {
    return shortAmount(amount, false) + QStringLiteral(" euros");
}

} // namespace pv
