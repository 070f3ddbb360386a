// The SMS gateway client against a web peer on loopback: the check of mobile numbers, the
// request each provider gets (escaped as a form or as XML), how answers are judged and the
// balance read, failures, the test provider, and the settings of the initialisation file.

#include "smsfixture.h"

#include "messaging/smsanswers.h"
#include "messaging/smsgateway.h"
#include "messaging/smsnumber.h"
#include "platform/ini/inifile.h"

#include <QTemporaryDir>

using namespace pv;
using pvtest::HttpStandIn;
using pvtest::kLogin3;
using pvtest::kSmsPassword;
using pvtest::kSmsUser;

namespace {

// Each test gets a scripted UI that records message boxes instead of showing them, a listening
// peer, and gateway settings read from an initialisation file in which all four servers point to
// that peer.
class SmsGatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &pvtest::ScriptedUi::install();
        ASSERT_TRUE(peer.listening());
        // The temporary folder is deleted when SetUp returns, so the settings have to be read from
        // the file before that happens.
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("pulvana.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(pvtest::smsSection(peer));
        ini.close();
        settings = SmsGatewaySettings::read(IniFile(ini.fileName()));
    }
    // Builds a new gateway with the test account each time. The test provider's pause is cut to 5
    // ms so that sends through provider 2 finish quickly.
    SmsGateway gateway() {
        SmsGateway g({kSmsUser, kSmsPassword}, settings);
        g.setTestProviderPauseMs(5);
        return g;
    }
    // The only request the peer got.
    HttpStandIn::Request request() {
        // Expects exactly one request. With none it returns an empty Request, so the caller's
        // checks fail instead of reading past the end.
        const auto all = peer.requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? HttpStandIn::Request{} : all.front();
    }
    // Lists the form fields as name=value in the order they were sent, so both the order of the
    // fields and their decoding are checked.
    QStringList fieldsInOrder(const HttpStandIn::Request& r) {
        QStringList out;
        const QMap<QString, QString> values = r.formFields();
        for (const QString& name : r.formNames())
            out << name + u'=' + values.value(name);
        return out;
    }

    pvtest::ScriptedUi* ui = nullptr;
    HttpStandIn peer;
    SmsGatewaySettings settings;
};

TEST_F(SmsGatewayTest, OnlyUsableMobileNumbersAreKept) {
    const QString incomplete = QStringLiteral(
        "El nº de teléfono \"65432198\" está incompleto. Debe tener por lo menos 9 dígitos.\n\n"
        "Si tiene más de 9 digitos se supone que es un nº de móvil con el prefijo "
        "internacional.\n\nejemplo : 34654321987 o +34654321987");
    struct Case {
        const char* typed;
        const char* kept;
        QString message;
    };
    // Spaces, brackets and dashes are stripped, and a leading plus or 34 prefix is kept. A
    // nine-digit number that does not start with 6 is refused. Fewer than nine digits, the empty
    // string included, is incomplete.
    const std::vector<Case> cases = {
        {"654 32 19 87", "654321987", {}},
        {"(654) 32-19-87", "654321987", {}},
        {"+34654321987", "+34654321987", {}},
        {"34654321987", "34654321987", {}},
        {"954321987", "", QStringLiteral("El nº de teléfono \"954321987\" no empieza con un 6.")},
        {"65432198", "", incomplete},
        {"", "",
         QStringLiteral("El nº de teléfono \"\" está incompleto. Debe tener por lo menos 9 dígitos.\n\n"
                        "Si tiene más de 9 digitos se supone que es un nº de móvil con el prefijo "
                        "internacional.\n\nejemplo : 34654321987 o +34654321987")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->clear();
        // With true, ValidarMovil shows why a number is refused. A refused number always comes
        // back empty.
        EXPECT_EQ(ValidarMovil(QString::fromUtf8(c.typed), true), QString::fromUtf8(c.kept));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui->shown().empty());
        } else {
            ASSERT_EQ(ui->shown().size(), 1u);
            EXPECT_EQ(ui->shown()[0].text, c.message);
            EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info SMS"));
        }
        ui->clear();
        // With false the same check is silent, even for a refused number.
        ValidarMovil(QString::fromUtf8(c.typed), false);
        EXPECT_TRUE(ui->shown().empty()) << "quiet without messages";
    }
}

