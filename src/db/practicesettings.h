#pragma once

namespace pv {

class Tdm;
class TpvConfig;
class TpvEncrypt;
struct RunState;

// Loads the practice settings: the CONFIG row (ID 1) into the configuration and the report
// fonts, and the practice's keys of the settings store (created with their defaults when
// missing, then committed). Returns false, changing nothing, when the row does not exist: the
// database is new and its defaults stay in force for this run.
bool LoadPracticeSettings(Tdm& dm, TpvConfig& config, RunState& run, const TpvEncrypt& scrambler);

} // namespace pv
