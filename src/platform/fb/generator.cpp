/*
 * Runs generator statements inside the caller's transaction; the generator name goes through
 * checkedIdentifier and is pasted into the text, because an identifier cannot be a bound
 * parameter.
 */
#include "platform/fb/generator.h"

#include "platform/fb/statement.h"

namespace pv::fb {

qint64 nextGeneratorValue(Transaction& transaction, const QString& generator, qint64 step, Reuse reuse) {
    // GEN_ID adds the step and returns the new value; a step of 0 reads the generator without
    // moving it, which is all currentGeneratorValue does.
    Statement s(transaction,
                QStringLiteral("SELECT GEN_ID(%1, CAST(? AS BIGINT)) FROM RDB$DATABASE")
                    .arg(checkedIdentifier(generator)),
                reuse);
    s.bind(0, step);
    s.executeAndFetch();
    return s.asInt64(0);
}

qint64 currentGeneratorValue(Transaction& transaction, const QString& generator) {
    return nextGeneratorValue(transaction, generator, 0);
}

void setGeneratorValue(Transaction& transaction, const QString& generator, qint64 value) {
    // SET GENERATOR takes no parameters; the value is an integer formatted here, never text.
    Statement s(transaction,
                QStringLiteral("SET GENERATOR %1 TO %2").arg(checkedIdentifier(generator)).arg(value));
    s.execute();
}

} // namespace pv::fb
