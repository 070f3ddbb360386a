// Two workstations on the loopback server sending SMS: the log rows of both survive, a log row
// refused at its last step leaves nothing on either, and the mark one workstation leaves on an
// appointment does not stand in the way of the other's save of it.

#include "smsfixture.h"
#include "support/programfolder.h"
#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "agenda/appointmenteditor.h"
#include "agenda/appointmentstore.h"
#include "agenda/tfagapunte.h"
#include "messaging/sentmessages.h"
#include "messaging/smslogstore.h"
#include "messaging/smsplanstore.h"
#include "messaging/tfplsms.h"
#include "platform/fb/error.h"

using namespace pv;
using pvtest::child;

namespace {

// Each workstation builds its own Tdm from the same run state and credentials, so the tests act
// through two separate instances over one database.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials) {}
    Tdm dm;
};

class SmsTwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    const QDateTime kNow{QDate(2026, 12, 14), QTime(10, 30)};

    // If the base setup failed fatally there is no database to work on, so SetUp stops at once.
    // The fixed clock makes log dates equal kNow, and every request to the peer is answered
    // "Res=1" unless a test says otherwise.
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        if (HasFatalFailure())
            return;
        runState().CurrentUserId = -1;
        setClock(std::make_shared<FixedClock>(kNow));
        sms.install(folder);
        sms.peer.answerByDefault({200, "Res=1"});
        other = std::make_unique<Workstation>(run, credentials());
        mine = std::make_unique<Workstation>(run, credentials());
    }
    // Teardown runs in reverse order of SetUp. Both workstations go before the SMS config, the
    // clock and the base databases they were built on.
    void TearDown() override {
        mine.reset();
        other.reset();
        sms.config.reset();
        setClock(nullptr);
        ServerDatabasesTest::TearDown();
    }
    // Sends one message from a workstation's single-message window.
    bool send(Workstation& w, const SmsUnoParams& params, const QString& text) {
        SmsGateway gateway = SmsGateway::configured(*sms.config);
        TfSmsUno window(w.dm, gateway, 1, params);
        child<QPlainTextEdit>(window, "MemoTexto")->setPlainText(text);
        return window.EnviarSMS();
    }
    // The log is read from run.PathDb with its own credentials, apart from either workstation's
    // Tdm.
    QStringList smsLog() { return pvtest::smsLogOf(run.PathDb, credentials()); }

    pvtest::ProgramFolder folder{pvtest::ProgramFolder::Databases::None};
    pvtest::SmsAccountSetup sms;
    std::unique_ptr<Workstation> other, mine;
};

TEST_F(SmsTwoWorkstationsTest, BothWorkstationsMessagesAreLogged) {
    ASSERT_TRUE(send(*other, {QStringLiteral("611111111"), QStringLiteral("SMS")},
                     QStringLiteral("Desde recepción")));
    ASSERT_TRUE(send(*mine, {QStringLiteral("622222222"), QStringLiteral("HIS"), 4},
                     QStringLiteral("Desde consulta")));
    ASSERT_TRUE(
        send(*other, {QStringLiteral("633333333"), QStringLiteral("SMS")}, QStringLiteral("Otra más")));
    EXPECT_EQ(smsLog(), QStringList({"SMS 0 0 0 611111111 |Desde recepción|Res=1",
                                     "HIS 4 0 0 622222222 |Desde consulta|Res=1",
                                     "SMS 0 0 0 633333333 |Otra más|Res=1"}));
    // Both workstations see all three rows, whichever one wrote them. The count for the clock's
    // day is 3.
    EXPECT_EQ(SentMessages(mine->dm).smsCountBetween(kNow.date(), kNow.date()), 3);
    EXPECT_EQ(SentMessages(other->dm).sms({}).size(), 3u);
}

TEST_F(SmsTwoWorkstationsTest, ALogRowRefusedAtItsLastStepLeavesNothingOnEither) {
    ASSERT_TRUE(
        send(*other, {QStringLiteral("611111111"), QStringLiteral("SMS")}, QStringLiteral("Primero")));
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
        "create trigger smslog_nunca for smslog before insert as begin exception NO_HOY; end"));
    // With the trigger in place, mine's append throws. Both workstations still see only the first
    // row, so nothing of the refused insert was left for either.
    EXPECT_THROW(SmsLogStore(mine->dm).append({QStringLiteral("SMS"),
                                               0,
                                               0,
                                               0,
                                               kNow,
                                               QStringLiteral("622222222"),
                                               QStringLiteral("Segundo"),
                                               QStringLiteral("Res=1"),
                                               {}}),
                 fb::Error);
    EXPECT_EQ(SentMessages(other->dm).sms({}).size(), 1u);
    EXPECT_EQ(SentMessages(mine->dm).sms({}).size(), 1u);
    sql(QStringLiteral("drop trigger smslog_nunca"));
    // Once the trigger is dropped, the same message from mine is logged normally, for two rows in
    // all.
    ASSERT_TRUE(send(*mine, {QStringLiteral("622222222"), QStringLiteral("SMS")}, QStringLiteral("Segundo")));
    EXPECT_EQ(smsLog().size(), 2);
}

