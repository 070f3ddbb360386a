// The book's SMS on a real database, with the gateways on a web peer of the test's own: the day's
// reminders from a chosen text (who gets one, the filled text, the marks left on the appointments
// reached), what stops them, a failure at the marks' last step, and the SMS texts from the book.

#include "agendafixture.h"
#include "messaging/smsfixture.h"
#include "support/widgets.h"

#include "agenda/daylistmodel.h"
#include "agenda/dayreminders.h"
#include "agenda/tfagenda.h"
#include "messaging/tfplsms.h"
#include "messaging/tfsmsvarios.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"

#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

// The fixed clock and every appointment booked here use this Monday, which the expected texts show
// as "lunes 14/12/26".
const QDate kMonday(2026, 12, 14);

// Each test gets Dr. Gil's agenda with weekday mornings from 09:00 to 12:00 in 30-minute slots and
// no afternoon, an SMS account whose gateway peer answers every request, and a dialog runner that
// drives each window the book opens.
class BookRemindersTest : public pvtest::AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        // At 08:00 on kMonday the book opens on that day, so the day list holds the appointments
        // booked below.
        setClock(std::make_shared<FixedClock>(QDateTime(kMonday, QTime(8, 0))));
        sms.install(folder);
        // Every request gets the same answer, and its body "Res=1" ends each line of the SMS log.
        sms.peer.answerByDefault({200, "Res=1"});
        gil = addOwner(QStringLiteral("DR. GIL"));
        FixedSchedule s = store->fixedSchedule(gil);
        for (int d = 1; d <= 5; ++d)
            s.weekday(d) = {true, {hm("09:00"), hm("12:00"), 30}, {hm("00:00"), hm("00:00"), 30}};
        store->saveFixedSchedule(gil, s);
        context.user = -1;
        context.userName = QStringLiteral("Administrador");
        // Templates and the ini file live in the test's temporary folder, so nothing is written
        // outside it.
        context.templatesFolder = templates.path() + u'/';
        context.iniPath = templates.path() + QStringLiteral("/pulvana.ini");
    }
    void TearDown() override {
        // WhatStopsTheReminders clears SmsUsu on this config, so it is reset before the clock and
        // the base fixture are torn down.
        sms.config.reset();
        setClock(nullptr);
        AgendaTest::TearDown();
    }
    // Inserts one appointment on kMonday for Dr. Gil straight into the table. "10:30" is split
    // with left(2) and mid(3, 2) into "10" and "30", and the new id comes from the returning
    // clause. The unit commits before returning, so the tab and committed() see the row.
    int book(const char* hhmm, const QString& name, int historia, const QString& movil, int minutes = 30,
             int smsEnviado = 0) {
        fb::UnitOfWork unit(dm->mainDatabase());
        const int id =
            fb::queryValue(
                unit.main(),
                QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, historia, "
                               "nombre, movil, tiempo, smsenviado) values (gen_id(idapuntes,1), ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?) returning id"),
                {gil, QDateTime(kMonday, QTime(0, 0)), QString::fromLatin1(hhmm).left(2),
                 QString::fromLatin1(hhmm).mid(3, 2), historia, name, movil, minutes, smsEnviado})
                .toInt();
        unit.commit();
        return id;
    }
    // The dialog runner replaces showing a modal window: each window the book opens goes to
    // drive(). It is installed after start(), so only windows opened later are driven.
    std::unique_ptr<TfAgenda> openTab() {
        auto tab = std::make_unique<TfAgenda>(*dm, context);
        tab->resize(1100, 700);
        tab->start();
        tab->setDialogRunner([this](QDialog& window) { drive(window); });
        return tab;
    }
    // Chooses `chosen` in the template window (none: "Salir") and sends from the bulk window.
    void drive(QDialog& window) {
        // Records every window in the order it opened; the tests compare this list.
        opened << window.objectName();
        if (qobject_cast<Tfplsms*>(&window)) {
            if (!chosen) {
                child<QPushButton>(window, "BbSalir")->click();
                return;
            }
            // The chosen text is typed into the template window and Continuar passes it on.
            child<QPlainTextEdit>(window, "MemoTexto")->setPlainText(*chosen);
            child<QPushButton>(window, "BbContinuar")->click();
        } else if (auto* sender = qobject_cast<TfSmsVarios*>(&window)) {
            // Each row the bulk window will send is recorded as "NOMBRE MOVIL|TEXTO" before Enviar
            // is clicked.
            for (const SmsBulkRow& r : sender->rows())
                listed << r.NOMBRE + u' ' + r.MOVIL + u'|' + r.TEXTO;
            child<QPushButton>(window, "BbEnviar")->click();
        }
    }
    int smsEnviado(int id) {
        // Reads what is committed, with a null mark read as 0.
        return committed(QStringLiteral("select coalesce(smsenviado, 0) from apuntes where id=?"), {id})
            .toInt();
    }
    // Hours of the rows whose Sms column shows a mark, read from the tab's model as it stands,
    // without a refresh.
    QStringList dayMarks(const TfAgenda& tab) {
        QStringList out;
        const auto* model = tab.grid().model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (!model->index(r, DayListModel::Sms).data().toString().isEmpty())
                out << model->index(r, DayListModel::Hora).data().toString();
        return out;
    }
    // The send log kept in the test run's database.
    QStringList smsLog() { return pvtest::smsLogOf(run.PathDb, fb::Credentials::configured()); }

    pvtest::SmsAccountSetup sms;
    QTemporaryDir templates;
    BookContext context;
    int gil = 0;
    // Default text. [Medico], [DiaDeLaSemana], [Fecha] and [hora] become "DR. GIL", "lunes",
    // "14/12/26" and the appointment's hour. Reset to nothing so that drive() clicks Salir.
    std::optional<QString> chosen =
        QStringLiteral("Cita con [Medico] el [DiaDeLaSemana] [Fecha] a las [hora]");
    QStringList opened, listed;
};

