#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pv {

class SchemaStructure;
namespace fb {
class Transaction;
}

// One step of the main database's upgrade: when `needed` holds on the database's structure, its
// statements run one at a time (kCommitMark commits in between), then `after` (work that reads
// rows), then a commit. `restart`: the running program cannot use the change until it starts
// again. `tolerant`: a failure of the step is ignored.
struct UpgradeStep {
    int number;
    std::function<bool(const SchemaStructure&)> needed;
    QStringList statements;
    bool restart = false;
    std::function<void(fb::Transaction&)> after = {};
    bool tolerant = false;
};

inline const QString kCommitMark = QStringLiteral("[commit]");

// The steps of the main database, in order: those that brought every older structure to the
// program's, then ours that give older databases the shape of the creation script.
const std::vector<UpgradeStep>& mainUpgradeSteps();

// The indexes the creation script makes, as the upgrade makes them when missing.
QString indexStatement(const QString& index);
// The trigger that keeps the names appointments were given, exactly as the creation script has it.
QString appointmentNamesTriggerStatement();
// The view of services per insurer, exactly as the creation script has it.
QString serviceViewStatement();

} // namespace pv
