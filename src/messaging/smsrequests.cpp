/*
 * Builds the request each provider needs to send a message or to read the balance. The XML gateway
 * (provider 0) gets a multipart post of one UTF-8 XML document that starts with its login lines;
 * providers 1 to 3 get a form of named fields. A number that provider 1 or 3 cannot take becomes a
 * request that carries only a refusal text. Provider 2 when sending, and any unknown provider, get
 * an empty request.
 */
#include "messaging/smsrequests.h"

#include <QStringList>
#include <optional>

namespace pv {

namespace {

// Content type of the form requests; provider 2's balance uses the same type without the charset.
const QString kFormUtf8 = QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8");
const QString kCrLf = QStringLiteral("\r\n");

// The tag comes from literals in this file; only the value is escaped, so a "<" typed in it
// becomes "&lt;" and cannot open an element.
QString element(const char* tag, const QString& value) {
    const QString name = QLatin1String(tag);
    return u'<' + name + u'>' + xmlEscaped(value) + QStringLiteral("</") + name + u'>';
}

// The XML gateway's login lines: the account at the practice's sub-account, and its password.
QStringList loginLines(const SmsAccount& account, const SmsGatewaySettings& settings) {
    // With user "u" and sub-account "s" the first line is "<user>u@s</user>"; the "@" is written
    // even when the sub-account is empty.
    return {element("user", account.usuario + u'@' + settings.subcuenta0),
            element("password", account.clave)};
}

// Encoded as UTF-8, which matches the encoding named in the declaration.
QByteArray xmlDocument(const QStringList& lines) {
    // The declaration, an empty line, then the document; no line end after its last line.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") + kCrLf + kCrLf + lines.join(kCrLf))
        .toUtf8();
}

// Provider 0's request: the document goes as the multipart's xml part with a text/xml type.
GatewayRequest xmlRequest(const QString& path, const QStringList& lines) {
    GatewayRequest r;
    r.path = path;
    r.multipart = true;
    r.xml = xmlDocument(lines);
    r.contentType = QStringLiteral("text/xml; charset=utf-8");
    return r;
}

// The fields are moved in; the default content type carries the UTF-8 charset.
GatewayRequest formRequest(const QString& path, std::vector<http::FormField> fields,
                           const QString& contentType = kFormUtf8) {
    GatewayRequest r;
    r.path = path;
    r.fields = std::move(fields);
    r.contentType = contentType;
    return r;
}

// The destination of providers 1 and 3: a national number with the Spanish prefix, a number with
// "+" without it; anything else is not sent.
std::optional<QString> plainDestination(const QString& number) {
    // "612345678" gives "34612345678", "+34612345678" gives "34612345678", and "0034612345678"
    // matches neither case and is refused. The nine-character test comes first.
    if (number.size() == 9)
        return QStringLiteral("34") + number;
    if (number.startsWith(u'+'))
        return number.mid(1);
    return std::nullopt;
}

// No path is set and only the refusal is filled, so nothing is posted and this text stands as the
// gateway's answer.
GatewayRequest wrongNumber(const QString& number) {
    GatewayRequest r;
    r.refusal = QStringLiteral("El telefono ") + number + QStringLiteral(" es incorrecto.");
    return r;
}

} // namespace

// Replaces the five characters that XML predefines entities for, so the result can also sit inside
// a quoted attribute: "A&B" becomes "A&amp;B". Reserving the input's size covers text with nothing
// to escape.
QString xmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

GatewayRequest sendingRequest(int provider, const SmsAccount& account, const SmsGatewaySettings& settings,
                              const QString& sender, const QString& number, const QString& text) {
    switch (provider) {
    case 0: {
        QStringList lines = QStringList{QStringLiteral("<sms>")} + loginLines(account, settings);
        // The sender element is left out when no sender is given.
        if (!sender.isEmpty())
            lines << element("src", sender);
        // Provider 0 always gets a leading "+": "612345678" gives "+34612345678", "34612345678"
        // gives "+34612345678", and "+44…" is kept as it is.
        const QString num = number.size() == 9        ? QStringLiteral("+34") + number
                            : number.startsWith(u'+') ? number
                                                      : u'+' + number;
        lines << QStringLiteral("<dst>") << element("num", num) << QStringLiteral("</dst>")
              << element("txt", text) << QStringLiteral("</sms>");
        return xmlRequest(QStringLiteral("/xmlapi/send.cgi"), lines);
    }
    case 1: {
        const std::optional<QString> destination = plainDestination(number);
        if (!destination)
            return wrongNumber(number);
        // Provider 1 logs in with the practice's own account; the optional sender is added after
        // the message.
        std::vector<http::FormField> fields = {{QStringLiteral("Correo"), account.usuario},
                                               {QStringLiteral("Passwd"), account.clave},
                                               {QStringLiteral("Destinatarios"), *destination},
                                               {QStringLiteral("Mensaje"), text}};
        if (!sender.isEmpty())
            fields.push_back({QStringLiteral("Remitente"), sender});
        fields.push_back({QStringLiteral("Report"), QStringLiteral("0")});
        fields.push_back({QStringLiteral("Descuento"), QStringLiteral("0")});
        return formRequest(QStringLiteral("/v4/enviar.php"), std::move(fields));
    }
    case 3: {
        const std::optional<QString> destination = plainDestination(number);
        if (!destination)
            return wrongNumber(number);
        // Provider 3 logs in with the workstation's account from the settings, not with the
        // practice's SmsAccount.
        std::vector<http::FormField> fields = {{QStringLiteral("cmd"), QStringLiteral("sendsms")},
                                               {QStringLiteral("domainId"), QStringLiteral("test")},
                                               {QStringLiteral("login"), settings.usuario3},
                                               {QStringLiteral("passwd"), settings.clave3},
                                               {QStringLiteral("dest"), *destination},
                                               {QStringLiteral("msg"), text}};
        if (!sender.isEmpty())
            fields.push_back({QStringLiteral("senderId"), sender});
        return formRequest(QStringLiteral("/api/http"), std::move(fields));
    }
    // Provider 2 and unknown providers get an empty request: no path and no refusal.
    default:
        return {};
    }
}

GatewayRequest balanceRequest(int provider, const SmsAccount& account, const SmsGatewaySettings& settings) {
    switch (provider) {
    case 0:
        return xmlRequest(QStringLiteral("/xmlapi/smsgw.cgi"),
                          QStringList{QStringLiteral("<userinfo>")} + loginLines(account, settings) +
                              QStringList{QStringLiteral("</userinfo>")});
    case 1:
        // Provider 1's balance posts only the practice's login.
        return formRequest(QStringLiteral("/v4/creditos.php"), {{QStringLiteral("Correo"), account.usuario},
                                                                {QStringLiteral("Passwd"), account.clave}});
    case 2:
        // Provider 2 is asked with its own account from the settings, under a content type without
        // a charset.
        return formRequest(
            QStringLiteral("/esp/credits.oec"),
            {{QStringLiteral("login"), settings.usuario2}, {QStringLiteral("password"), settings.clave2}},
            QStringLiteral("application/x-www-form-urlencoded"));
    case 3:
        return formRequest(QStringLiteral("/api/http"), {{QStringLiteral("cmd"), QStringLiteral("getcredit")},
                                                         {QStringLiteral("domainId"), QStringLiteral("test")},
                                                         {QStringLiteral("login"), settings.usuario3},
                                                         {QStringLiteral("passwd"), settings.clave3}});
    default:
        return {};
    }
}

} // namespace pv
