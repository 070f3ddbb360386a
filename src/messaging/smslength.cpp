/*
 * Sets one palette role of a widget red when over, or back to the application's colour for that
 * widget, so the warning also clears.
 */
#include "messaging/smslength.h"

#include <QApplication>
#include <QColor>
#include <QWidget>

namespace pv {

void paintOverLength(QWidget* widget, QPalette::ColorRole role, bool over) {
    QPalette palette = widget->palette();
    palette.setColor(role, over ? QColor(Qt::red) : QApplication::palette(widget).color(role));
    widget->setPalette(palette);
}

} // namespace pv
