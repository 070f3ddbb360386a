/*
 * Reads a date typed into a masked edit from the positions of its characters.
 */
#include "common/dateentry.h"

namespace pv {

TypedDate typedDate(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c.isDigit() || c == u' ' || c == u'_')
            digits += c;
    }
    TypedDate result;
    result.empty = QString(digits).remove(u'_').trimmed().isEmpty();
    if (result.empty)
        return result;
    auto part = [&](int from, int count) {
        bool ok = false;
        const int n = digits.mid(from, count).toInt(&ok);
        return ok ? n : 0;
    };
    // For "12/0_/2016", the kept text is "120_2016". The month "0_" is not a number and counts as
    // 0, so the date is invalid.
    result.date = QDate(part(4, 4), part(2, 2), part(0, 2));
    return result;
}

} // namespace pv
