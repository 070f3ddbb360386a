#pragma once

#include <QByteArray>
#include <QImage>

namespace pv {

// A picture as a blob column stores it (JPEG); an empty picture gives an empty blob. On failure
// the user is told "Ha ocurrido un error al guardar la imagen." and an empty array comes back.
QByteArray ImageToBlob(const QImage& image);
// The picture a blob holds (JPEG, or any format the program reads); an empty or unreadable blob
// gives an empty picture.
QImage BlobToImage(const QByteArray& blob);

} // namespace pv
