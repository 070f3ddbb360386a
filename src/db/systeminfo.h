#pragma once

#include <QString>

namespace pv {

// The signed-on user of the operating system; "Desconocido" when it cannot be read.
QString WindowsUserName();
// The workstation's network name (at most 255 characters); empty when unknown.
QString ComputerName();
// The first IPv4 address of the workstation other than loopback, dotted; empty when none.
QString LocalIpAddress();
// The operating system's product name and version.
QString OsVersionText();
// Whether encrypted connections (TLS) are available to the mail and web clients.
bool TlsLibrariesPresent();

} // namespace pv
