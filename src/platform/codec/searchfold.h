#pragma once

#include <QString>

namespace pv {

// Text as a search compares it: case folded and without accents, so that "Núñez", "NUÑEZ" and
// "nunez" are the same. The databases compare the same way (fb::accentFreeText).
QString searchFold(const QString& text);

} // namespace pv