// Each provider's request as it reaches the gateway: the path, the content type and every value,
// the account's password and the typed text taken literally however they are written.
TEST_F(SmsGatewayTest, EachProviderGetsItsRequestWithEveryValueEscaped) {
    // The text mixes characters that have a meaning in XML and in forms, to prove that every
    // request escapes them.
    const QString text = QStringLiteral("Cita <mañana> & 9:30 = 50% \"sí\"");
    SmsGateway g = gateway();

    // Provider 0 posts XML as a multipart part named xml. The user gets the @consulta subaccount
    // from Subcuenta0, the password and text are entity-escaped, and the number gets +34 added.
    EXPECT_EQ(g.EnvioSMS(0, QStringLiteral("CLINICA"), QStringLiteral("654321987"), text),
              QStringLiteral("OK"));
    HttpStandIn::Request r = request();
    EXPECT_EQ(r.path, "/xmlapi/send.cgi");
    EXPECT_EQ(r.part("xml").headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(QString::fromUtf8(r.part("xml").content),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\r\n<sms>\r\n"
                             "<user>ana@consulta</user>\r\n<password>s3cr&amp;t=&lt;x&gt;</password>\r\n"
                             "<src>CLINICA</src>\r\n<dst>\r\n<num>+34654321987</num>\r\n</dst>\r\n"
                             "<txt>Cita &lt;mañana&gt; &amp; 9:30 = 50% &quot;sí&quot;</txt>\r\n</sms>"));

    // Provider 1 posts a form. After form decoding the password and the text arrive unchanged, and
    // the number is written as 34 without the plus.
    peer.clear();
    g.EnvioSMS(1, QStringLiteral("CLINICA"), QStringLiteral("654321987"), text);
    r = request();
    EXPECT_EQ(r.path, "/v4/enviar.php");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(fieldsInOrder(r),
              QStringList({"Correo=ana", "Passwd=" + kSmsPassword, "Destinatarios=34654321987",
                           "Mensaje=" + text, "Remitente=CLINICA", "Report=0", "Descuento=0"}));

    peer.clear();
    // Provider 3 takes its login from Usuario3, while its domain and password come from the
    // settings and not from the account.
    g.EnvioSMS(3, QStringLiteral("CLINICA"), QStringLiteral("654321987"), text);
    r = request();
    EXPECT_EQ(r.path, "/api/http");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(fieldsInOrder(r),
              QStringList({"cmd=sendsms", "domainId=test", "login=" + kLogin3, "passwd=tervolga",
                           "dest=34654321987", "msg=" + text, "senderId=CLINICA"}));
    // None of the sends above showed a message.
    EXPECT_TRUE(ui->shown().empty());
}

// The number as each provider writes it; a number provider 1 or 3 cannot take is not sent, and
// the answer says so. Without a sender no sender is sent.
TEST_F(SmsGatewayTest, NumbersAreWrittenAsEachProviderTakesThem) {
    struct Case {
        int provider;
        const char* number;
        const char* sent; // the number in the request; empty: nothing sent
    };
    // Provider 0 takes all three forms and writes +34. Providers 1 and 3 write 34 followed by the
    // nine digits, and they refuse a number that already starts with 34 but has no plus, without
    // making any request.
    const Case cases[] = {
        {0, "654321987", "+34654321987"},
        {0, "+34654321987", "+34654321987"},
        {0, "34654321987", "+34654321987"},
        {1, "654321987", "34654321987"},
        {1, "+34654321987", "34654321987"},
        {1, "34654321987", ""},
        {3, "654321987", "34654321987"},
        {3, "+34654321987", "34654321987"},
        {3, "34654321987", ""},
    };
    SmsGateway g = gateway();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.provider << " " << c.number);
        peer.clear();
        const QString number = QString::fromLatin1(c.number);
        // An empty sender leaves the sender tag or field out of the request altogether.
        const QString answer = g.EnvioSMS(c.provider, QString(), number, QStringLiteral("Hola"));
        const auto requests = peer.requests();
        // An empty expected number means that nothing should have been posted.
        if (*c.sent == 0) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(answer, QStringLiteral("El telefono %1 es incorrecto.").arg(number));
            // The refusal answer itself must not be accepted by ValidarEnvio.
            EXPECT_FALSE(g.ValidarEnvio(c.provider, answer, false));
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        const HttpStandIn::Request& r = requests.front();
        if (c.provider == 0) {
            const QString xml = QString::fromUtf8(r.part("xml").content);
            EXPECT_TRUE(xml.contains(QStringLiteral("<num>%1</num>").arg(QLatin1String(c.sent))));
            EXPECT_FALSE(xml.contains(QStringLiteral("<src>")));
        } else {
            const QMap<QString, QString> fields = r.formFields();
            EXPECT_EQ(
                fields.value(c.provider == 1 ? QStringLiteral("Destinatarios") : QStringLiteral("dest")),
                QLatin1String(c.sent));
            EXPECT_FALSE(fields.contains(QStringLiteral("Remitente")) ||
                         fields.contains(QStringLiteral("senderId")));
        }
    }
}

