#pragma once

#include <QString>
#include <array>

namespace pv {

// The nine tabs of the visit screen a user may see, in the order of MEDICOS.PERMISOS.
inline constexpr int kVisitTabCount = 9;
const std::array<QString, kVisitTabCount>& visitTabNames();

using VisitTabPermissions = std::array<bool, kVisitTabCount>;

// Reads PERMISOS: flag k is on when character k is 'S'. A value of 8 characters (after trimming)
// is the older form without the coded-diagnoses tab, which then inherits the report tab's flag.
// Missing characters read as off; characters past the ninth are ignored.
VisitTabPermissions readPermisos(const QString& permisos);
// The nine 'S'/'N' characters.
QString writePermisos(const VisitTabPermissions& flags);

} // namespace pv