// Continuation lines, blocking texts and patients without a mobile get nothing; an appointment
// reminded before gets one again; a wrong number stays unsent and unmarked.
TEST_F(BookRemindersTest, TheDaysPatientsWithAMobileAreRemindedAndMarked) {
    // Sixty minutes over 30-minute slots also fill 09:30 with a continuation line, which gets no
    // message of its own. The spaces in the mobile are gone in the listed row.
    const int ana = book("09:00", QStringLiteral("ANA"), 15, QStringLiteral("654 321 987"), 60);
    // Historia -1 is a blocking text; its number is never listed.
    book("10:00", QStringLiteral("REUNION"), -1, QStringLiteral("600000000"));
    // Eight digits: LUIS is listed, but nothing is logged for him and his mark stays 0.
    const int luis = book("10:30", QStringLiteral("LUIS"), 16, QStringLiteral("65432198"));
    // Already marked, EVA is listed and sent again.
    const int eva = book("11:00", QStringLiteral("EVA"), 17, QStringLiteral("611222333"), 30, 1);
    // Without a mobile PEPE is not listed.
    book("11:30", QStringLiteral("PEPE"), 18, QString());
    auto tab = openTab();
    tab->EnviarSms();
    // The template window comes first, then the bulk window.
    EXPECT_EQ(opened, QStringList({"Tfplsms", "TfSmsVarios"}));
    const QString day = QStringLiteral("DR. GIL el lunes 14/12/26 a las ");
    EXPECT_EQ(listed, QStringList({"ANA 654321987|Cita con " + day + "09:00",
                                   "LUIS 65432198|Cita con " + day + "10:30",
                                   "EVA 611222333|Cita con " + day + "11:00"}));
    EXPECT_EQ(smsEnviado(ana), 1);
    EXPECT_EQ(smsEnviado(luis), 0);
    EXPECT_EQ(smsEnviado(eva), 1);
    // One log line per message the gateway accepted, with the patient's historia and the
    // appointment id. LUIS has none.
    EXPECT_EQ(
        smsLog(),
        QStringList({QStringLiteral("AGM 15 0 %1 654321987 |Cita con ").arg(ana) + day + "09:00|Res=1",
                     QStringLiteral("AGM 17 0 %1 611222333 |Cita con ").arg(eva) + day + "11:00|Res=1"}));
    // The marks show in the open tab right after sending.
    EXPECT_EQ(dayMarks(*tab), QStringList({"09:00", "11:00"}));
    // A successful send shows no message box.
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
}

TEST_F(BookRemindersTest, WhatStopsTheReminders) {
    book("10:00", QStringLiteral("REUNION"), -1, QStringLiteral("600000000"));
    auto tab = openTab();
    // The template window opens, then the "Aviso" message; the bulk window never opens.
    tab->EnviarSms(); // only a blocking text: a text is chosen, but its number is no patient's
    book("09:00", QStringLiteral("ANA"), 15, QStringLiteral("654321987"));
    // Without the refresh the tab would not see ANA's appointment.
    tab->refresh();
    chosen.reset();
    // Salir shows no message: only three messages appear for four attempts.
    tab->EnviarSms(); // "Salir" in the template window
    // Only spaces count as no text.
    chosen = QStringLiteral("   ");
    tab->EnviarSms();
    sms.config->SmsUsu.clear();
    // With no SMS user the book stops before the template window, so only three template windows
    // open.
    tab->EnviarSms();
    ASSERT_EQ(ui->shown().size(), 3u);
    EXPECT_EQ(ui->shown().at(0).caption, QStringLiteral("Aviso"));
    EXPECT_EQ(ui->shown().at(0).text, QStringLiteral("No hay ningun paciente para enviar sms."));
    EXPECT_EQ(ui->shown().at(1).caption, QStringLiteral("Info"));
    EXPECT_EQ(ui->shown().at(1).text, QStringLiteral("No ha introducido ningún texto para el sms."));
    EXPECT_EQ(ui->shown().at(2).caption, QStringLiteral("Info SMS"));
    EXPECT_EQ(ui->shown().at(2).text, QStringLiteral("No tiene configurado el envio de sms.\n\n"));
    EXPECT_EQ(opened, QStringList({"Tfplsms", "Tfplsms", "Tfplsms"}));
    EXPECT_TRUE(smsLog().isEmpty());
}

