#pragma once

#include "platform/fb/statement.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace pv::fb {

class Transaction;

// One bound statement, run where it is needed and its answer typed; no shared cursor is left
// behind. Values are bound by position ("?"), never pasted into the text. Reuse::Keep keeps the
// statement's preparation on the connection for the next run of the same text (see Reuse).

// The first column of the first row; an invalid QVariant when there is no row (a NULL reads as a
// null QVariant of the column's type).
QVariant queryValue(Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {},
                    Reuse reuse = Reuse::Prepare);
// Whether the statement gives at least one row.
bool queryExists(Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {},
                 Reuse reuse = Reuse::Prepare);
// Every row, each as its column values in order.
std::vector<std::vector<QVariant>> queryRows(Transaction& tr, const QString& sql,
                                             const std::vector<QVariant>& params = {},
                                             Reuse reuse = Reuse::Prepare);
// Runs a statement that returns no rows; the number of rows it changed.
qint64 execute(Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {},
               Reuse reuse = Reuse::Prepare);

} // namespace pv::fb
