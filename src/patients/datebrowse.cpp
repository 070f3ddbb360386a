/*
 * Builds and runs the date lookup. The query is a select over 2 to 5 named columns of one table,
 * where the second column equals a bound date. It can be narrowed by the program's own filter and
 * ordered by one column position.
 */
#include "patients/datebrowse.h"

#include "db/datamod.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"

namespace pv {

QString dateBrowseCaption(const DateBrowseParams& params) {
    return params.caption.isEmpty() ? QStringLiteral("Ayuda ") + params.table.toUpper() : params.caption;
}

QString dateBrowseSql(const DateBrowseParams& params) {
    // Fewer than two columns would leave no date column, and columns.at(1) below relies on there
    // being one.
    if (params.columns.size() < 2 || params.columns.size() > 5)
        throw fb::Error(QStringLiteral("La búsqueda por fecha necesita de 2 a 5 columnas."));
    QStringList columns;
    for (const QString& c : params.columns)
        columns << fb::checkedIdentifier(c);
    QString sql = QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from ") +
                  fb::checkedIdentifier(params.table) + QStringLiteral(" where ") + columns.at(1) +
                  QStringLiteral("=?");
    if (!params.filter.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + params.filter + u')';
    // Orders by position: orderColumn 3 with ascending false adds " order by 3 desc". Zero, or a
    // position past the last column, adds no order at all.
    if (params.orderColumn >= 1 && params.orderColumn <= columns.size())
        sql +=
            QStringLiteral(" order by %1 %2").arg(params.orderColumn).arg(params.ascending ? "asc" : "desc");
    return sql;
}

std::vector<std::vector<QVariant>> dateBrowseRows(Tdm& dm, const DateBrowseParams& params,
                                                  const QDate& date) {
    return fb::queryRows(dm.reading(), dateBrowseSql(params), {date});
}

} // namespace pv
