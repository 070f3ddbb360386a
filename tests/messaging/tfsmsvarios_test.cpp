// The bulk "Enviar SMS" window on a real database, with the gateways on a web peer of the test's
// own: the check of the numbers, ticking, editing a message, what is sent, skipped and logged.

#include "smsfixture.h"
#include "support/widgets.h"

#include "messaging/tfsmsvarios.h"

#include <QFocusEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

using namespace pv;
using pvtest::child;

namespace {

// Builds on SmsTest, which supplies the configuration, the web peer that answers the gateway's
// requests, and smsLog for reading the logged messages.
class TfSmsVariosTest : public pvtest::SmsTest {
protected:
    // Fills only the fields these tests need: name, mobile, text, history number and appointment
    // id.
    static SmsBulkRow row(const char* nombre, const char* movil, const QString& texto, int historia,
                          int cita) {
        SmsBulkRow r;
        r.NOMBRE = QString::fromUtf8(nombre);
        r.MOVIL = QString::fromLatin1(movil);
        r.TEXTO = texto;
        r.HISTORIA = historia;
        r.IDVISITA = cita;
        return r;
    }
    // Each window gets a new gateway built from the configuration and the configured provider; the
    // fixture owns the gateway, and the window receives it by reference.
    std::unique_ptr<TfSmsVarios> open(SmsBulkList rows) {
        gateway = std::make_unique<SmsGateway>(SmsGateway::configured(*config));
        return std::make_unique<TfSmsVarios>(*dm, *gateway, config->SmsProveedor, std::move(rows));
    }
    // Returns the text of column c in every grid row, top to bottom.
    static QStringList column(const TfSmsVarios& w, int c) {
        auto* grid = child<QTableWidget>(w, "DbgSms");
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, c)->text();
        return out;
    }
    std::unique_ptr<SmsGateway> gateway;
};

// "654 321 987" is shown without its spaces and ticked, the eight-digit "65432198" is red and
// unticked, and "+34611222333" is accepted; the caption counts 2 ticked and 1 wrong.
TEST_F(TfSmsVariosTest, NumbersAreCheckedOnceAndTheCaptionCountsTheTicked) {
    auto w = open({row("ANA", "654 321 987", QStringLiteral("Hola"), 1, 10),
                   row("LUIS", "65432198", QStringLiteral("Hola"), 2, 11),
                   row("EVA", "+34611222333", QString(161, u'x'), 3, 12)});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Enviar SMS"));
    auto* caption = child<QLabel>(*w, "LbTotal");
    EXPECT_EQ(caption->text(), QStringLiteral("Total Sms a enviar : 2            Móviles incorrectos : 1"));
    EXPECT_EQ(column(*w, 1), QStringList({"654321987", "65432198", "+34611222333"}));
    EXPECT_EQ(column(*w, 0), QStringList({"✔", "", "✔"}));
    EXPECT_EQ(column(*w, 3), QStringList({"Ok", "Ok", "?????"}));
    auto* grid = child<QTableWidget>(*w, "DbgSms");
    EXPECT_EQ(grid->item(1, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid->item(0, 1)->foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(grid->item(2, 3)->foreground().color(), QColor(Qt::red));
    // Unticking row 0 brings the count down to 1 and clears its SWENVIAR.
    w->toggle(0);
    EXPECT_EQ(caption->text(), QStringLiteral("Total Sms a enviar : 1            Móviles incorrectos : 1"));
    EXPECT_FALSE(w->rows().at(0).SWENVIAR);

    // When no number is wrong, the caption drops its second part, and opening shows no message.
    auto valid = open({row("ANA", "654321987", QStringLiteral("Hola"), 1, 10)});
    EXPECT_EQ(child<QLabel>(*valid, "LbTotal")->text(), QStringLiteral("Total Sms a enviar : 1"));
    EXPECT_TRUE(ui->shown().empty());
}

// The message stays read-only until Editar; an edit of 161 characters turns red, and the size
// label asks for Tab to leave.
TEST_F(TfSmsVariosTest, AnEditedMessageIsKeptWhenTheEditorIsLeft) {
    auto w = open({row("ANA", "654321987", QStringLiteral("Hola"), 1, 10)});
    auto* size = child<QLabel>(*w, "LbTamano");
    auto* memo = child<QPlainTextEdit>(*w, "MemoSms");
    EXPECT_EQ(size->text(), QStringLiteral("Tamaño sms : 4 carácteres"));
    EXPECT_TRUE(memo->isReadOnly());
    child<QPushButton>(*w, "BbEditar")->click();
    EXPECT_FALSE(memo->isReadOnly());
    memo->setPlainText(QString(161, u'y'));
    EXPECT_EQ(size->text(), QStringLiteral("Tamaño sms : 161 carácteres. Pulse Tab para salir."));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::red));
    // Sending the focus-out event directly stands for pressing Tab, without needing real focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(memo, &out);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(w->rows().at(0).TEXTO, QString(161, u'y'));
    EXPECT_EQ(column(*w, 3), QStringList({"?????"}));
    EXPECT_EQ(size->text(), QStringLiteral("Tamaño sms : 161 carácteres"));
}

