#pragma once

#include "platform/report/reporttemplate.h"

#include <QFont>
#include <QPaintDevice>

namespace pv::report {

// Reports are laid out in dots of 1/1200 inch, whatever they are later painted on: a PDF at the
// same resolution, a printer, or a preview image, through a scaled painter. Fonts are sized in
// dots (pixel sizes), so text measures the same everywhere.
inline constexpr double kDotsPerInch = 1200.0;

inline double mmToDots(double mm) {
    return mm / 25.4 * kDotsPerInch;
}
inline double dotsToMm(double dots) {
    return dots * 25.4 / kDotsPerInch;
}

QFont fontOf(const FontStyle& style);
// Qt's alignment and wrapping flags for drawing and measuring an object's text.
int textFlags(HAlign h, VAlign v, bool wrap);
// The device rich text is laid out on (1200 dots per inch).
QPaintDevice* layoutDevice();

} // namespace pv::report