// The marks are one unit: one refused at the last step leaves none, though the messages went out
// and stay logged.
TEST_F(BookRemindersTest, AMarkRefusedAtItsLastStepLeavesNone) {
    const int ana = book("09:00", QStringLiteral("ANA"), 15, QStringLiteral("654321987"));
    const int eva = book("11:00", QStringLiteral("EVA"), 17, QStringLiteral("611222333"));
    // The trigger refuses the update of EVA's row only. That update is one of the marks' last
    // step, after both messages have gone out.
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
            "create trigger apuntes_nunca for apuntes before update as begin if (new.id = %1) then "
            "exception NO_HOY; end")
            .arg(eva));
    auto tab = openTab();
    tab->EnviarSms();
    // ANA's mark is written in the same unit as EVA's, so the refusal undoes it too.
    EXPECT_EQ(smsEnviado(ana), 0);
    EXPECT_EQ(smsEnviado(eva), 0);
    EXPECT_EQ(smsLog().size(), 2);
    ASSERT_EQ(ui->shown().size(), 1u);
    // The database's refusal is shown as a single error message.
    EXPECT_EQ(ui->shown().front().kind, MessageKind::Error);
    EXPECT_TRUE(dayMarks(*tab).isEmpty());
}

TEST_F(BookRemindersTest, TheBookOffersTheSmsMenusAndKeepsTheTexts) {
    auto tab = openTab();
    QStringList sendItems;
    for (QAction* a : child<QPushButton>(*tab, "BbEnviar")->menu()->actions())
        sendItems << a->text();
    EXPECT_EQ(sendItems, QStringList({"Enviar SMS"}));
    QStringList templateItems;
    for (QAction* a : child<QPushButton>(*tab, "BbPlantillas")->menu()->actions())
        templateItems << a->text();
    EXPECT_EQ(templateItems, QStringList({"Plantilla Citas", "Plantillas SMS"}));
    // This runner clicks nothing, so the template window closes without a text. Opened from
    // PlantillasSms, its Continuar stays hidden.
    tab->setDialogRunner([this](QDialog& window) {
        opened << window.windowTitle();
        EXPECT_TRUE(child<QPushButton>(window, "BbContinuar")->isHidden());
    });
    tab->PlantillasSms();
    EXPECT_EQ(opened, QStringList({"Plantillas SMS"}));
}

// The reminder list is built from a day list alone, without a database or windows.
TEST(DayRemindersTest, OnlyAppointmentsWithAPatientAndAMobileGetOne) {
    DayList day;
    auto line = [](int id, const char* hora, const char* texto, int historia, const char* movil) {
        DayLine l;
        l.id = id;
        l.hora = QString::fromLatin1(hora);
        l.texto = QString::fromUtf8(texto);
        l.historia = historia;
        l.movil = QString::fromLatin1(movil);
        return l;
    };
    // A free slot (id 0). ANA, and her continuation with the same id 7. A separator (id -1). A
    // blocking text. LUIS, with historia 0. EVA, with a mobile of one space.
    day.lines = {line(0, "09:00", "", 0, ""),
                 line(7, "09:30", "ANA", 15, "654321987"),
                 line(7, "10:00", "* * * * *", 15, "654321987"),
                 line(-1, "", "", 0, ""),
                 line(8, "16:00", "CERRADO", -1, "600000000"),
                 line(9, "16:30", "LUIS", 0, "611222333"),
                 line(10, "17:00", "EVA", 17, " ")};
    EXPECT_TRUE(dayHasSmsRecipient(day));
    const SmsBulkList rows =
        dayReminders(day, QStringLiteral("[Hora] [MEDICO]"), QStringLiteral("DR. GIL"), kMonday);
    // Only ANA and LUIS. The continuation, separator, blocking text and blank mobile give none,
    // while historia 0 still gets one.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].TEXTO, QStringLiteral("09:30 DR. GIL"));
    EXPECT_EQ(rows[0].IDVISITA, 7);
    EXPECT_EQ(rows[0].HISTORIA, 15);
    // A new row is unsent and in state 0.
    EXPECT_FALSE(rows[0].SWENVIAR);
    EXPECT_EQ(rows[0].ESTADO, 0);
    EXPECT_EQ(rows[1].NOMBRE, QStringLiteral("LUIS"));

    // A continuation line and a patient without a mobile: no recipient at all.
    day.lines = {line(8, "16:00", "* * * * *", 15, "654321987"), line(9, "16:30", "PEPE", 18, "")};
    EXPECT_FALSE(dayHasSmsRecipient(day));
}

} // namespace
