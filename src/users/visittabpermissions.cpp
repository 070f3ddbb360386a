/*
 * Turns the PERMISOS column into the nine visit-tab flags and back, and names the tabs in that
 * same order. readPermisos widens the older eight-character value before it reads it, and
 * writePermisos writes one 'S' or 'N' per flag.
 */
#include "users/visittabpermissions.h"

namespace pv {

const std::array<QString, kVisitTabCount>& visitTabNames() {
    static const std::array<QString, kVisitTabCount> names = {
        QStringLiteral("Diario de visitas"), QStringLiteral("Visita"),
        QStringLiteral("Informe"),           QStringLiteral("Diagnósticos codificados"),
        QStringLiteral("Servicios"),         QStringLiteral("Observaciones"),
        QStringLiteral("Documentos"),        QStringLiteral("Formularios"),
        QStringLiteral("Historia Clínica"),
    };
    return names;
}

VisitTabPermissions readPermisos(const QString& permisos) {
    QString flags = permisos.trimmed();
    if (flags.size() == 8)
        flags = flags.left(3) + flags[2] + flags.mid(3);
    VisitTabPermissions out{};
    for (int k = 0; k < kVisitTabCount; ++k)
        out[static_cast<std::size_t>(k)] = k < flags.size() && flags[k] == u'S';
    return out;
}

QString writePermisos(const VisitTabPermissions& flags) {
    QString out;
    for (bool on : flags)
        out += on ? u'S' : u'N';
    return out;
}

} // namespace pv
