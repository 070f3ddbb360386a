// The places a single SMS is sent from, on a real database with the gateways on a web peer of
// the test's own: the main menu ("SMS"), the patient file ("HIS"), the visit screen ("VIS") and
// the appointment form ("AG1", which marks its appointment). Each first asks for a configured
// account, then checks the mobile number, then opens the window with it.

#include "clinical/clinicalfixture.h"
#include "smsfixture.h"
#include "support/widgets.h"

#include "agenda/appointmenteditor.h"
#include "agenda/appointmentstore.h"
#include "agenda/tfagapunte.h"
#include "clinical/tfvisitas.h"
#include "patients/customfields.h"
#include "patients/tdmpax.h"
#include "patients/tfpacientes.h"
#include "patients/tfpacientes2.h"
#include "platform/fb/dataset.h"

using namespace pv;
using pvtest::child;
using pvtest::SmsWindowSeen;

namespace {

// Start of the text shown when no gateway user is set. The menu adds instructions after it, while
// the other callers show it on its own.
const QString kNotConfigured = QStringLiteral("No tiene configurado el envio de sms.\n\n");

// Clinical fixture with the SMS account and the gateway peer installed. The test patient gets a
// mobile number with spaces in it, and the peer answers every request with provider 1's success
// reply unless a test queues a different one.
class SmsCallersTest : public pvtest::ClinicalTest {
protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        // install must come before the rest, because it writes the initialisation file and creates
        // sms.config, which every test changes.
        sms.install(folder);
        sql(QStringLiteral("update pacientes set movil='654 32 19 87' where historia=?"), {kAna});
        sms.peer.answerByDefault({200, "Res=1"});
    }
    void TearDown() override {
        // The configuration is released before the base class tears the fixture down.
        sms.config.reset();
        ClinicalTest::TearDown();
    }
    // Reads the log through its own read-only committed connection, so only rows that the callers
    // committed are listed.
    QStringList smsLog() { return pvtest::smsLogOf(run.PathDb, fb::Credentials::configured()); }

    pvtest::SmsAccountSetup sms;
};

// With an empty user the menu stops with an information box before any window opens. Once the user
// is set, the window accepts any number that is typed into it.
TEST_F(SmsCallersTest, TheMenuSendsToAnyNumberOnceAnAccountIsSet) {
    sms.config->SmsUsu.clear();
    menuEnviarSms(*dm, *sms.config, nullptr);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text,
              kNotConfigured + QStringLiteral("Para configurar los sms vaya a Configuración, SMS"));
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info SMS"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Information);

    sms.config->SmsUsu = pvtest::kSmsUser;
    QWidget context;
    SmsWindowSeen seen;
    // menuEnviarSms shows its window modally and blocks, so the timer queued just before the call
    // fires inside the modal loop and drives the window from there; context owns the timer.
    QTimer::singleShot(0, &context, [&seen] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        window->findChild<QLineEdit*>(QStringLiteral("EdMovil"))->setText(QStringLiteral("+34600111222"));
        pvtest::sendFrom(*window, QStringLiteral("Aviso general"), seen);
    });
    menuEnviarSms(*dm, *sms.config, nullptr);
    EXPECT_TRUE(seen.opened);
    // A message from the menu is logged with kind SMS and three zero ids. The number is kept as
    // typed, plus sign included, and the peer's answer is stored as the result.
    EXPECT_EQ(smsLog(), QStringList({"SMS 0 0 0 +34600111222 |Aviso general|Res=1"}));
}

TEST_F(SmsCallersTest, ThePatientFileSendsToThePatientsMobile) {
    TfPacientes list(*dm);
    // The patient file works on the list's current record, so the patient has to be located first.
    ASSERT_TRUE(list.pax().IbdPac().locate(QStringLiteral("HISTORIA"), kAna));
    CustomFieldStore fields(dm->mainDatabase());
    TfPacientes2 file(list.pax(), fields, false, false);
    auto* send = child<QPushButton>(file, "BbSms");
    EXPECT_TRUE(send->isEnabled());

    // The account check comes before the number check: with no user, only the not-configured text
    // is shown.
    sms.config->SmsUsu.clear();
    send->click();
    EXPECT_EQ(ui->texts(), QStringList{kNotConfigured});
    sms.config->SmsUsu = pvtest::kSmsUser;

    ui->clear();
    // A landline number is refused by the number check, and no window opens.
    child<QLineEdit>(file, "EdMovil")->setText(QStringLiteral("91 555 12 12"));
    send->click();
    EXPECT_EQ(ui->texts(), QStringList({"El nº de teléfono \"91 555 12 12\" no empieza con un 6."}));

    child<QLineEdit>(file, "EdMovil")->setText(QStringLiteral("654 32 19 87"));
    SmsWindowSeen seen;
    // The handler is queued before the click because the click runs the window modally.
    pvtest::sendWhenShown(&file, QStringLiteral("Recoja sus análisis"), seen);
    send->click();
    // The window receives the number with its spaces removed: 654 32 19 87 becomes 654321987.
    EXPECT_EQ(seen.movil, QStringLiteral("654321987"));
    // Messages from the patient file are logged as HIS, with the patient's historia as the first
    // id.
    EXPECT_EQ(smsLog(),
              QStringList({QStringLiteral("HIS %1 0 0 654321987 |Recoja sus análisis|Res=1").arg(kAna)}));

    // A new patient is saved before anything is sent to it.
    TfPacientes2 fresh(list.pax(), fields, false, true);
    // When the last constructor argument is true, the send button starts disabled.
    EXPECT_FALSE(child<QPushButton>(fresh, "BbSms")->isEnabled());
}

