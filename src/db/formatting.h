#pragma once

#include "platform/money/money.h"

#include <QDate>
#include <QString>

namespace pv {

// Appends the filler while the text is shorter than the length.
QString PadRight(const QString& text, int length, const QString& filler = QStringLiteral(" "));
// Prepends the filler while the text is shorter than the length.
QString PadLeft(const QString& text, int length, const QString& filler = QStringLiteral(" "));
// The decimal digits left-padded with "0" to the length; only the last `length` digits remain
// of a longer number (123456 with length 4 gives "3456").
QString ZeroPad(qint64 value, int length);
// A file version "major.minor.release.build" without its trailing ".0" components
// ("2.1.0.0" gives "2.1"; "3.0.0.0" gives "3").
QString ProgramVersion(const QString& fileVersion);
// The program's own version, so shortened.
QString ProgramVersion();
// Thousands grouped with "." and "," before the decimals; two decimals when the amount has
// cents, none otherwise ("1.234,56", "1.234").
QString FormatAmount(Money amount);
QString FormatAmount(double amount);
// A date typed as day/month/year ("13/12/2026", "1/2/26"); an invalid date when it is not one.
QDate ParseDate(const QString& text);
// "I" to "XXI" for 1..21; other numbers as their digits.
QString RomanNumeral(int value);
// Not empty and free of the characters a file name may not hold: " * / : < > ? \ |
bool IsValidFileName(const QString& name);
// Lower case, with the accented vowels plain and "ñ" as "n".
QString PlainLower(const QString& text);

} // namespace pv
