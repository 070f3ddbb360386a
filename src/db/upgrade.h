#pragma once

namespace pv {

class Tdm;
struct RunState;

// Bring the main and the documents database up to the program's structure. Each clears
// RestartRequired first and sets it when a step changed the structure so that the run must end.
void UpgradeMainDatabase(Tdm& dm, RunState& run);
void UpgradeDocumentsDatabase(Tdm& dm, RunState& run);

} // namespace pv