// A long message is skipped and reported, a refused one keeps its answer, the others go out and
// are logged as reminders; pressing again sends every ticked row again.
TEST_F(TfSmsVariosTest, TickedRowsAreSentLoggedAndTheTooLongReported) {
    // The three answers go to the three requests in order: ANA, then PEPE, then SARA.
    peer.thenAnswer("Res=1 Id=1");
    peer.thenAnswer("Res=-1");
    peer.thenAnswer("Res=1 Id=3");
    auto w = open({row("ANA", "654321987", QStringLiteral("Hola Ana"), 1, 10),
                   row("LUIS", "65432198", QStringLiteral("Mal número"), 2, 11),
                   row("EVA", "611222333", QString(161, u'x'), 3, 12),
                   row("PEPE", "622333444", QStringLiteral("Hola Pepe"), 4, 13),
                   row("SARA", "633444555", QStringLiteral("Hola Sara"), 5, 14),
                   row("NO", "644555666", QStringLiteral("No marcado"), 6, 15)});
    // Unticking row 5 leaves it out; LUIS has a wrong number and is unticked, and EVA is ticked
    // but too long, so three requests go out.
    w->toggle(5);
    child<QPushButton>(*w, "BbEnviar")->click();
    EXPECT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Info SMS"));
    EXPECT_EQ(ui->texts().back(),
              QStringLiteral("1 sms no se han enviado por sobrepasar los 160 carácteres permitidos."));
    std::vector<int> estados;
    for (const SmsBulkRow& r : w->rows())
        estados.push_back(r.ESTADO);
    // ESTADO is 1 for an accepted send, -1 for a refused one and 0 for a row not sent, and the
    // refused PEPE keeps its answer "Res=-1".
    EXPECT_EQ(estados, std::vector<int>({1, 0, 0, -1, 1, 0}));
    EXPECT_EQ(w->rows().at(3).RESPUESTA, QStringLiteral("Res=-1"));
    EXPECT_EQ(column(*w, 4), QStringList({"✔", "", "", "✘", "✔", ""}));
    EXPECT_EQ(peer.requests().size(), 3u);
    // Only accepted sends are logged, each with its history, its appointment, the mobile, the text
    // and the answer; PEPE's refusal is not.
    EXPECT_EQ(smsLog(), QStringList({"AGM 1 0 10 654321987 |Hola Ana|Res=1 Id=1",
                                     "AGM 5 0 14 633444555 |Hola Sara|Res=1 Id=3"}));
    EXPECT_TRUE(child<QPushButton>(*w, "BbEnviar")->isEnabled());

    peer.answerByDefault({200, "Res=1"});
    ui->clear();
    // Every ticked row is sent again (ANA, PEPE, SARA), which brings requests to 6 and log rows to
    // 2 + 3 = 5; the call returns 1, the same figure reported as too long in the first run.
    EXPECT_EQ(w->EnviarSMS(), 1);
    EXPECT_EQ(peer.requests().size(), 6u);
    EXPECT_EQ(smsLog().size(), 5);
}

TEST_F(TfSmsVariosTest, ALogRowRefusedAtItsLastStepIsReportedAndTheRestGoOn) {
    peer.answerByDefault({200, "Res=1"});
    // The trigger refuses only log rows for appointment 10, which is ANA's, so her send succeeds
    // but her log insert fails.
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
        "create trigger smslog_uno for smslog before insert as begin if (new.idtipo3 = 10) then "
        "exception NO_HOY; end"));
    auto w = open({row("ANA", "654321987", QStringLiteral("Hola Ana"), 1, 10),
                   row("PEPE", "622333444", QStringLiteral("Hola Pepe"), 4, 13)});
    // Both rows are sent (ESTADO 1); the failed log row produces one error that names ANA, and
    // PEPE is still logged after it.
    w->EnviarSMS();
    EXPECT_EQ(w->rows().at(0).ESTADO, 1);
    EXPECT_EQ(w->rows().at(1).ESTADO, 1);
    EXPECT_EQ(smsLog(), QStringList({"AGM 4 0 13 622333444 |Hola Pepe|Res=1"}));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
    EXPECT_TRUE(ui->texts().back().contains(QStringLiteral("ANA")));
}

