#pragma once

#include "platform/fb/transaction.h"

namespace pv {

class Tdm;

// The daily purge of the web-agenda exchange history: when the practice turned it on
// ("BorrarWagenda" = 'S'), at most once a day, the WAGENDA rows older than the kept months
// plus one are deleted. Returns true when it ran the delete. The delete waits for other
// workstations' locks on the table up to the timeout; a purge that fails throws and leaves the
// day unmarked, so the next start tries again.
bool PurgeWagendaHistory(Tdm& dm, int lockTimeoutSeconds = fb::TransactionOptions::kLockTimeoutSeconds);

} // namespace pv
