// The HTTP client against a web peer on loopback started by the test: what a form post and a
// multipart post put on the wire, how answers and failures come back, and TLS with a throw-away
// certificate authority (trusted through the CA-file setting, refused without it or for a
// certificate of another host).

#include "platform/http/httpclient.h"
#include "support/httpstandin.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv;
using pvtest::HttpStandIn;

namespace {

// Builds a request address by appending path to the peer's base URL text.
QUrl at(const HttpStandIn& peer, const char* path) {
    return QUrl(peer.url() + QLatin1String(path));
}

TEST(HttpClientTest, AFormPostSendsItsFieldsInOrderPercentEncoded) {
    HttpStandIn peer;
    ASSERT_TRUE(peer.listening());
    peer.thenAnswer("Res=1");
    http::Client client;
    // The text holds every character that means something in form encoding (&, %, +, =), plus CRLF
    // and non-ASCII letters. The round trip through the peer's form decoding checks all of them.
    const QString text = QStringLiteral("Cita mañana a las 9:30 & traiga 50% + DNI=sí\r\nGracias");
    const http::Response response =
        client.postForm(at(peer, "/v4/enviar.php"),
                        {{QStringLiteral("Correo"), QStringLiteral("ana@consulta.es")},
                         {QStringLiteral("Passwd"), QStringLiteral("a&b=c")},
                         {QStringLiteral("Mensaje"), text}},
                        QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    EXPECT_TRUE(response.ok) << response.error.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.text(), QStringLiteral("Res=1"));

    ASSERT_EQ(peer.requests().size(), 1u);
    const HttpStandIn::Request request = peer.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v4/enviar.php");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    // Fields arrive in the order given, not sorted.
    EXPECT_EQ(request.formNames(), QStringList({"Correo", "Passwd", "Mensaje"}));
    EXPECT_EQ(request.formFields().value(QStringLiteral("Passwd")), QStringLiteral("a&b=c"));
    EXPECT_EQ(request.formFields().value(QStringLiteral("Mensaje")), text);
    // The body has no raw spaces, so spaces were escaped too.
    EXPECT_FALSE(request.body.contains(' ')) << "every value travels encoded";
    // formEncoded writes a space as %20 rather than +, escapes + and / as well, and writes ñ as
    // its UTF-8 bytes.
    EXPECT_EQ(http::formEncoded({{QStringLiteral("a b"), QStringLiteral("ñ+/")}}), "a%20b=%C3%B1%2B%2F");
}

// One part named xml with its own content type. Its bytes, including CRLFs and a non-ASCII letter,
// must reach the peer unchanged.
TEST(HttpClientTest, AMultipartPostSendsEachPartWithItsType) {
    HttpStandIn peer;
    peer.thenAnswer("<status>100</status>");
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\r\n<sms>\r\n<txt>Cl\xc3\xadnica</txt>\r\n</sms>";
    const http::Response response = http::Client().postMultipart(
        at(peer, "/xmlapi/send.cgi"),
        {{QStringLiteral("xml"), xml, QStringLiteral("text/xml; charset=utf-8")}});
    EXPECT_TRUE(response.ok) << response.error.toStdString();
    ASSERT_EQ(peer.requests().size(), 1u);
    const HttpStandIn::Request request = peer.requests().front();
    EXPECT_EQ(request.path, "/xmlapi/send.cgi");
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data"));
    const HttpStandIn::Part part = request.part("xml");
    EXPECT_EQ(part.content, xml);
    // Part headers are looked up by lower-case name.
    EXPECT_EQ(part.headers.value("content-type"), "text/xml; charset=utf-8");
}

// An answer is read in the character set it names, UTF-8 when it names none.
TEST(HttpClientTest, AnAnswerIsReadInItsCharacterSet) {
    // The same words sent in three encodings. The decoded text must be the same in all three.
    struct Case {
        const char* name;
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    const std::vector<Case> cases = {
        {"latin-1", "text/plain; charset=ISO-8859-1",
         "Cr\xe9"
         "ditos: 5",
         QStringLiteral("Créditos: 5")},
        {"utf-8", "text/plain; charset=utf-8",
         "Cr\xc3\xa9"
         "ditos: 5",
         QStringLiteral("Créditos: 5")},
        {"none named", "text/plain",
         "Cr\xc3\xa9"
         "ditos: 5",
         QStringLiteral("Créditos: 5")},
    };
    // One peer serves every case. Each case queues its own answer before its request.
    HttpStandIn peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.thenAnswer({200, c.body, c.contentType});
        // A post with no fields, only to get an answer back.
        const http::Response response = http::Client().postForm(at(peer, "/"), {});
        EXPECT_EQ(response.text(), c.text);
    }
}

// Whatever goes wrong comes back as a sentence for the user, never as an exception.
TEST(HttpClientTest, FailuresComeBackAsTheirReason) {
    HttpStandIn peer;
    // A peer created and destroyed in the block leaves a loopback port that nobody listens on any
    // more.
    quint16 closedPort = 0;
    {
        HttpStandIn gone;
        closedPort = gone.port();
    }
    // A short timeout makes the hanging case fail in 300 ms.
    http::Options quick;
    quick.timeoutMs = 300;
    struct Case {
        const char* name;
        QUrl url;
        std::optional<HttpStandIn::Answer> answer;
        QString error;
    };
    // An answer is queued only for the cases that reach the running peer. The hanging case's
    // Answer has its last field set to true.
    const std::vector<Case> cases = {
        {"an HTTP error", at(peer, "/v4/creditos.php"), HttpStandIn::Answer{500, "fallo"},
         QStringLiteral("El servidor 127.0.0.1 ha contestado con el error HTTP 500.")},
        {"nobody listening", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), std::nullopt,
         QStringLiteral("No se puede conectar con el servidor 127.0.0.1.")},
        {"a peer that hangs", at(peer, "/api/http"), HttpStandIn::Answer{200, "", "text/plain", true},
         QStringLiteral("El servidor 127.0.0.1 no ha contestado a tiempo.")},
        {"not a web address", QUrl(QStringLiteral("ftp://127.0.0.1/")), std::nullopt,
         QStringLiteral("La dirección del servidor 127.0.0.1 no es válida.")},
    };
    // Every failure must come back with ok false and the exact sentence for the user. An exception
    // would fail the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            peer.thenAnswer(*c.answer);
        const http::Response response =
            http::Client(quick).postForm(c.url, {{QStringLiteral("a"), QStringLiteral("1")}});
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.error, c.error);
    }
}

