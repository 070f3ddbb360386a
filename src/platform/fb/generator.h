#pragma once

#include "platform/fb/statement.h"

#include <QString>

namespace pv::fb {

class Transaction;

// Generators (sequences) by name; the name must be a valid identifier.
qint64 nextGeneratorValue(Transaction& transaction, const QString& generator, qint64 step = 1,
                          Reuse reuse = Reuse::Prepare);
qint64 currentGeneratorValue(Transaction& transaction, const QString& generator);
// Takes effect when the transaction commits; a rollback undoes it.
void setGeneratorValue(Transaction& transaction, const QString& generator, qint64 value);

} // namespace pv::fb
