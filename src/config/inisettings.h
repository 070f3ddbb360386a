#pragma once

#include <QString>

namespace pv {

class TpvConfig;
struct RunState;

// Everything up to and including the last path delimiter ("/" or "\") or drive colon:
// "srv:/data/pulvana.db" gives "srv:/data/", "C:pulvana.db" gives "C:".
QString folderPart(const QString& filePath);

// Reads the workstation's initialisation file into the run's state and the configuration: the
// database and template locations (derived from the program folder when the file names none,
// and then written back as empty keys so the file shows them) and the "Config", "Sombra",
// "Tablet" and "Registro" keys. A missing file reads as empty. Returns the error text when the
// empty "PathDb" key cannot be written (the run cannot go on); other write failures are ignored.
QString readInitialisationFile(TpvConfig& config, RunState& run);

// The message for an initialisation file that exists but has no readable "General" section (a
// damaged file, which would otherwise send the workstation to empty local databases); empty
// when the file is missing or sound.
QString damagedInitialisationFile(const TpvConfig& config);

} // namespace pv
