#pragma once

#include <QByteArray>
#include <QString>

namespace pv::zip {

// Writes a ZIP archive holding one file, `entryName` with `content`, encrypted with AES-256
// under `password`. The content goes from memory into the archive: it is never on disk in the
// clear. The archive is built beside its final name and takes that name only when complete; an
// archive already there is replaced. False (and nothing left behind) when it cannot be written.
bool writeEncryptedZip(const QString& zipPath, const QString& entryName, const QByteArray& content,
                       const QString& password);

} // namespace pv::zip
