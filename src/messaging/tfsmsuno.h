#pragma once

#include "messaging/smsgateway.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pv {

class Tdm;
class TpvConfig;

// Where a single message is sent from, and for what: the number to start with, the kind of the
// log row and its ids (the patient's history number, the visit, the appointment).
struct SmsUnoParams {
    QString ParamTel;
    QString ParamTIPO;
    int ParamIDTIPO1 = 0;
    int ParamIDTIPO2 = 0;
    int ParamIDTIPO3 = 0;
};

// "Enviar SMS": one message to one mobile through the configured gateway, with the sender's name
// and the characters left of the 160 of one message (more may still be sent). Every accepted
// message is logged; the window stays open for more. "Saldo" shows the account's balance.
class TfSmsUno : public QDialog {
    Q_OBJECT
public:
    TfSmsUno(Tdm& dm, SmsGateway& gateway, int provider, SmsUnoParams params, QWidget* parent = nullptr);

    // True once a message sent from the window was accepted.
    bool ParamswResultado() const { return resultado_; }
    bool EnviarSMS();
    bool Saldo();

private:
    void textChanged();

    Tdm& dm_;
    SmsGateway& gateway_;
    int provider_;
    SmsUnoParams params_;
    bool resultado_ = false;
    QLineEdit* movil_ = nullptr;
    QLineEdit* remitente_ = nullptr;
    QPlainTextEdit* texto_ = nullptr;
    QLabel* quedan_ = nullptr;
};

// Opens the window modally on the practice's account and provider; true when a message went
// out.
bool showSmsUno(Tdm& dm, const TpvConfig& config, const SmsUnoParams& params, QWidget* parent);
// The main menu's "Enviar SMS": a message to any number (kind "SMS"), once an account is set.
void menuEnviarSms(Tdm& dm, const TpvConfig& config, QWidget* parent);

} // namespace pv
