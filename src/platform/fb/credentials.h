#pragma once

#include <QString>

namespace pv {
class IniFile;
}

namespace pv::fb {

// The database user the program connects as. The defaults are the practice installations'
// account; a workstation overrides them in the "Seguridad" section of its initialisation file
// ("DbUser", "DbPassword"), and the environment (PV_FB_USER, PV_FB_PASSWORD) overrides both,
// which is how tests reach a server with another password. The password is never logged.
struct Credentials {
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("brindolux");

    static Credentials defaults() { return {}; }
    // The defaults, then the initialisation file (when given), then the environment.
    static Credentials configured(const IniFile* ini = nullptr);
};

} // namespace pv::fb