TEST_F(SmsCallersTest, TheVisitScreenSendsForTheVisitOnScreen) {
    const int visit = addVisit(kAna, kNow.addDays(-1));
    VisitScreenContext context;
    context.user = perez();
    context.activePatientFilter = QStringLiteral("(lopdno is null or lopdno<>'S')");
    TfVisitas screen(*dm, context);
    // start loads the patient's visit, and that visit must be the one just added.
    screen.start();
    ASSERT_EQ(screen.store().visitId(), visit);
    SmsWindowSeen seen;
    // The screen runs its dialogs through this runner instead of its own modal loop, so the test
    // sends from inside the runner. It returns Rejected after the send has already gone out.
    screen.setDialogRunner([&seen](QDialog& dialog) {
        pvtest::sendFrom(dialog, QStringLiteral("Resultados disponibles"), seen);
        return int(QDialog::Rejected);
    });

    sms.config->SmsUsu.clear();
    ui->clear();
    screen.EnviarSms();
    // With no user, the not-configured text is the only thing shown and no window opens.
    EXPECT_EQ(ui->texts(), QStringList{kNotConfigured});
    EXPECT_FALSE(seen.opened);

    sms.config->SmsUsu = pvtest::kSmsUser;
    screen.EnviarSms();
    EXPECT_EQ(seen.movil, QStringLiteral("654321987"));
    // Visit messages put the patient in the first id and the visit in the second.
    EXPECT_EQ(
        smsLog(),
        QStringList(
            {QStringLiteral("VIS %1 %2 0 654321987 |Resultados disponibles|Res=1").arg(kAna).arg(visit)}));
}

// The appointment form sends for a saved appointment and marks it after the first message that
// went out: the book then reads it again (Modificado). A refused message marks nothing.
TEST_F(SmsCallersTest, TheAppointmentFormSendsAndMarksItsAppointment) {
    runState().CurrentUserId = -1;
    AppointmentStore appointments(*dm);
    AppointmentRow row;
    row.idagenda = kPerez;
    row.fecha = kNow.date();
    row.horaini = QStringLiteral("11");
    row.minini = QStringLiteral("00");
    row.tiempo = 30;
    row.nombre = QStringLiteral("ANA");
    row.app1 = QStringLiteral("GARCIA");
    row.historia = kAna;
    row.movil = QStringLiteral("654321987");
    {
        // The editor is built on a row that was never inserted, so the form refuses to send until
        // the appointment has been saved.
        AppointmentEditor unsaved(appointments, row, false, {30});
        Tfagapunte form(*dm, unsaved, false);
        child<QPushButton>(form, "BbEnviarSms")->click();
        EXPECT_EQ(ui->texts(), QStringList({"Debe guardar la cita antes de poder mandar un sms"}));
    }
    const int id = appointments.insert(row, true, false);
    // Reads the appointment's smsenviado value each time it is called, so every check sees the
    // value at that moment.
    const auto smsEnviado = [&] {
        return committed(QStringLiteral("select smsenviado from apuntes where id=?"), {id}).toInt();
    };
    AppointmentEditor editor(appointments, *appointments.read(id), false, {30});
    Tfagapunte form(*dm, editor, false);

    ui->clear();
    // The next answer is a refusal: the window opens and sends, but nothing is logged and nothing
    // is marked.
    sms.peer.thenAnswer("Res=-2");
    SmsWindowSeen refused;
    pvtest::sendWhenShown(&form, QStringLiteral("Su cita es mañana a las 11:00"), refused);
    child<QPushButton>(form, "BbEnviarSms")->click();
    EXPECT_TRUE(refused.opened);
    EXPECT_EQ(smsEnviado(), 0);
    // Modificado stays 0 because the appointment was not changed.
    EXPECT_EQ(form.Modificado(), 0);
    EXPECT_TRUE(smsLog().isEmpty());

    SmsWindowSeen sent;
    pvtest::sendWhenShown(&form, QStringLiteral("Su cita es mañana a las 11:00"), sent);
    child<QPushButton>(form, "BbEnviarSms")->click();
    EXPECT_EQ(sent.movil, QStringLiteral("654321987"));
    EXPECT_EQ(smsEnviado(), 1);
    // After an accepted send, Modificado holds the appointment's id, which is how the book learns
    // that it has to read the appointment again.
    EXPECT_EQ(form.Modificado(), id);
    // AG1 messages put the patient in the first id and the appointment in the third.
    EXPECT_EQ(smsLog(),
              QStringList({QStringLiteral("AG1 %1 0 %2 654321987 |Su cita es mañana a las 11:00|Res=1")
                               .arg(kAna)
                               .arg(id)}));

    // The form's own save afterwards does not take the mark for a change of its own.
    child<QLineEdit>(form, "EdMotivo")->setText(QStringLiteral("Revisión"));
    // Saving after the mark must leave smsenviado at 1 and not write back the value the editor
    // loaded before the send.
    EXPECT_TRUE(form.Guardar());
    EXPECT_EQ(smsEnviado(), 1);
}

} // namespace
