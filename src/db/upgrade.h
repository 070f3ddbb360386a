#pragma once

#include <vector>

namespace pv {

class Tdm;
struct RunState;
struct UpgradeStep;
namespace fb {
class Attachment;
}

// Brings the main database up to the program's structure: every step whose check holds on the
// database runs, in order, in a "write, consistency" transaction of its own. Steps that need a
// restart do not stop the later ones; after the last one, when any asked for a restart,
// RestartRequired is set and the user is told to start the program again. A failing statement
// throws (the run cannot go on). Returns the numbers of the steps that ran.
std::vector<int> UpgradeMainDatabase(Tdm& dm, RunState& run);
// The same for the documents database's one step.
std::vector<int> UpgradeDocumentsDatabase(Tdm& dm, RunState& run);

// The engine itself, over any list of steps, on any connection.
std::vector<int> runUpgradeSteps(fb::Attachment& attachment, const std::vector<UpgradeStep>& steps,
                                 bool* restart);

} // namespace pv
