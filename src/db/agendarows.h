#pragma once

namespace pv {

namespace fb {
class Transaction;
}

// A new agenda row for an agenda owner: no consultation day and 30-minute slots morning and
// afternoon (its schedule is entered later), written in the caller's unit of work.
void SqlNuevaAgenda(fb::Transaction& writer, int id);

} // namespace pv
