/*
 * Gathers facts about the workstation and its runtime from the operating system, Qt and libcurl.
 * Each function stands alone and reads its answer afresh on every call.
 */
#include "db/systeminfo.h"

#include <QNetworkInterface>
#include <QSysInfo>
#include <curl/curl.h>
#include <pwd.h>
#include <unistd.h>

namespace pv {

// The effective user's passwd entry is tried first, then the USER environment variable, and only
// then the fixed text.
QString WindowsUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString fromEnvironment = qEnvironmentVariable("USER");
    return fromEnvironment.isEmpty() ? QStringLiteral("Desconocido") : fromEnvironment;
}

QString ComputerName() {
    return QSysInfo::machineHostName().left(255);
}

QString LocalIpAddress() {
    // Addresses are taken in the order Qt lists them, and the first non-loopback IPv4 one wins.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return {};
}

QString OsVersionText() {
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelVersion() + u')';
}

bool TlsLibrariesPresent() {
    // Tests the SSL feature bit of the libcurl loaded at run time, not of the headers the program
    // was built with.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

} // namespace pv
