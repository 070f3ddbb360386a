#pragma once

namespace pv {

class Tdm;

// First-run content of a new main database (no CONFIG row yet): the practice settings row with
// its default fonts and password policy. Commits retaining.
void SeedSettingsRow(Tdm& dm);

} // namespace pv
