#pragma once

namespace pv {

class Tdm;

// A new agenda row for an agenda owner: no consultation day and 30-minute slots morning and
// afternoon (its schedule is entered later). Runs in the main transaction, without committing.
void SqlNuevaAgenda(Tdm& dm, int id);

} // namespace pv
