#pragma once

#include <QStringList>
#include <QUrl>

namespace pv {

class TpvConfig;
struct RunState;

// The program's command line: one optional argument. "local" makes the news tab load its page
// from a test web server on this machine instead of the maker's; anything else has no effect.
void applyCommandLine(const QStringList& arguments, RunState& run);

// The address of the news page: the maker's news page (or, with "local", the same path on the
// local test server) with the distributor code, the practice's registered name and the version.
QUrl newsPageAddress(const TpvConfig& config, const RunState& run, const QString& version);

} // namespace pv
