#pragma once

#include "messaging/smsgatewaysettings.h"
#include "platform/http/httpclient.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace pv {

// The practice's own gateway account (CONFIG.SMSUSU and SMSPWD, unscrambled).
struct SmsAccount {
    QString usuario;
    QString clave;
};

// What is posted to a gateway: a path of its host, and either a multipart form with one "xml"
// part or a url-encoded form. When `refusal` is set nothing is posted and it is the answer.
struct GatewayRequest {
    QString path;
    bool multipart = false;
    QByteArray xml;
    std::vector<http::FormField> fields;
    QString contentType;
    QString refusal;
};

// The request that sends a message through providers 0, 1 and 3 (provider 2 sends nothing). Form
// values are percent-encoded by the client and XML values escaped here, so no text typed by the
// user can change the request.
GatewayRequest sendingRequest(int provider, const SmsAccount& account, const SmsGatewaySettings& settings,
                              const QString& sender, const QString& number, const QString& text);
// The request that reads the balance, providers 0 to 3.
GatewayRequest balanceRequest(int provider, const SmsAccount& account, const SmsGatewaySettings& settings);

// Text as an XML element's content: "&", "<", ">", quotes escaped.
QString xmlEscaped(const QString& text);

} // namespace pv