TEST_F(SmsGatewayTest, AnswersAreJudgedByEachProvidersRule) {
    struct Case {
        int provider;
        const char* answer;
        bool accepted;
        const char* message; // shown with messages
        const char* caption;
    };
    // Provider 0 needs a closed status tag holding 100, and it reports msg and newcredit. For
    // provider 1, Res=1 is accepted, while a negative value or a bare Res is not. Provider 2 needs
    // exactly OK, with no trailing space. Provider 3 needs a leading OK. Unknown provider 7 gives
    // a warning.
    const Case cases[] = {
        {0, "<status>100</status><msg>Mensaje enviado</msg><newcredit>41</newcredit>", true,
         "Su sms se ha mandado correctamente.\n\nResultado del envio : Mensaje enviado\n\nSu saldo restante "
         "es de "
         "41 créditos.",
         "Info"},
        {0, "<msg>Sin estado</msg>", false, "El sms NO se ha mandado correctamente\n\n<msg>Sin estado</msg>",
         "Info SMS"},
        {0, "<status>101</status>", false, "El sms NO se ha mandado correctamente\n\n<status>101</status>",
         "Info SMS"},
        {0, "<status>100", false, "El sms NO se ha mandado correctamente\n\n<status>100", "Info SMS"},
        {1, "Res=1", true, "Su sms se ha mandado correctamente.\n\nRes=1", "Info SMS"},
        {1, "Res=-3", false, "El sms NO se ha mandado correctamente\n\nRes=-3", "Info SMS"},
        {1, "Res", false, "El sms NO se ha mandado correctamente\n\nRes", "Info SMS"},
        {1, "Error", false, "El sms NO se ha mandado correctamente\n\nError", "Info SMS"},
        {2, "OK", true, "Su sms se ha mandado correctamente.", "Info SMS"},
        {2, "OK ", false, "El sms NO se ha mandado correctamente\n\nOK ", "Info SMS"},
        {3, "OK dest:34654321987", true, "Su sms se ha mandado correctamente.", "Info SMS"},
        {3, "ERROR errNum:013", false, "El sms NO se ha mandado correctamente\n\nERROR errNum:013",
         "Info SMS"},
        {3, "", false, "El sms NO se ha mandado correctamente\n\n", "Info SMS"},
        {7, "OK", false, "Validar Envio : no esta definido el proveedor nº 7", "Aviso"},
    };
    SmsGateway g = gateway();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.provider << " " << c.answer);
        ui->clear();
        // Each answer is judged twice, silently and then with messages, and both verdicts must
        // agree.
        EXPECT_EQ(g.ValidarEnvio(c.provider, QString::fromUtf8(c.answer), false), c.accepted);
        EXPECT_TRUE(ui->shown().empty());
        EXPECT_EQ(g.ValidarEnvio(c.provider, QString::fromUtf8(c.answer), true), c.accepted);
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui->shown()[0].caption, QString::fromUtf8(c.caption));
        // An accepted answer is shown as information, a refusal as an error, and the unknown
        // provider as a warning.
        const MessageKind kind = c.accepted        ? MessageKind::Information
                                 : c.provider == 7 ? MessageKind::Warning
                                                   : MessageKind::Error;
        EXPECT_EQ(ui->shown()[0].kind, kind);
    }
    // tagValue also decodes the XML entities found in the tag's content.
    EXPECT_EQ(tagValue(QStringLiteral("<msg>A &amp; B &lt;1&gt;</msg>"), QStringLiteral("msg")),
              QStringLiteral("A & B <1>"));
}

