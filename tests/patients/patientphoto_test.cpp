// Patient photographs: which files are taken and how they are scaled and stored.

#include "patients/patientphoto.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv;

namespace {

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
    EXPECT_FALSE(readPatientPhoto(broken.fileName()));
    EXPECT_FALSE(readPatientPhoto(folder.filePath(QStringLiteral("no-existe.jpg"))));
}

} // namespace
