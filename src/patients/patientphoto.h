#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace pv {

// A patient's photograph as it is stored: BMP and JPEG files only (by extension, in any case),
// scaled with smoothing so that it fills a 669 x 373 box on one side, kept in proportion, and
// stored as JPEG.

// The picture of a file, scaled to the box; nothing when the file is of another kind or cannot
// be read ("Ha ocurrido un error al cargar la imagen.").
std::optional<QImage> loadPatientPhoto(const QString& path);
// The picture as the JPEG stream that is stored; nothing when it cannot be encoded ("Ha ocurrido
// un error al guardar la imagen.").
std::optional<QByteArray> encodePatientPhoto(const QImage& picture);
// Both steps: the stored form of a file, or nothing.
std::optional<QByteArray> readPatientPhoto(const QString& path);

} // namespace pv