// While a message is on its way the window paints and answers "Cancelar": the message in flight
// is finished and logged, the rest stay unsent and unmarked, and the user is told so.
TEST_F(TfSmsVariosTest, CancelarStopsAfterTheMessageInFlight) {
    // The first answer arrives 1500 ms late, so the timer at 300 ms fires while that request is in
    // flight; this works only because the window keeps processing events during the send.
    peer.thenAnswer({200, "Res=1 Id=1", "text/plain", false, 1500});
    auto w = open({row("ANA", "654321987", QStringLiteral("Hola Ana"), 1, 10),
                   row("PEPE", "622333444", QStringLiteral("Hola Pepe"), 4, 13),
                   row("SARA", "633444555", QStringLiteral("Hola Sara"), 5, 14)});
    w->show();
    auto* cancelar = child<QPushButton>(*w, "BbCancelar");
    EXPECT_FALSE(cancelar->isEnabled());
    struct Seen {
        bool fired = false;
        size_t requests = 0;
        int estado = -2;
        bool enviarEnabled = true, salirEnabled = true, cancelarEnabled = false;
    } seen;
    QTimer::singleShot(300, w.get(), [&] {
        seen.fired = true;
        seen.requests = peer.requests().size();
        seen.estado = w->rows().at(0).ESTADO;
        seen.enviarEnabled = child<QPushButton>(*w, "BbEnviar")->isEnabled();
        seen.salirEnabled = child<QPushButton>(*w, "BbSalir")->isEnabled();
        seen.cancelarEnabled = cancelar->isEnabled();
        // Row 2 is toggled during the run, yet it ends the test still ticked and unsent.
        w->toggle(2); // the run sends what was ticked when it started
        cancelar->click();
    });
    // The click returns only when the run has stopped, so the timer has already fired and
    // cancelled by then.
    child<QPushButton>(*w, "BbEnviar")->click();

    ASSERT_TRUE(seen.fired);
    EXPECT_EQ(seen.requests, 1u) << "the first request was on its way";
    EXPECT_EQ(seen.estado, 0) << "its answer had not come yet";
    EXPECT_FALSE(seen.enviarEnabled);
    EXPECT_FALSE(seen.salirEnabled);
    EXPECT_TRUE(seen.cancelarEnabled);

    std::vector<int> estados;
    for (const SmsBulkRow& r : w->rows())
        estados.push_back(r.ESTADO);
    // Only ANA's message, the one in flight, is completed and logged, and the summary counts 1
    // sent and 2 unsent.
    EXPECT_EQ(estados, std::vector<int>({1, 0, 0}));
    EXPECT_TRUE(w->rows().at(2).SWENVIAR);
    EXPECT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(smsLog(), QStringList({"AGM 1 0 10 654321987 |Hola Ana|Res=1 Id=1"}));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Info SMS"));
    EXPECT_EQ(ui->texts().back(),
              QStringLiteral("Se ha cancelado el envío.\n\nSms enviados : 1\nSms sin enviar : 2"));
    EXPECT_FALSE(w->sending());
    EXPECT_TRUE(child<QPushButton>(*w, "BbEnviar")->isEnabled());
    EXPECT_FALSE(cancelar->isEnabled());
    EXPECT_TRUE(w->isVisible());
}

// Closing the window while it sends asks first: "No" goes on sending with the window in sight,
// "Yes" stops after the message in flight and closes the window once the run has stopped.
TEST_F(TfSmsVariosTest, ClosingWhileSendingAsksWhetherToCancel) {
    // Two delayed answers keep a request in flight at each of the two closes.
    peer.thenAnswer({200, "Res=1 Id=1", "text/plain", false, 1500});
    peer.thenAnswer({200, "Res=1 Id=2", "text/plain", false, 1500});
    auto w = open({row("ANA", "654321987", QStringLiteral("Hola Ana"), 1, 10),
                   row("PEPE", "622333444", QStringLiteral("Hola Pepe"), 4, 13),
                   row("SARA", "633444555", QStringLiteral("Hola Sara"), 5, 14)});
    w->show();
    ui->thenAnswer(Answer::No).thenAnswer(Answer::Yes);
    bool visibleAfterNo = false;
    QTimer::singleShot(300, w.get(), [&] {
        // The first close is answered No: the window stays visible and keeps sending.
        w->close();
        visibleAfterNo = w->isVisible() && w->sending();
        // The second message is on its way when the window is closed again.
        QTimer::singleShot(1500, w.get(), [&] { w->close(); });
    });
    child<QPushButton>(*w, "BbEnviar")->click();

    EXPECT_TRUE(visibleAfterNo);
    EXPECT_TRUE(ui->scriptFinished());
    const QString question =
        QStringLiteral("Se están enviando los sms.\n\n¿ Desea cancelar el envío ?\nSe "
                       "terminará el sms que se está enviando y los demás no se enviarán.");
    ASSERT_GE(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown().at(0).text, question);
    EXPECT_EQ(ui->shown().at(0).caption, QStringLiteral("Atención"));
    std::vector<int> estados;
    for (const SmsBulkRow& r : w->rows())
        estados.push_back(r.ESTADO);
    // Yes lets PEPE's message finish and be logged, leaves SARA unsent, and closes the window with
    // Rejected.
    EXPECT_EQ(estados, std::vector<int>({1, 1, 0}));
    EXPECT_EQ(smsLog().size(), 2);
    EXPECT_EQ(ui->texts().back(),
              QStringLiteral("Se ha cancelado el envío.\n\nSms enviados : 2\nSms sin enviar : 1"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

// Closing when nothing is being sent closes at once, without a question.
TEST_F(TfSmsVariosTest, ClosingAnIdleWindowAsksNothing) {
    // With no run in progress, close shows no question and hides the window at once.
    auto w = open({row("ANA", "654321987", QStringLiteral("Hola Ana"), 1, 10)});
    w->show();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui->shown().empty());
}

} // namespace
