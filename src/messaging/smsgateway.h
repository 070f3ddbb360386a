#pragma once

#include "messaging/smsgatewaysettings.h"
#include "messaging/smsrequests.h"

#include <QEventLoop>
#include <QString>

namespace pv {

class TpvConfig;

// Whether the practice has an SMS account (SmsUsu set); otherwise the user is told so (caption
// "Info SMS"), from the main menu with where to configure it.
bool smsConfigured(const QString& smsUsu, bool fromMenu = false);

// The client of the SMS gateways: sends a message, judges the answer and reads the balance, for
// providers 0 (XML gateway), 1, 2 (test: nothing is sent) and 3. Each call returns when the
// gateway answered or its time-out passed; meanwhile the request runs on a thread of its own and
// the screen goes on painting under the wait cursor.
class SmsGateway {
public:
    SmsGateway(SmsAccount account, SmsGatewaySettings settings);
    // The practice's account (TpvConfig) and the workstation's gateway settings.
    static SmsGateway configured(const TpvConfig& config);

    // The gateway's answer as received, or the reason the request failed. A number provider 1 or
    // 3 cannot take is not sent: the answer says so.
    QString EnvioSMS(int provider, const QString& sender, const QString& number, const QString& text);
    // Whether the answer means the message was accepted; with `showMessages` the user is told.
    bool ValidarEnvio(int provider, const QString& answer, bool showMessages);
    // Reads and shows the balance; false (after telling the user) when it could not be read.
    bool SaldoSMS(int provider);

    // Provider 2 answers "OK" after this pause (3000 ms). The screen keeps painting meanwhile.
    void setTestProviderPauseMs(int ms) { testProviderPauseMs_ = ms; }
    // While a request waits, clicks and keys wait too, unless the screen asks for them (a window
    // whose only live button meanwhile is its "Cancelar").
    void setAnswersUserWhileWaiting(bool answers) { answersUserWhileWaiting_ = answers; }

private:
    // The answer's text, or the reason the request failed (`failed` set).
    QString post(int provider, const GatewayRequest& request, bool& failed);
    QEventLoop::ProcessEventsFlags waitingEvents() const;

    SmsAccount account_;
    SmsGatewaySettings settings_;
    int testProviderPauseMs_ = 3000;
    bool answersUserWhileWaiting_ = false;
};

} // namespace pv