// The test provider sends nothing: after its pause it answers "OK".
TEST_F(SmsGatewayTest, TheTestProviderSendsNothing) {
    SmsGateway g = gateway();
    const QString answer =
        g.EnvioSMS(2, QStringLiteral("CLINICA"), QStringLiteral("654321987"), QStringLiteral("Hola"));
    EXPECT_EQ(answer, QStringLiteral("OK"));
    EXPECT_TRUE(g.ValidarEnvio(2, answer, false));
    // The test provider never contacts the peer.
    EXPECT_TRUE(peer.requests().empty());
}

// A request that fails answers why, for every provider that posts (so the failure message says
// it), and is never taken for an acceptance; an unknown provider is a warning. No failure shows
// the account's secrets.
TEST_F(SmsGatewayTest, FailedRequestsBecomeTheAnswer) {
    // Every request fails with HTTP 500 and a body that contains the password, which must never
    // reach a shown message.
    peer.answerByDefault({500, "Error interno: Passwd=" + kSmsPassword.toUtf8()});
    SmsGateway g = gateway();
    // The answer names only the host and the status, never the body.
    const QString httpError = QStringLiteral("El servidor 127.0.0.1 ha contestado con el error HTTP 500.");
    // Provider 2 is left out because it posts nothing.
    for (int provider : {0, 1, 3}) {
        const QString answer = g.EnvioSMS(provider, {}, QStringLiteral("654321987"), QStringLiteral("Hola"));
        EXPECT_EQ(answer, httpError) << "provider " << provider;
        EXPECT_FALSE(g.ValidarEnvio(provider, answer, false)) << "provider " << provider;
    }
    EXPECT_EQ(peer.requests().size(), 3u);
    EXPECT_TRUE(ui->shown().empty());
    // With messages, a failed request is shown as a refusal followed by the HTTP error.
    g.ValidarEnvio(3, httpError, true);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("El sms NO se ha mandado correctamente\n\n") + httpError);
    ui->clear();

    // An unknown provider returns an empty answer and shows a warning.
    EXPECT_EQ(g.EnvioSMS(5, {}, QStringLiteral("654321987"), QStringLiteral("Hola")), QString());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("EnvioSMS : no esta definido el proveedor nº 5"));
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Aviso"));

    // The balance queries fail in the same way, and nothing they show may contain any of the
    // configured passwords.
    for (int p = 0; p < 4; ++p)
        g.SaldoSMS(p);
    for (const auto& shown : ui->shown()) {
        EXPECT_FALSE(shown.text.contains(kSmsPassword));
        EXPECT_FALSE(shown.text.contains(QStringLiteral("tervolga")));
        EXPECT_FALSE(shown.text.contains(QStringLiteral("clave2")));
    }

    // With no server set for provider 1, the answer names the section and the key that must be
    // set.
    settings.servidor[1].clear();
    EXPECT_EQ(
        gateway().EnvioSMS(1, {}, QStringLiteral("654321987"), QStringLiteral("Hola")),
        QStringLiteral("No se ha configurado la dirección del servidor de SMS (pulvana.ini, sección \"SMS\", "
                       "clave \"Servidor1\")."));
}

