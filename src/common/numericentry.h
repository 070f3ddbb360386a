#pragma once

#include <QChar>
#include <QString>
#include <stdexcept>

namespace pv {

// A numeric text that does not hold a number ("-", ","): the conversion error of numeric edits.
class NumericConversionError : public std::runtime_error {
public:
    explicit NumericConversionError(const QString& text);
};

// What a key typed into a numeric edit does: refused (with a beep), or inserted as `insert`
// (a "." becomes "," where decimals are allowed).
struct NumericKey {
    bool accepted = false;
    QChar insert;
};

// The typing rules of numeric edits: digits, one decimal comma (only with decimals, and not
// more decimals than allowed after it) and a leading minus sign.
NumericKey numericKey(QChar key, const QString& text, int cursor, bool wholeTextSelected, int decimals);

// Values pass in ten-thousandths (four fixed decimals). Empty text is 0; a decimal comma (or
// point) separates the decimals; more than four decimals are rounded half to even.
qint64 numericValue(const QString& text);
// The shortest decimal text of a value in ten-thousandths, with a decimal comma ("12,5").
QString numericText(qint64 tenThousandths);
// The value rounded to `decimals` decimals (half to even), still in ten-thousandths.
qint64 roundToDecimals(qint64 tenThousandths, int decimals);
// The integer a text holds; empty text is 0. Throws NumericConversionError otherwise.
qint64 integerValue(const QString& text);

} // namespace pv