// One workstation has the appointment's form open while the other sends it an SMS and marks it:
// the first saves its own change over it, and sends too, without a conflict.
TEST_F(SmsTwoWorkstationsTest, TheMarkOfOneWorkstationDoesNotStopTheOthersSave) {
    AppointmentStore theirs(other->dm);
    AppointmentStore ours(mine->dm);
    AppointmentRow row;
    row.idagenda = 1;
    row.fecha = kNow.date();
    row.horaini = QStringLiteral("12");
    row.minini = QStringLiteral("30");
    row.tiempo = 30;
    row.nombre = QStringLiteral("LUIS");
    row.movil = QStringLiteral("699000111");
    // Both forms are opened on this appointment after it is inserted, so each editor holds the row
    // as it was before any SMS mark.
    const int id = theirs.insert(row, true, false);

    AppointmentEditor ourEditor(ours, *ours.read(id), false, {30});
    Tfagapunte ourForm(mine->dm, ourEditor, false);

    AppointmentEditor theirEditor(theirs, *theirs.read(id), false, {30});
    Tfagapunte theirForm(other->dm, theirEditor, false);
    pvtest::SmsWindowSeen seen;
    pvtest::sendWhenShown(&theirForm, QStringLiteral("Recordatorio"), seen);
    child<QPushButton>(theirForm, "BbEnviarSms")->click();
    ASSERT_TRUE(seen.opened);
    // Sending from the other workstation's form commits smsenviado = 1 on the appointment.
    EXPECT_EQ(committed(QStringLiteral("select smsenviado from apuntes where id=?"), {id}).toInt(), 1);

    child<QLineEdit>(ourForm, "EdMotivo")->setText(QStringLiteral("Control"));
    pvtest::SmsWindowSeen again;
    pvtest::sendWhenShown(&ourForm, QStringLiteral("Recordatorio 2"), again);
    child<QPushButton>(ourForm, "BbEnviarSms")->click();
    ASSERT_TRUE(again.opened);
    // Our save still succeeds over the row the other workstation marked. On failure, the shown
    // messages are printed to help diagnose it.
    EXPECT_TRUE(ourForm.Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("select motivoc from apuntes where id=?"), {id}).toString(),
              QStringLiteral("Control"));
    EXPECT_EQ(committed(QStringLiteral("select smsenviado from apuntes where id=?"), {id}).toInt(), 1);
    // Both messages are logged as AG1 with the appointment id as cita, and historia and visita are
    // 0.
    EXPECT_EQ(smsLog(), QStringList({QStringLiteral("AG1 0 0 %1 699000111 |Recordatorio|Res=1").arg(id),
                                     QStringLiteral("AG1 0 0 %1 699000111 |Recordatorio 2|Res=1").arg(id)}));
}

} // namespace

namespace {

// Two workstations keeping the SMS templates in their template windows.
class SmsTemplatesTwoWorkstationsTest : public SmsTwoWorkstationsTest {
protected:
    static QPlainTextEdit* editor(const Tfplsms& w) { return child<QPlainTextEdit>(w, "MemoTexto"); }
    // Reads through mine's Tdm, so it shows what is stored in the shared database.
    QStringList stored() {
        QStringList out;
        for (const SmsPlan& p : SmsPlanStore(mine->dm).list())
            out << p.nombre + u'=' + p.texto;
        return out;
    }
};

// The rename from one window and the text save from the other touch different fields, so both are
// kept. The other window then saves a text it read before ours was saved: it is refused once with
// an Error and keeps the user's text. A second click writes over what is stored now.
TEST_F(SmsTemplatesTwoWorkstationsTest, DisjointEditsSurviveAndAnOverlappingOneIsReportedToTheSecond) {
    sql(QStringLiteral("delete from smsplan"));
    SmsPlanStore(other->dm).add(QStringLiteral("Aviso"), QStringLiteral("Texto"));
    Tfplsms theirs(other->dm, true);
    Tfplsms ours(mine->dm, true);

    ui->thenInput(QStringLiteral("Aviso de cita"));
    child<QPushButton>(theirs, "BbRenombrar")->click();
    ui->clear();
    editor(ours)->setPlainText(QStringLiteral("Su cita es mañana"));
    child<QPushButton>(ours, "BbGuardar")->click();
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored(), QStringList({"Aviso de cita=Su cita es mañana"}));

    editor(theirs)->setPlainText(QStringLiteral("Lo de ellos"));
    child<QPushButton>(theirs, "BbGuardar")->click(); // read before our save: refused
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown().front().kind, MessageKind::Error);
    EXPECT_EQ(stored(), QStringList({"Aviso de cita=Su cita es mañana"}));
    EXPECT_EQ(editor(theirs)->toPlainText(), QStringLiteral("Lo de ellos"));
    child<QPushButton>(theirs, "BbGuardar")->click(); // now told, and over what is there now
    EXPECT_EQ(stored(), QStringList({"Aviso de cita=Lo de ellos"}));
}

// After the other window deletes the template, our save reports an Error and stores nothing. The
// next click asks for a name ("Recuperada") and stores our text under it as a template again.
TEST_F(SmsTemplatesTwoWorkstationsTest, ATemplateDeletedElsewhereIsNeverSavedSilently) {
    sql(QStringLiteral("delete from smsplan"));
    SmsPlanStore(other->dm).add(QStringLiteral("Aviso"), QStringLiteral("Texto"));
    Tfplsms theirs(other->dm, true);
    Tfplsms ours(mine->dm, true);
    ui->thenAnswer(Answer::Yes);
    child<QPushButton>(theirs, "BbEliminar")->click();
    editor(ours)->setPlainText(QStringLiteral("Mío"));
    child<QPushButton>(ours, "BbGuardar")->click();
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
    EXPECT_TRUE(stored().isEmpty());
    ui->thenInput(QStringLiteral("Recuperada"));
    child<QPushButton>(ours, "BbGuardar")->click();
    EXPECT_EQ(stored(), QStringList({"Recuperada=Mío"}));
}

} // namespace
