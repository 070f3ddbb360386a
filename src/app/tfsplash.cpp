/*
 * Picks the start picture: the custom file when it exists and loads, otherwise a 480×260 picture
 * drawn in code. pictureFor halves both sides with integer division while the picture is wider or
 * taller than the screen. For example, 2400×1200 on a 1920×1080 screen becomes 1200×600. The
 * constructor assumes 1024×768 when there is no primary screen.
 */
#include "app/tfsplash.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace pv {

namespace {

QPixmap builtInPicture() {
    QPixmap picture(480, 260);
    picture.fill(QColor(0x1F, 0x4E, 0x79));
    QPainter p(&picture);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Arial"), 34, QFont::Bold);
    p.setFont(title);
    p.drawText(picture.rect().adjusted(0, -30, 0, -30), Qt::AlignCenter, QStringLiteral("Pulvana 2016"));
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.drawText(picture.rect().adjusted(0, 60, 0, 60), Qt::AlignCenter,
               QStringLiteral("Gestión de consultas médicas"));
    return picture;
}

} // namespace

QPixmap TFsplash::pictureFor(const QString& custom, const QSize& screen) {
    QPixmap picture;
    if (!custom.isEmpty() && QFileInfo::exists(custom))
        picture.load(custom);
    if (picture.isNull())
        picture = builtInPicture();
    QSize size = picture.size();
    // Stops once a side reaches 1, so a tiny or empty screen size can never shrink the picture to
    // zero.
    while (size.width() > 1 && size.height() > 1 &&
           (size.width() > screen.width() || size.height() > screen.height()))
        size = QSize(size.width() / 2, size.height() / 2);
    if (size != picture.size())
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

TFsplash::TFsplash(const QString& programFolder) {
    setObjectName(QStringLiteral("TFsplash"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->size() : QSize(1024, 768);
    setPixmap(pictureFor(programFolder + QStringLiteral("splash.jpg"), available));
}

} // namespace pv
