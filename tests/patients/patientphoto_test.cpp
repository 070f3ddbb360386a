// Patient photographs: which files are taken and how they are scaled and stored.

#include "patients/patientphoto.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// Pictures are scaled to fit a 669×373 box while keeping their shape: 1338×373 halves to
// 669×186.5, rounded to 187; 67×37 is limited by its width, 669/67, giving 669×369; PNG files are
// refused.
TEST(PatientPhoto, KindsOfFileAndTheBoxTheyFill) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        const char* format;
        QSize size;
        QSize stored; // empty: refused
    } cases[] = {
        {"FOTO.JPEG", "JPEG", {1338, 373}, {669, 187}},  // wider than the box: full width
        {"retrato.jpg", "JPEG", {300, 600}, {187, 373}}, // taller: full height
        {"small.bmp", "BMP", {67, 37}, {669, 369}},      // small pictures are enlarged
        {"foto.png", "PNG", {100, 100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(image.save(path, c.format));
        // An empty optional means the file was refused; otherwise it holds JPEG bytes, which are
        // decoded again to check their size.
        const auto stored = readPatientPhoto(path);
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(stored);
            continue;
        }
        ASSERT_TRUE(stored);
        const QImage back = QImage::fromData(*stored, "JPEG");
        EXPECT_EQ(back.size(), c.stored);
    }
}

TEST(PatientPhoto, UnreadableFilesAreRefused) {
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("roto.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("esto no es una imagen");
    broken.close();
    // A file with a picture's name but text inside, and a file that does not exist, are both
    // refused with an empty optional.
    EXPECT_FALSE(readPatientPhoto(broken.fileName()));
    EXPECT_FALSE(readPatientPhoto(folder.filePath(QStringLiteral("no-existe.jpg"))));
}

TEST(PatientPhoto, APictureThatCannotBeEncodedIsNotStored) {
    // A null image gives no bytes; a real one is encoded at its own size, without the box scaling
    // used on reading.
    EXPECT_FALSE(encodePatientPhoto(QImage()));
    const std::optional<QByteArray> jpeg = encodePatientPhoto(QImage(20, 10, QImage::Format_RGB32));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(QImage::fromData(*jpeg, "JPEG").size(), QSize(20, 10));
}

TEST(PatientPhoto, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
    QTemporaryDir folder;
    QByteArray bmp("BM");
    // The BMP fields are little-endian, hence the byte order in both helpers.
    auto put32 = [&bmp](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&bmp](quint16 v) {
        bmp.append(char(v & 0xff));
        bmp.append(char(v >> 8));
    };
    // The 54-byte header (14 for the file, 40 for the info block) claims 40000×40000 pixels at 24
    // bits, about 4.8 billion bytes, while only 16 bytes of pixels follow; the file has to be
    // refused from its header alone.
    put32(54 + 16); // file size: far less than the header claims
    put32(0);
    put32(54);
    put32(40);
    put32(40000); // width
    put32(40000); // height
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i)
        put32(0);
    bmp.append(16, '\0');
    QFile file(folder.filePath(QStringLiteral("enorme.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    EXPECT_FALSE(readPatientPhoto(file.fileName()));
}

} // namespace
