#pragma once

#include "messaging/smsgatewaysettings.h"
#include "messaging/smsrequests.h"

#include <QString>

namespace pv {

class TpvConfig;

// Whether the practice has an SMS account (SmsUsu set); otherwise the user is told so (caption
// "Info SMS"), from the main menu with where to configure it.
bool smsConfigured(const QString& smsUsu, bool fromMenu = false);

// The client of the SMS gateways: sends a message, judges the answer and reads the balance, for
// providers 0 (XML gateway), 1, 2 (test: nothing is sent) and 3. Requests run on the user's
// thread under the wait cursor and block until the gateway answers or its time-out passes.
class SmsGateway {
public:
    SmsGateway(SmsAccount account, SmsGatewaySettings settings);
    // The practice's account (TpvConfig) and the workstation's gateway settings.
    static SmsGateway configured(const TpvConfig& config);

    // The gateway's answer as received; for providers 0 and 1 the reason of a failed request, for
    // provider 3 nothing. A number provider 1 or 3 cannot take is not sent: the answer says so.
    QString EnvioSMS(int provider, const QString& sender, const QString& number, const QString& text);
    // Whether the answer means the message was accepted; with `showMessages` the user is told.
    bool ValidarEnvio(int provider, const QString& answer, bool showMessages);
    // Reads and shows the balance; false (after telling the user) when it could not be read.
    bool SaldoSMS(int provider);

    // Provider 2 answers "OK" after this pause (3000 ms). The screen keeps painting meanwhile.
    void setTestProviderPauseMs(int ms) { testProviderPauseMs_ = ms; }

private:
    // The answer's text, or the reason the request failed (`failed` set).
    QString post(int provider, const GatewayRequest& request, bool& failed);

    SmsAccount account_;
    SmsGatewaySettings settings_;
    int testProviderPauseMs_ = 3000;
};

} // namespace pv
