#pragma once

#include <QPalette>

class QWidget;

namespace pv {

// One SMS holds 160 characters; a longer text goes as several and costs more, so the windows
// that write one warn beyond it (the text turns red) but still let it go.
inline constexpr int kSmsLength = 160;

// Paints one colour of a widget red when a text is over one message, back to normal otherwise.
void paintOverLength(QWidget* widget, QPalette::ColorRole role, bool over);

} // namespace pv
