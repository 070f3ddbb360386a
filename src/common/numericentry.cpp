/*
 * Handles numeric edits on fixed-point values in ten-thousandths: keystroke filtering, parsing,
 * formatting and rounding. Parsing and rounding go through divideHalfEven, and every parse failure
 * surfaces as NumericConversionError.
 */
#include "common/numericentry.h"

#include "platform/money/money.h"

#include <QStringView>

namespace pv {

NumericConversionError::NumericConversionError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' no es un valor numérico válido").arg(text).toStdString()) {}

NumericKey numericKey(QChar key, const QString& text, int cursor, bool wholeTextSelected, int decimals) {
    const bool digit = key >= u'0' && key <= u'9';
    if (key == u'\b')
        return {true, key};
    if (!digit && key != u',' && key != u'.' && key != u'-')
        return {};
    if (key == u'-')
        return (cursor == 0 || wholeTextSelected) ? NumericKey{true, key} : NumericKey{};
    if (key == u',' || key == u'.') {
        if (decimals == 0)
            return {};
        // A second comma is refused unless the whole text is selected and so replaced.
        if (text.contains(u',') && !wholeTextSelected)
            return {};
        return {true, u','};
    }
    const qsizetype comma = text.indexOf(u',');
    // A digit after the comma is refused once the decimals are full: with text "12,34", 2 decimals
    // and the cursor after the comma, more digits are refused, while digits before the comma are
    // still taken.
    if (decimals > 0 && comma >= 0 && cursor > comma && !wholeTextSelected &&
        text.size() - comma - 1 >= decimals)
        return {};
    return {true, key};
}

qint64 numericValue(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    QStringView rest(trimmed);
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        rest = rest.mid(1);
    Int128 digits = 0;
    int decimals = 0;
    bool separator = false;
    bool anyDigit = false;
    for (QChar c : rest) {
        if (c == u',' || c == u'.') {
            if (separator)
                throw NumericConversionError(text);
            separator = true;
            continue;
        }
        // Once digits passes 2^100 it stops growing, so a very long digit string is refused as not
        // numeric.
        if (c < u'0' || c > u'9' || digits > Int128(1) << 100)
            throw NumericConversionError(text);
        anyDigit = true;
        digits = digits * 10 + (c.unicode() - u'0');
        if (separator)
            ++decimals;
    }
    if (!anyDigit)
        throw NumericConversionError(text);
    Int128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // ten-thousandths = digits × 10^4 / 10^decimals, rounded half to even
    try {
        // Example: "1,23456" gives digits 123456 and scale 10^5, so 1234560000 / 100000 = 12345.6,
        // rounded to 12346; a result too large for qint64 becomes NumericConversionError.
        const qint64 value = divideHalfEven(digits * 10000, scale);
        return negative ? -value : value;
    } catch (const std::overflow_error&) {
        throw NumericConversionError(text);
    }
}

QString numericText(qint64 tenThousandths) {
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 representable.
    const quint64 magnitude =
        negative ? 0 - static_cast<quint64>(tenThousandths) : static_cast<quint64>(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    // For example, 125000 gives "12" and fraction "5000", trimmed to "5", making "12,5"; a whole
    // value gets no comma.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u',' + fraction;
    return negative ? u'-' + text : text;
}

qint64 roundToDecimals(qint64 tenThousandths, int decimals) {
    if (decimals >= 4)
        return tenThousandths;
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // With 2 decimals the step is 100, so 12345 (1,2345) gives 12345/100 = 123.45, rounded to 123,
    // and back to 12300.
    return divideHalfEven(tenThousandths, step) * step;
}

qint64 integerValue(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = trimmed.toLongLong(&ok);
    if (!ok)
        throw NumericConversionError(text);
    return v;
}

} // namespace pv
