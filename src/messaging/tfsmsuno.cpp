/*
 * Builds and runs the single-message window: the constructor lays out the number, sender and text
 * fields and wires the buttons, textChanged keeps the remaining-characters label current, and
 * EnviarSMS checks the text, the number and whether the log can hold them before handing the
 * message to the gateway. A message the gateway accepts sets the result flag and is then appended
 * to the sent-SMS log; a log failure is reported but the send still counts. showSmsUno builds a
 * gateway from the configuration for one modal run, and menuEnviarSms opens it only once an SMS
 * account is set.
 */
#include "messaging/tfsmsuno.h"

#include "common/dialogparts.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "messaging/smslength.h"
#include "messaging/smslogstore.h"
#include "messaging/smsnumber.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pv {

TfSmsUno::TfSmsUno(Tdm& dm, SmsGateway& gateway, int provider, SmsUnoParams params, QWidget* parent)
    : QDialog(parent), dm_(dm), gateway_(gateway), provider_(provider), params_(std::move(params)) {
    setObjectName(QStringLiteral("TfSmsUno"));
    setWindowTitle(QStringLiteral("Enviar SMS"));
    movil_ = new QLineEdit(params_.ParamTel, this);
    movil_->setObjectName(QStringLiteral("EdMovil"));
    remitente_ = new QLineEdit(this);
    remitente_->setObjectName(QStringLiteral("EdRemitente"));
    // The length cap and the validator together keep the sender to at most 11 characters with no
    // whitespace; a typed space is refused outright.
    remitente_->setMaxLength(11);
    remitente_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S{0,11}")), remitente_));
    texto_ = new QPlainTextEdit(this);
    texto_->setObjectName(QStringLiteral("MemoTexto"));
    quedan_ = new QLabel(this);
    quedan_->setObjectName(QStringLiteral("LbQuedan"));
    connect(texto_, &QPlainTextEdit::textChanged, this, &TfSmsUno::textChanged);

    QPushButton* send = namedButton(this, "BbEnviar", QStringLiteral("Enviar SMS"));
    QPushButton* balance = namedButton(this, "BbSaldo", QStringLiteral("Saldo"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // No button is auto-default, so Return in the number or sender field presses neither Enviar
    // nor Salir.
    for (QPushButton* b : {send, balance, quit})
        b->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &TfSmsUno::EnviarSMS);
    connect(balance, &QPushButton::clicked, this, &TfSmsUno::Saldo);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nº de movil"), movil_);
    form->addRow(QStringLiteral("Remitente (11 máximo y sin espacios)"), remitente_);
    form->addRow(QStringLiteral("Texto"), texto_);
    form->addRow(QString(), quedan_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({quit}, {send, balance}));
    resize(460, 320);
    // Run once by hand so the label and colours are right before any typing; focus then goes to
    // the number when none was passed in, otherwise straight to the text.
    textChanged();
    (params_.ParamTel.isEmpty() ? movil_ : static_cast<QWidget*>(texto_))->setFocus();
}

void TfSmsUno::textChanged() {
    const int length = static_cast<int>(texto_->toPlainText().size());
    // The count may go negative: with the 160 limit, 170 characters show "Quedan -10 caracteres".
    quedan_->setText(QStringLiteral("Quedan %1 caracteres").arg(kSmsLength - length));
    const bool over = length > kSmsLength;
    paintOverLength(quedan_, QPalette::WindowText, over);
    paintOverLength(texto_, QPalette::Text, over);
    // Beeps on every change while over the limit, not only when crossing it.
    if (over)
        QApplication::beep();
}

bool TfSmsUno::EnviarSMS() {
    const QString text = texto_->toPlainText();
    // Whitespace-only text is refused, but the text sent is the untrimmed one.
    if (text.trimmed().isEmpty()) {
        ui().warning(QStringLiteral("No ha introducido el texto del SMS."));
        return false;
    }
    const QString number = ValidarMovil(movil_->text(), true);
    // An empty result means the number was refused; the send stops with nothing more shown here.
    if (number.isEmpty())
        return false;
    const QString sender = remitente_->text();
    SmsLogStore log(dm_);
    // The message is logged once it went out: what the log could not keep is not sent.
    if (const QString refused = log.unstorableCharacters(text, sender); !refused.isEmpty()) {
        ui().warning(QStringLiteral("El texto tiene caracteres que no se pueden guardar en el registro de "
                                    "SMS enviados: ") +
                     refused + lineBreak() + QStringLiteral("Cámbielos y vuelva a intentarlo."));
        return false;
    }
    // The raw answer decides acceptance and is stored with the log row.
    const QString answer = gateway_.EnvioSMS(provider_, sender, number, text);
    if (!gateway_.ValidarEnvio(provider_, answer, true))
        return false;
    // Set before the log write, so a logging failure still leaves the window reporting a sent
    // message.
    resultado_ = true;
    try {
        log.append({params_.ParamTIPO, params_.ParamIDTIPO1, params_.ParamIDTIPO2, params_.ParamIDTIPO3,
                    clock().now(), number, text, answer, sender});
    } catch (const fb::Error& e) {
        // The message already went out, so the error is only shown and true is still returned.
        ui().error(e.userText());
    }
    return true;
}

bool TfSmsUno::Saldo() {
    return gateway_.SaldoSMS(provider_);
}

bool showSmsUno(Tdm& dm, const TpvConfig& config, const SmsUnoParams& params, QWidget* parent) {
    // The gateway lives only for this call; the window holds a reference to it and is destroyed
    // first.
    SmsGateway gateway = SmsGateway::configured(config);
    TfSmsUno window(dm, gateway, config.SmsProveedor, params, parent);
    window.exec();
    return window.ParamswResultado();
}

void menuEnviarSms(Tdm& dm, const TpvConfig& config, QWidget* parent) {
    if (smsConfigured(config.SmsUsu, true))
        showSmsUno(dm, config, {QString(), QStringLiteral("SMS")}, parent);
}

} // namespace pv
