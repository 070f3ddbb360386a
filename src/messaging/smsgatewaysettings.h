#pragma once

#include "platform/http/httpclient.h"

#include <QString>
#include <array>

namespace pv {

class IniFile;

// What the practice's contracts with the SMS gateways say, kept in the workstation's
// initialisation file (section "SMS"), not in the program: each gateway's address, the
// sub-account of the XML gateway (provider 0), the built-in accounts of providers 2 and 3, and how
// the requests travel (a CA file for a private authority, the time-out). The passwords are
// secrets: never logged nor shown.
//
//   [SMS]
//   Servidor0=https://…   Subcuenta0=…                 provider 0 (XML gateway)
//   Servidor1=https://…                                 provider 1
//   Servidor2=https://…   Usuario2=…  Clave2=…          provider 2 (its balance only)
//   Servidor3=https://…   Usuario3=…  Clave3=tervolga   provider 3
//   FicheroCA=/ruta/ca.pem  TiempoEspera=60            seconds
//
// An address given without its scheme is reached over https.
struct SmsGatewaySettings {
    std::array<QString, 4> servidor;
    QString subcuenta0;
    QString usuario2;
    QString clave2;
    QString usuario3;
    QString clave3 = QStringLiteral("tervolga");
    http::Options http;

    static SmsGatewaySettings read(const IniFile& ini);
    // The base address of a provider's gateway (no trailing "/"); empty when not configured.
    QString baseUrl(int provider) const;
};

} // namespace pv
