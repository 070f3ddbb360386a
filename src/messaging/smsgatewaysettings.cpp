/*
 * Reads the workstation's "SMS" section into a SmsGatewaySettings and turns a provider's
 * configured address into the base URL its requests are posted to. read fills every field once,
 * taking the defaults of the struct where a key is absent; baseUrl is then asked for each request.
 */
#include "messaging/smsgatewaysettings.h"

#include "platform/ini/inifile.h"

namespace pv {

SmsGatewaySettings SmsGatewaySettings::read(const IniFile& ini) {
    const QString section = QStringLiteral("SMS");
    SmsGatewaySettings s;
    for (int p = 0; p < 4; ++p)
        s.servidor[static_cast<std::size_t>(p)] =
            ini.readString(section, QStringLiteral("Servidor%1").arg(p)).trimmed();
    s.subcuenta0 = ini.readString(section, QStringLiteral("Subcuenta0"));
    s.usuario2 = ini.readString(section, QStringLiteral("Usuario2"));
    s.clave2 = ini.readString(section, QStringLiteral("Clave2"));
    s.usuario3 = ini.readString(section, QStringLiteral("Usuario3"));
    s.clave3 = ini.readString(section, QStringLiteral("Clave3"), s.clave3);
    s.http.caFile = ini.readString(section, QStringLiteral("FicheroCA")).trimmed();
    // The file gives seconds and the options hold milliseconds; the default passed in is the
    // current time-out in whole seconds, and zero or a negative value keeps that time-out.
    const int seconds = ini.readInteger(section, QStringLiteral("TiempoEspera"), s.http.timeoutMs / 1000);
    if (seconds > 0)
        s.http.timeoutMs = seconds * 1000;
    // The connection time-out is never longer than the whole time-out: with TiempoEspera=5, a
    // larger connect default drops to 5000 ms.
    s.http.connectTimeoutMs = std::min(s.http.connectTimeoutMs, s.http.timeoutMs);
    return s;
}

QString SmsGatewaySettings::baseUrl(int provider) const {
    if (provider < 0 || provider > 3)
        return {};
    QString address = servidor[static_cast<std::size_t>(provider)];
    if (address.isEmpty())
        return {};
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("https://"));
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

} // namespace pv
