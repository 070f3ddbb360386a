#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace pv {

// 128-bit intermediate results keep products of two amounts exact.
__extension__ typedef __int128 Int128;

// An amount of money as a whole number of cents. Firebird's NUMERIC(p,2) is a scaled integer of
// the same kind, so amounts travel to and from the database exactly. Arithmetic that overflows
// throws std::overflow_error; division and percentages round half to even.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents); }
    // A scaled integer as the database sends it (value × 10^scale); finer scales are rounded.
    static Money fromScaled(std::int64_t value, int scale);
    // The shortest decimal text that reads back as `value`, rounded to cents half to even.
    static Money fromDouble(double value);
    // "-1234.5", "0,005", "+3": sign, digits, one decimal separator ("." or ","); no grouping.
    // More than two decimals are rounded half to even. Empty or malformed text gives nullopt.
    static std::optional<Money> parse(QStringView text);

    constexpr std::int64_t cents() const { return cents_; }
    double toDouble() const { return static_cast<double>(cents_) / 100.0; }
    // "-1234.56": always two decimals, "." as separator, no grouping.
    QString toString() const;
    // The value at another scale (scale -4 gives cents × 100), as a NUMERIC parameter needs.
    std::int64_t toScaled(int scale) const;

    constexpr bool isZero() const { return cents_ == 0; }
    Money abs() const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money operator*(std::int64_t factor) const;

    // this × numerator ÷ denominator, rounded half to even.
    Money mulDiv(std::int64_t numerator, std::int64_t denominator) const;
    // this × rate ÷ 100, where rate is itself a two-decimal figure (15.25 %): withholding, fees.
    Money percent(Money rate) const { return mulDiv(rate.cents(), 10000); }

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
    std::int64_t cents_ = 0;
};

// numerator ÷ denominator rounded half to even; throws std::overflow_error outside int64.
std::int64_t divideHalfEven(Int128 numerator, Int128 denominator);

} // namespace pv

Q_DECLARE_METATYPE(pv::Money)
