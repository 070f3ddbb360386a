#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pv {

// A patient's photograph as it is stored: BMP and JPEG files only (by extension, in any case),
// scaled with smoothing so that it fills a 669 x 373 box on one side, kept in proportion, and
// stored as JPEG. Nothing when the file is of another kind or cannot be read.
std::optional<QByteArray> readPatientPhoto(const QString& path);

} // namespace pv
