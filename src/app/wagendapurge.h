#pragma once

namespace pv {

class Tdm;

// The daily purge of the web-agenda exchange history: when the practice turned it on
// ("BorrarWagenda" = 'S'), at most once a day, the WAGENDA rows older than the kept months
// plus one are deleted. Returns true when it ran the delete.
bool PurgeWagendaHistory(Tdm& dm);

} // namespace pv
