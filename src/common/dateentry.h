#pragma once

#include <QDate>
#include <QString>

namespace pv {

// The date typed into a masked date edit, from what the edit shows ("12/0_/2016": the mask's
// separators are dropped, its blanks kept in place): day from characters 1-2, month 3-4, year
// 5-8, a part that is not a number counting as 0. No digit at all is an empty entry.
struct TypedDate {
    bool empty = true;
    QDate date; // invalid when the digits do not make a date
};
TypedDate typedDate(const QString& text);

} // namespace pv
