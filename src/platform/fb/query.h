#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace pv::fb {

class Transaction;

// One bound statement, run where it is needed and its answer typed; no shared cursor is left
// behind. Values are bound by position ("?"), never pasted into the text.

// The first column of the first row; an invalid QVariant when there is no row (a NULL reads as a
// null QVariant of the column's type).
QVariant queryValue(Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {});
// Whether the statement gives at least one row.
bool queryExists(Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {});
// Every row, each as its column values in order.
std::vector<std::vector<QVariant>> queryRows(Transaction& tr, const QString& sql,
                                             const std::vector<QVariant>& params = {});
// Runs a statement that returns no rows; the number of rows it changed.
qint64 execute(Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {});

} // namespace pv::fb