// TLS: the peer's certificate must chain to a trusted authority (the system's, or the CA file of
// the settings) and name the host that was asked for.
TEST(HttpClientTest, TlsTrustsOnlyAVerifiedPeerOfTheRightName) {
    QTemporaryDir rightName, wrongName;
    const pvtest::ThrowAwayCa good =
        pvtest::ThrowAwayCa::make(rightName.path(), QStringLiteral("IP:127.0.0.1"));
    ASSERT_TRUE(good.failure.isEmpty()) << good.failure.toStdString();
    const pvtest::ThrowAwayCa other =
        pvtest::ThrowAwayCa::make(wrongName.path(), QStringLiteral("DNS:otro.example"));
    ASSERT_TRUE(other.failure.isEmpty()) << other.failure.toStdString();
    // Each peer serves TLS with the certificate and key from its own authority.
    HttpStandIn goodPeer(good.serverCertificate, good.serverKey);
    HttpStandIn otherPeer(other.serverCertificate, other.serverKey);
    ASSERT_TRUE(goodPeer.listening() && otherPeer.listening());

    struct Case {
        const char* name;
        HttpStandIn* peer;
        QString caFile;
        bool ok;
    };
    // Only the right name combined with its authority's CA file succeeds. The same peer without
    // the CA file is refused, and so is a trusted chain issued for another host.
    const std::vector<Case> cases = {
        {"trusted through the CA file", &goodPeer, good.caCertificate, true},
        {"an authority the system does not know", &goodPeer, QString(), false},
        {"a certificate for another host", &otherPeer, other.caCertificate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded requests are cleared so each case counts only its own.
        c.peer->clear();
        http::Options options;
        // An empty caFile leaves only the system's authorities to trust.
        options.caFile = c.caFile;
        const http::Response response = http::Client(options).postForm(
            at(*c.peer, "/api/http"), {{QStringLiteral("cmd"), QStringLiteral("getcredit")}});
        EXPECT_EQ(response.ok, c.ok) << response.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(response.text(), QStringLiteral("OK"));
            EXPECT_EQ(c.peer->requests().size(), 1u);
        } else {
            // Both refusals give the same sentence, whether the authority was unknown or the host
            // name did not match.
            EXPECT_EQ(response.error,
                      QStringLiteral("No se ha podido establecer una conexión segura con el "
                                     "servidor 127.0.0.1: su certificado no es de confianza o "
                                     "no admite TLS 1.2."));
            EXPECT_TRUE(c.peer->requests().empty()) << "nothing was sent to an untrusted peer";
        }
    }
}

} // namespace
