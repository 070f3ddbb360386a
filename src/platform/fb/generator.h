#pragma once

#include "platform/fb/statement.h"

#include <QString>

namespace pv::fb {

class Transaction;

// Generators (sequences) by name; the name must be a valid identifier.
qint64 nextGeneratorValue(Transaction& transaction, const QString& generator, qint64 step = 1,
                          Reuse reuse = Reuse::Prepare);
qint64 currentGeneratorValue(Transaction& transaction, const QString& generator);
// Sets the generator's current value, so that the next one it gives is value + 1 on every server
// from Firebird 3 on (SET GENERATOR; ALTER SEQUENCE ... RESTART WITH changed its meaning in later
// servers). Takes effect when the transaction commits; a rollback undoes it.
void setGeneratorValue(Transaction& transaction, const QString& generator, qint64 value);

} // namespace pv::fb
