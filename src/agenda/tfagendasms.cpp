// The book's SMS: the day's reminders and the SMS texts they are written from.

#include "agenda/appointmentstore.h"
#include "agenda/dayreminders.h"
#include "agenda/tfagenda.h"
#include "config/tpvconfig.h"
#include "messaging/smsgateway.h"
#include "messaging/tfplsms.h"
#include "messaging/tfsmsvarios.h"
#include "platform/runtime/uiservice.h"

namespace pv {

namespace {

void warnNoRecipient() {
    ui().warning(QStringLiteral("No hay ningun paciente para enviar sms."), QStringLiteral("Aviso"));
}

} // namespace

void TfAgenda::PlantillasSms() {
    Tfplsms window(dm_, true, this);
    dialogRunner_ ? dialogRunner_(window) : void(window.exec());
}

void TfAgenda::EnviarSms() {
    const TpvConfig& config = TpvConfig::instance();
    if (!smsConfigured(config.SmsUsu))
        return;
    if (!dayHasSmsRecipient(book_->day())) {
        warnNoRecipient();
        return;
    }
    Tfplsms chooser(dm_, false, this);
    dialogRunner_ ? dialogRunner_(chooser) : void(chooser.exec());
    if (!chooser.pswSeleccionado())
        return;
    const QString text = chooser.ptxtSeleccionado();
    if (text.trimmed().isEmpty()) {
        ui().info(QStringLiteral("No ha introducido ningún texto para el sms."));
        return;
    }
    // The list the user looks at is the one reminded: the rows come from the shown day as it is.
    SmsBulkList rows = dayReminders(book_->day(), text, book_->agendaName(), book_->shownDay());
    if (rows.empty()) {
        warnNoRecipient();
        return;
    }
    SmsGateway gateway = SmsGateway::configured(config);
    TfSmsVarios sender(dm_, gateway, config.SmsProveedor, std::move(rows), this);
    dialogRunner_ ? dialogRunner_(sender) : void(sender.exec());

    std::vector<int> reached;
    for (const SmsBulkRow& r : sender.rows())
        if (r.ESTADO == 1)
            reached.push_back(r.IDVISITA);
    if (reached.empty())
        return;
    try {
        appointments_->markSmsSent(reached);
    } catch (const std::exception& e) {
        reportProblem(e);
    }
    // The day is read again: the marks show, with whatever else changed meanwhile.
    refresh();
    Q_EMIT dayChanged(book_->agenda(), book_->shownDay());
}

} // namespace pv
