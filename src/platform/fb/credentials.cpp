/*
 * Builds the connection credentials from the built-in defaults, then the initialisation file, then
 * environment variables, each later source overriding the earlier ones.
 */
#include "platform/fb/credentials.h"

#include "platform/ini/inifile.h"

#include <QByteArray>
#include <QtGlobal>

namespace pv::fb {

Credentials Credentials::configured(const IniFile* ini) {
    Credentials c;
    // Passing the current value as the fallback keeps the default when a key is absent.
    if (ini) {
        const QString section = QStringLiteral("Seguridad");
        c.user = ini->readString(section, QStringLiteral("DbUser"), c.user);
        c.password = ini->readString(section, QStringLiteral("DbPassword"), c.password);
    }
    if (qEnvironmentVariableIsSet("PV_FB_USER"))
        c.user = qEnvironmentVariable("PV_FB_USER");
    if (qEnvironmentVariableIsSet("PV_FB_PASSWORD"))
        c.password = qEnvironmentVariable("PV_FB_PASSWORD");
    return c;
}

} // namespace pv::fb
