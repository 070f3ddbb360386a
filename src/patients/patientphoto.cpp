/*
 * Turns a BMP or JPEG file into the stored patient photograph. The header is read first, and
 * oversized pictures are refused before decoding. The decoded picture is scaled to fit the box on
 * one side, then encoded as JPEG at quality 90. readPatientPhoto chains the two steps and yields
 * nothing if either one fails.
 */
#include "patients/patientphoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace pv {

namespace {

constexpr int kBoxWidth = 669;
constexpr int kBoxHeight = 373;
// Pictures larger than this are refused before they are decoded: no camera needs more, and a
// forged header must not make the program allocate gigabytes.
constexpr qint64 kMaxPixels = 100'000'000;

} // namespace

std::optional<QImage> loadPatientPhoto(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toUpper();
    QByteArray format;
    if (suffix == u"BMP")
        format = "BMP";
    else if (suffix == u"JPG" || suffix == u"JPEG")
        format = "JPEG";
    else
        return std::nullopt;
    QImageReader reader(path, format);
    const QSize size = reader.size();
    // size() reads only the header. The width times height product is computed in 64 bits so that
    // it cannot overflow int.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const double ratio = double(image.width()) / image.height();
    // The box ratio is 669/373, about 1.79. A 1000 x 500 picture (ratio 2.0) becomes 669 x 335,
    // and an 800 x 600 picture (ratio 1.33) becomes 497 x 373.
    const QSize target = ratio > double(kBoxWidth) / kBoxHeight
                             ? QSize(kBoxWidth, int(std::lround(kBoxWidth / ratio)))
                             : QSize(int(std::lround(ratio * kBoxHeight)), kBoxHeight);
    // Extreme shapes can round to zero, for example 10000 x 1 gives a height of 0; expandedTo
    // raises it to 1.
    return image.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QByteArray> encodePatientPhoto(const QImage& picture) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A null picture is refused before any encoding is attempted.
    if (picture.isNull() || !picture.save(&buffer, "JPEG", 90))
        return std::nullopt;
    return jpeg;
}

std::optional<QByteArray> readPatientPhoto(const QString& path) {
    const std::optional<QImage> picture = loadPatientPhoto(path);
    return picture ? encodePatientPhoto(*picture) : std::nullopt;
}

} // namespace pv
