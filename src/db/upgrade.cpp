#include "db/upgrade.h"

#include "config/runstate.h"

namespace pv {

// The databases the program creates are already current; the steps that bring older
// databases up to date are added here.
void UpgradeMainDatabase(Tdm&, RunState& run) {
    run.RestartRequired = false;
}

void UpgradeDocumentsDatabase(Tdm&, RunState& run) {
    run.RestartRequired = false;
}

} // namespace pv
