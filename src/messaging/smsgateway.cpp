/*
 * Sends SMS and asks for balances through the HTTP gateways of providers 0 to 3. It uses the
 * account and the server addresses taken from the configuration and its ini file. A call builds
 * the request with sendingRequest or balanceRequest and posts it through post(), inside whileBusy
 * with the flags of waitingEvents(). The answer text goes to the parsers of smsanswers, and
 * EnvioSMS returns it raw so the caller can pass it to ValidarEnvio. Provider 2 never reaches the
 * network, and out-of-range providers are warned about and refused.
 */
#include "messaging/smsgateway.h"

#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "messaging/smsanswers.h"
#include "platform/ini/inifile.h"
#include "platform/runtime/busy.h"
#include "platform/runtime/uiservice.h"

#include <chrono>
#include <thread>

namespace pv {

namespace {

const QString kInfoSms = QStringLiteral("Info SMS");

QString notDefined(const char* what, int provider) {
    return QLatin1String(what) + QStringLiteral(" : no esta definido el proveedor nº ") +
           QString::number(provider);
}

} // namespace

bool smsConfigured(const QString& smsUsu, bool fromMenu) {
    // Only a non-empty user is checked; the password is not looked at.
    if (!smsUsu.isEmpty())
        return true;
    QString text = QStringLiteral("No tiene configurado el envio de sms.") + blankLine();
    // Only a call from the menu adds where the sending can be configured.
    if (fromMenu)
        text += QStringLiteral("Para configurar los sms vaya a Configuración, SMS");
    ui().info(text, kInfoSms);
    return false;
}

SmsGateway::SmsGateway(SmsAccount account, SmsGatewaySettings settings)
    : account_(std::move(account)), settings_(std::move(settings)) {}

QEventLoop::ProcessEventsFlags SmsGateway::waitingEvents() const {
    // Unless the flag is set, user input is excluded while a request runs, so clicks cannot start
    // another action in the meantime.
    return answersUserWhileWaiting_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

SmsGateway SmsGateway::configured(const TpvConfig& config) {
    return SmsGateway({config.SmsUsu, config.SmsPwd}, SmsGatewaySettings::read(IniFile(config.iniPath())));
}

QString SmsGateway::post(int provider, const GatewayRequest& request, bool& failed) {
    // Set to true first, so every early return counts as a failure; only a response with ok clears
    // it.
    failed = true;
    const QString base = settings_.baseUrl(provider);
    if (base.isEmpty())
        return QStringLiteral("No se ha configurado la dirección del servidor de SMS (pulvana.ini, sección "
                              "\"SMS\", clave \"Servidor%1\").")
            .arg(provider);
    const QUrl url(base + request.path);
    http::Client client(settings_.http);
    const http::Response response = whileBusy(
        [&] {
            return request.multipart ? client.postMultipart(
                                           url, {{QStringLiteral("xml"), request.xml, request.contentType}})
                                     : client.postForm(url, request.fields, request.contentType);
        },
        waitingEvents());
    if (!response.ok)
        return response.error;
    failed = false;
    return response.text();
}

QString SmsGateway::EnvioSMS(int provider, const QString& sender, const QString& number,
                             const QString& text) {
    if (provider < 0 || provider > 3) {
        ui().warning(notDefined("EnvioSMS", provider), QStringLiteral("Aviso"));
        return {};
    }
    if (provider == 2) {
        // Copied into the lambda by value; the call only waits and answers "OK", which
        // judgeSending accepts for provider 2.
        const int pause = testProviderPauseMs_;
        whileBusy([pause] { std::this_thread::sleep_for(std::chrono::milliseconds(pause)); },
                  waitingEvents());
        return QStringLiteral("OK");
    }
    const GatewayRequest request = sendingRequest(provider, account_, settings_, sender, number, text);
    // A non-empty refusal from building the request is returned as the answer, and nothing is
    // posted.
    if (!request.refusal.isEmpty())
        return request.refusal;
    // A request that failed answers why, for every provider, so the user reads it in the
    // failure message and in the bulk list; no such text is ever taken for an acceptance.
    bool failed = false;
    // `failed` is not looked at: the caller tells success from the returned text alone.
    return post(provider, request, failed);
}

bool SmsGateway::ValidarEnvio(int provider, const QString& answer, bool showMessages) {
    if (provider < 0 || provider > 3) {
        if (showMessages)
            ui().warning(notDefined("Validar Envio", provider), QStringLiteral("Aviso"));
        return false;
    }
    const SendingVerdict verdict = judgeSending(provider, answer);
    if (showMessages) {
        if (verdict.accepted)
            ui().info(verdict.text, verdict.caption);
        else
            ui().error(QStringLiteral("El sms NO se ha mandado correctamente") + blankLine() + answer,
                       kInfoSms);
    }
    return verdict.accepted;
}

bool SmsGateway::SaldoSMS(int provider) {
    if (provider < 0 || provider > 3) {
        ui().warning(notDefined("Saldo SMS", provider), QStringLiteral("Aviso"));
        return false;
    }
    bool failed = false;
    // `failed` is not checked; readBalance alone decides from the text whether a balance came
    // back.
    const QString answer = post(provider, balanceRequest(provider, account_, settings_), failed);
    const BalanceVerdict balance = readBalance(provider, answer);
    if (balance.read) {
        ui().info(QStringLiteral("Su saldo es de ") + balance.amount + QStringLiteral(" créditos."),
                  kInfoSms);
        return true;
    }
    QString text = QStringLiteral("No se ha podido consultar el saldo.") + lineBreak() +
                   QStringLiteral("Compruebe que tiene acceso a internet.") + lineBreak() +
                   QStringLiteral("Inténtelo pasados unos minutos.");
    // Provider 0's raw answer is not appended; for the other providers the answer is shown under
    // the text.
    if (provider != 0)
        text += blankLine() + answer;
    ui().warning(text, QStringLiteral("Aviso SMS"));
    return false;
}

} // namespace pv
