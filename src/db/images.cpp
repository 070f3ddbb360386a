/*
 * Converts pictures to and from blob bytes: saving writes JPEG at quality 95 into an in-memory
 * buffer, and loading lets Qt detect the format of the bytes.
 */
#include "db/images.h"

#include "platform/runtime/uiservice.h"

#include <QBuffer>

namespace pv {

QByteArray ImageToBlob(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 95)) {
        ui().warning(QStringLiteral("Ha ocurrido un error al guardar la imagen."));
        return {};
    }
    return bytes;
}

QImage BlobToImage(const QByteArray& blob) {
    QImage image;
    if (!blob.isEmpty())
        image.loadFromData(blob);
    return image;
}

} // namespace pv
