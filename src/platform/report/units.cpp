/*
 * Turns report styles into Qt drawing settings at the fixed resolution kDotsPerInch: fonts sized
 * in pixels, a one-pixel image whose resolution gives text layout that dpi, and alignment flags
 * for drawing text.
 */
#include "platform/report/units.h"

#include <QImage>
#include <cmath>

namespace pv::report {

QFont fontOf(const FontStyle& style) {
    QFont font(style.family);
    // Points to pixels at kDotsPerInch, rounded and at least 1; at 96 dpi, 9 points would be 12
    // pixels. Hinting is off so glyph metrics do not snap to device pixels.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * kDotsPerInch / 72.0))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPaintDevice* layoutDevice() {
    // Built once on first call; the dots per metre are kDotsPerInch / 0.0254, rounded.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = static_cast<int>(std::lround(kDotsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

int textFlags(HAlign h, VAlign v, bool wrap) {
    int flags = 0;
    switch (h) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    }
    // Center and Bottom map to their flags; any other value aligns to the top.
    flags |= v == VAlign::Center ? Qt::AlignVCenter : v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignTop;
    if (wrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace pv::report
