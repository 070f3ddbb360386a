#pragma once

#include <QPixmap>
#include <QSplashScreen>

namespace pv {

// The start picture: the program's own, or "splash.jpg" of the program folder when present,
// halved until it fits the screen.
class TFsplash : public QSplashScreen {
    Q_OBJECT
public:
    explicit TFsplash(const QString& programFolder);

    // The picture shown: `custom` when it loads, else the built-in one; halved (whole pixels)
    // while wider or taller than `screen`.
    static QPixmap pictureFor(const QString& custom, const QSize& screen);
};

} // namespace pv
