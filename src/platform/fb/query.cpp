/*
 * Each helper builds a Statement for one call, binds the parameters by position and reads the
 * answer before the Statement goes out of scope, so no cursor outlives the call.
 */
#include "platform/fb/query.h"

#include "platform/fb/statement.h"

namespace pv::fb {

QVariant queryValue(Transaction& tr, const QString& sql, const std::vector<QVariant>& params, Reuse reuse) {
    Statement s(tr, sql, reuse);
    s.bindAll(params);
    // executeAndFetch tells whether a first row came; column 0 is read only then.
    return s.executeAndFetch() ? s.value(0) : QVariant();
}

bool queryExists(Transaction& tr, const QString& sql, const std::vector<QVariant>& params, Reuse reuse) {
    Statement s(tr, sql, reuse);
    s.bindAll(params);
    return s.executeAndFetch();
}

std::vector<std::vector<QVariant>> queryRows(Transaction& tr, const QString& sql,
                                             const std::vector<QVariant>& params, Reuse reuse) {
    Statement s(tr, sql, reuse);
    s.bindAll(params);
    s.execute();
    std::vector<std::vector<QVariant>> rows;
    while (s.next()) {
        std::vector<QVariant> row;
        // Every row has the same column count, so each row's vector is sized once before it is
        // filled.
        row.reserve(static_cast<std::size_t>(s.columnCount()));
        for (int i = 0; i < s.columnCount(); ++i)
            row.push_back(s.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

qint64 execute(Transaction& tr, const QString& sql, const std::vector<QVariant>& params, Reuse reuse) {
    Statement s(tr, sql, reuse);
    s.bindAll(params);
    s.execute();
    return s.affectedRows();
}

} // namespace pv::fb