TEST_F(SmsGatewayTest, TheBalanceIsReadByEachProvidersRule) {
    const QString cannot = QStringLiteral("No se ha podido consultar el saldo.\nCompruebe que tiene acceso a "
                                          "internet.\nInténtelo pasados unos minutos.");
    struct Case {
        int provider;
        const char* answer;
        QString message;
    };
    // Provider 0 reads its credit tag, provider 1 the trimmed figure after Cred:, provider 2 the
    // part before ;OK, and provider 3 the value after credit(0):. On failure, providers 1 to 3
    // append their answer after a blank line, while provider 0 does not.
    const std::vector<Case> cases = {
        {0, "<userinfo><credit>120</credit></userinfo>", QStringLiteral("Su saldo es de 120 créditos.")},
        {0, "<error>usuario</error>", cannot},
        {1, "Cred:   345.50 ", QStringLiteral("Su saldo es de 345.50 créditos.")},
        {1, "Error de acceso", cannot + QStringLiteral("\n\nError de acceso")},
        {2, "250;OK", QStringLiteral("Su saldo es de 250 créditos.")},
        {2, "250", cannot + QStringLiteral("\n\n250")},
        {3, "OK credit(0):1234.5", QStringLiteral("Su saldo es de 1234.5 créditos.")},
        {3, "OK", cannot + QStringLiteral("\n\nOK")},
        {3, "ERROR errNum:020", cannot + QStringLiteral("\n\nERROR errNum:020")},
    };
    SmsGateway g = gateway();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.provider << " " << c.answer);
        ui->clear();
        peer.clear();
        // thenAnswer queues one answer for the next request only.
        peer.thenAnswer(QByteArray(c.answer));
        // SaldoSMS returns true only when it has read a balance.
        EXPECT_EQ(g.SaldoSMS(c.provider), !c.message.startsWith(cannot));
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].text, c.message);
        EXPECT_EQ(ui->shown()[0].caption,
                  c.message.startsWith(cannot) ? QStringLiteral("Aviso SMS") : QStringLiteral("Info SMS"));
        const HttpStandIn::Request r = request();
        // Checks each provider's query path and fields. Provider 2 uses the Usuario2 and Clave2
        // keys of the initialisation file and a form content type without a charset.
        switch (c.provider) {
        case 0:
            EXPECT_EQ(r.path, "/xmlapi/smsgw.cgi");
            EXPECT_EQ(
                QString::fromUtf8(r.part("xml").content),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\r\n<userinfo>\r\n"
                               "<user>ana@consulta</user>\r\n<password>s3cr&amp;t=&lt;x&gt;</password>\r\n"
                               "</userinfo>"));
            break;
        case 1:
            EXPECT_EQ(r.path, "/v4/creditos.php");
            EXPECT_EQ(fieldsInOrder(r), QStringList({"Correo=ana", "Passwd=" + kSmsPassword}));
            break;
        case 2:
            EXPECT_EQ(r.path, "/esp/credits.oec");
            EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(fieldsInOrder(r), QStringList({"login=prueba2", "password=clave2"}));
            break;
        case 3:
            EXPECT_EQ(r.path, "/api/http");
            EXPECT_EQ(fieldsInOrder(r),
                      QStringList({"cmd=getcredit", "domainId=test", "login=" + kLogin3, "passwd=tervolga"}));
            break;
        }
    }
    ui->clear();
    // An unknown provider returns false and shows only the warning.
    EXPECT_FALSE(g.SaldoSMS(4));
    EXPECT_EQ(ui->texts(), QStringList({"Saldo SMS : no esta definido el proveedor nº 4"}));
}

TEST_F(SmsGatewayTest, TheGatewaysAreSettingsOfTheInitialisationFile) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("pulvana.ini")));
    ini.writeString(QStringLiteral("SMS"), QStringLiteral("Servidor1"), QStringLiteral("sms.example.org/"));
    ini.writeString(QStringLiteral("SMS"), QStringLiteral("Servidor3"),
                    QStringLiteral("http://127.0.0.1:8080"));
    ini.writeString(QStringLiteral("SMS"), QStringLiteral("FicheroCA"),
                    QStringLiteral("/etc/pulvana/ca.pem"));
    ini.writeString(QStringLiteral("SMS"), QStringLiteral("TiempoEspera"), QStringLiteral("5"));
    const SmsGatewaySettings s = SmsGatewaySettings::read(ini);
    // A server written without a scheme gets https and loses its trailing slash.
    EXPECT_EQ(s.baseUrl(1), QStringLiteral("https://sms.example.org")) << "https unless told otherwise";
    EXPECT_EQ(s.baseUrl(3), QStringLiteral("http://127.0.0.1:8080"));
    // A provider with no server set and a provider number outside the range both give an empty
    // URL.
    EXPECT_EQ(s.baseUrl(0), QString());
    EXPECT_EQ(s.baseUrl(9), QString());
    // clave3 comes from the settings even though this initialisation file does not set it.
    EXPECT_EQ(s.clave3, QStringLiteral("tervolga"));
    EXPECT_EQ(s.http.caFile, QStringLiteral("/etc/pulvana/ca.pem"));
    // TiempoEspera is given in seconds: 5 becomes 5000 ms, and the connect timeout never exceeds
    // it.
    EXPECT_EQ(s.http.timeoutMs, 5000);
    EXPECT_LE(s.http.connectTimeoutMs, 5000);
}

} // namespace
