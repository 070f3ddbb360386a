#pragma once

#include <QColor>
#include <cstdint>

// Colours as the stored settings and rows hold them: Windows colour values, 0x00BBGGRR, or a
// system colour (0xFF0000nn, the display element nn) or one of the two special values.
namespace pv::wincolor {

constexpr std::int32_t kNone = 0x1FFFFFFF;    // "no colour"
constexpr std::int32_t kDefault = 0x20000000; // "the control's default colour"

// System colours resolve to the standard Windows palette; kNone and kDefault give an invalid
// QColor, which widgets take as "leave the default".
QColor toQColor(std::int32_t value);
// Opaque RGB only: alpha is dropped; an invalid colour gives kNone.
std::int32_t fromQColor(const QColor& color);

} // namespace pv::wincolor
