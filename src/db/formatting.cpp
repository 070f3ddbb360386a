/*
 * Text helpers for the program's output and input: padding, zero-filled numbers, shortened version
 * strings, amounts with "." between thousands and "," before the cents, day/month/year dates,
 * small Roman numerals, file-name checks and accent-free lower case. The functions stand alone,
 * except that ZeroPad builds on PadLeft and FormatAmount builds on a private thousands grouper.
 */
#include "db/formatting.h"

#include "platform/runtime/clock.h"

#include <QRegularExpression>
#include <QStringList>

namespace pv {

// An empty filler would never lengthen the text, so the text comes back unchanged. A filler longer
// than one character can overshoot the length: "ab", 5, "xy" gives "abxyxy".
QString PadRight(const QString& text, int length, const QString& filler) {
    QString out = text;
    if (filler.isEmpty())
        return out;
    while (out.size() < length)
        out += filler;
    return out;
}

// Follows the same rules as PadRight, adding the filler at the front: "7", 3, "0" gives "007".
QString PadLeft(const QString& text, int length, const QString& filler) {
    QString out = text;
    if (filler.isEmpty())
        return out;
    while (out.size() < length)
        out.prepend(filler);
    return out;
}

QString ZeroPad(qint64 value, int length) {
    const QString digits = QString::number(value);
    if (digits.size() > length)
        return digits.right(length);
    return PadLeft(digits, length, QStringLiteral("0"));
}

QString ProgramVersion(const QString& fileVersion) {
    QStringList parts = fileVersion.split(u'.');
    while (parts.size() > 1 && parts.back() == QLatin1String("0"))
        parts.removeLast();
    return parts.join(u'.');
}

QString ProgramVersion() {
    return ProgramVersion(QStringLiteral(PV_FILE_VERSION));
}

namespace {

// Dots go in from the right every three digits of the unsigned number, and the sign is put back
// afterwards: 1234567 gets a dot at 4, then at 1, giving "1.234.567".
QString groupThousands(qint64 units) {
    QString digits = QString::number(units < 0 ? -units : units);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return (units < 0 ? QStringLiteral("-") : QString()) + digits;
}

} // namespace

// Division truncates toward zero, so units and rest share the amount's sign. -12345 cents gives
// units -123 and rest -45, shown as "-123,45". -50 cents gives units 0, hence the "-0" case, shown
// as "-0,50".
QString FormatAmount(Money amount) {
    const qint64 cents = amount.cents();
    const qint64 units = cents / 100;
    const qint64 rest = cents % 100;
    if (rest == 0)
        return groupThousands(units);
    // Between -1 and 0 the units carry no sign of their own.
    const QString text = cents < 0 && units == 0 ? QStringLiteral("-0") : groupThousands(units);
    return text + u',' + QStringLiteral("%1").arg(rest < 0 ? -rest : rest, 2, 10, QLatin1Char('0'));
}

QString FormatAmount(double amount) {
    return FormatAmount(Money::fromDouble(amount));
}

QDate ParseDate(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // Two-digit years fall in the fifty years either side of today.
        const int thisYear = clock().today().year();
        // With today in 2026, "26" becomes 2026. "80" becomes 2080, which is above 2075, so it
        // drops to 1980.
        year += thisYear / 100 * 100;
        if (year > thisYear + 49)
            year -= 100;
        else if (year < thisYear - 50)
            year += 100;
    }
    // Day and month are not range-checked here; an impossible date such as 31/2 makes QDate give
    // an invalid date.
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

QString RomanNumeral(int value) {
    static const char* const numerals[] = {"I",    "II",  "III",  "IV",    "V",   "VI",   "VII",
                                           "VIII", "IX",  "X",    "XI",    "XII", "XIII", "XIV",
                                           "XV",   "XVI", "XVII", "XVIII", "XIX", "XX",   "XXI"};
    // Values 1 to 21 index the table at value - 1; zero, negative numbers and larger numbers fall
    // back to their digits.
    if (value >= 1 && value <= 21)
        return QString::fromLatin1(numerals[value - 1]);
    return QString::number(value);
}

bool IsValidFileName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            return false;
    }
    return true;
}

// toLower runs first, so accented capitals also come out plain: "ÁRBOL" gives "arbol".
QString PlainLower(const QString& text) {
    QString out = text.toLower();
    const struct {
        char16_t from;
        char16_t to;
    } plain[] = {{u'á', u'a'}, {u'é', u'e'}, {u'í', u'i'}, {u'ó', u'o'}, {u'ú', u'u'}, {u'ñ', u'n'}};
    for (const auto& p : plain)
        out.replace(QChar(p.from), QChar(p.to));
    return out;
}

} // namespace pv
