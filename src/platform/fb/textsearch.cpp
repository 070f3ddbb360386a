/*
 * Builds SQL fragments for comparing text without regard to case or accents, and for forcing a
 * table scan followed by a sort. The Attachment and Transaction overloads only find out whether
 * the connection talks WIN1252 and then defer to the bool overload.
 */
#include "platform/fb/textsearch.h"

#include "platform/fb/attachment.h"
#include "platform/fb/state.h"
#include "platform/fb/transaction.h"

namespace pv::fb {

QString accentFreeText(bool win1252, const QString& column) {
    // WIN_PTBR is a collation of the WIN1252 character set, so the column is cast to that set
    // before the collation is applied.
    if (win1252)
        return QStringLiteral("cast(%1 as varchar(255) character set win1252) collate win_ptbr").arg(column);
    return column + QStringLiteral(" collate unicode_ci_ai");
}

QString accentFreeText(const Attachment& db, const QString& column) {
    return accentFreeText(db.talksWin1252(), column);
}

QString accentFreeText(const Transaction& tr, const QString& column) {
    return accentFreeText(talksWin1252(tr), column);
}

QString scanThenSortPlan(const QString& table) {
    return QStringLiteral(" plan sort (%1 natural)").arg(table);
}

bool talksWin1252(const Transaction& tr) {
    return tr.state()->attachment->charset == detail::ConnectionCharset::Win1252;
}

} // namespace pv::fb
