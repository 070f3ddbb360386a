// The visit screen driven through its widgets, offscreen, on a real database: opening with the
// tab rights, new visits for new and existing patients, the validation message, moving between
// visits, typed visit and history numbers, the security locks, deletion, the observations' keys
// and the hand-off from today's agenda.

#include "clinicalfixture.h"
#include "support/widgets.h"

#include "agenda/tfagbrowse.h"
#include "clinical/tfvisitas.h"
#include "db/agendarows.h"
#include "log/logactions.h"
#include "platform/fb/dataset.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// The hint shown when the screen has no visit yet; the labels and SMS messages below end with the
// same sentence.
const QString kNewVisitHint = QStringLiteral(
    "Para crear una visita clique el botón \"Nueva visita\" situado en la esquina inferior izquierda.");

class VisitScreenTest : public pvtest::ClinicalTest {
protected:
    // The screen is destroyed before the base class tears down, since it was built on *dm.
    void TearDown() override {
        screen.reset();
        ClinicalTest::TearDown();
    }
    // Builds the screen's context from the user and the consent-reminder switch, then constructs
    // and starts it. Assigning a new screen to screen destroys the previous one only after the new
    // one exists.
    TfVisitas& open(const ClinicalUser& user, bool lopdAvisar = false) {
        VisitScreenContext context;
        context.user = user;
        context.lopdAvisar = lopdAvisar;
        // The SQL condition the screen uses for active patients: those whose lopdno is not 'S'.
        context.activePatientFilter = QStringLiteral("(lopdno is null or lopdno<>'S')");
        screen = std::make_unique<TfVisitas>(*dm, context);
        screen->start();
        return *screen;
    }
    void click(const char* button) { child<QPushButton>(*screen, button)->click(); }
    // Types into a line edit and leaves it with Enter.
    void type(const char* edit, const QString& text) {
        // Selecting all first makes the typed text replace what was there. For empty text, Delete
        // clears the selection because keyClicks with nothing types nothing. Return then leaves
        // the field.
        QLineEdit* e = child<QLineEdit>(*screen, edit);
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Leaves a field as Tab does, without typing into it.
    void leave(const char* edit) {
        // A FocusOut with Tab as reason is sent directly, so the screen's leave handling runs
        // without moving real focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(child<QLineEdit>(*screen, edit), &out);
    }
    QString text(const char* name) { return child<QLineEdit>(*screen, name)->text(); }
    QString statusPanel(int panel) {
        QStatusBar* bar = screen->findChild<QStatusBar*>();
        // Status bar panels are the bar's labels in creation order, taken by index.
        return bar->findChildren<QLabel*>().at(panel)->text();
    }
    void chooseInsurer(int id) {
        auto* box = child<QComboBox>(*screen, "CbSeguro");
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toInt() == id) {
                // setCurrentIndex does not emit activated, so the signal is emitted by hand to run
                // the screen's insurer handling. An id with no item in the box changes nothing.
                box->setCurrentIndex(i);
                Q_EMIT box->activated(i);
            }
    }

    // The screen opens on the diary when the user may see it; the tests of the visit go to its tab.
    void toVisitTab() { screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Visita)); }

    std::unique_ptr<TfVisitas> screen;
};

TEST_F(VisitScreenTest, AUserWithoutTabsCannotOpenIt) {
    sql(QStringLiteral("update medicos set permisos='NNNNNNNN' where id=?"), {kOffice});
    // All eight rights are N, so no tab can be shown; the single message is the only thing shown.
    EXPECT_FALSE(TfVisitas::mayOpen(*dm, kOffice));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Configuración de seguridad"));
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("No tiene acceso a ninguna de las pestañas de la pantalla de "
                             "visitas.\n\nConsulte con el administrador."));
    // Both the administrator (-1) and a practitioner may open the screen.
    EXPECT_TRUE(TfVisitas::mayOpen(*dm, -1));
    EXPECT_TRUE(TfVisitas::mayOpen(*dm, kPerez));
}

TEST_F(VisitScreenTest, TabsFollowTheRightsAndTheFirstOneOpens) {
    addVisit(kAna, kNow.addDays(-1));
    sql(QStringLiteral("update medicos set permisos='NSNNNSNN' where id=?"), {kOffice}); // older layout
    TfVisitas& s = open(office());
    QTabWidget& tabs = s.tabs();
    // Only the Observaciones right and tab 1's right are S. After widening to nine letters, tabs 1
    // and 6 are the only visible ones.
    for (int tab = 0; tab < kVisitTabCount; ++tab)
        EXPECT_EQ(tabs.isTabVisible(tab), tab == 1 || tab == 6) << tab; // widened: Observaciones moved to 6
    // With the diary hidden, the first visible tab, 1, is the one that opens.
    EXPECT_EQ(tabs.currentIndex(), 1);
    // The title is "Visitas" followed by the user's name.
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Visitas RECEPCION"));
}

TEST_F(VisitScreenTest, NoVisitYetGivesTheHint) {
    open(perez());
    // No visits exist, so opening gives the hint and visitId stays 0.
    EXPECT_EQ(ui->texts(), QStringList{kNewVisitHint});
    EXPECT_EQ(screen->store().visitId(), 0);
}

TEST_F(VisitScreenTest, ANewVisitOfANewPatientIsSavedFromItsFields) {
    // The second argument turns on the consent reminder checked at the end of this test.
    open(perez(), true);
    ui->clear();
    click("BbNuevaVisita");
    EXPECT_TRUE(screen->enteringVisit());
    EXPECT_FALSE(child<QLineEdit>(*screen, "EdVisita")->isReadOnly());
    // History 0 means a new patient; the patient fields open for typing.
    type("EdHistoria", QStringLiteral("0"));
    EXPECT_TRUE(child<QLineEdit>(*screen, "EdNombre")->isEnabled());
    type("EdNombre", QStringLiteral("marta"));
    type("EdApp1", QStringLiteral("lopez"));
    // The birth date is typed as digits without separators.
    type("EdFnaci", QStringLiteral("02031975"));
    chooseInsurer(kAsisa);
    // The rate list is checked after the insurer is chosen, and is visible then.
    EXPECT_TRUE(child<QComboBox>(*screen, "CbBaremo")->isVisibleTo(screen.get()));
    // Leaving for another tab is refused while the visit is entered.
    screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Observaciones));
    // Switching tabs while a visit is being entered is refused; the tab widget stays on Visita.
    EXPECT_EQ(screen->tabs().currentIndex(), static_cast<int>(VisitTab::Visita));
    click("BbGuardar");
    EXPECT_FALSE(screen->enteringVisit());
    const int id = screen->store().visitId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(
        committed(QStringLiteral("select p.appnom from visitas v join pacientes p on p.historia=v.historia "
                                 "where v.id=?"),
                  {id})
            .toString(),
        QStringLiteral("LOPEZ, MARTA"));
    EXPECT_EQ(count(QStringLiteral("select seguro from visitas where id=?"), {id}), kAsisa);
    EXPECT_EQ(text("EdVisita"), QString::number(id));
    EXPECT_FALSE(child<QLineEdit>(*screen, "EdNombre")->isEnabled());
    // Panel 1 shows the new history number, 4 as in the store test; panel 4 shows the insurer's
    // name.
    EXPECT_EQ(statusPanel(1), QStringLiteral("Historia 4"));
    EXPECT_EQ(statusPanel(4), QStringLiteral("ASISA"));
    // Consent not signed: the practice asked to be reminded.
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(
        ui->shown()[0].text.startsWith(QStringLiteral("Este paciente no ha firmado el consentimiento")));
}

// Leaving a number field empty is leaving it: an empty "Historia" starts a new patient as 0
// does, tabbed past or cleared by hand; an emptied "Nº Visita" is closed and the new visit goes on.
TEST_F(VisitScreenTest, EmptyNumberFieldsAreLeftToo) {
    // The existing visit gives BbUltima somewhere to go when each new visit is dropped.
    const int v = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    toVisitTab();
    ui->clear();
    click("BbNuevaVisita");
    auto* visitNumber = child<QLineEdit>(*screen, "EdVisita");
    // Return on the empty visit number leaves it: the field turns read-only and the new visit goes
    // on.
    QTest::keyClick(visitNumber, Qt::Key_Return); // left as it came, empty
    EXPECT_TRUE(visitNumber->isReadOnly());
    EXPECT_TRUE(screen->enteringVisit());
    // Leaving an empty history field acts as typing 0: a new patient, the field set to "0", and no
    // message.
    leave("EdHistoria"); // tabbed past without typing
    EXPECT_TRUE(screen->store().enteringPatient());
    EXPECT_TRUE(child<QLineEdit>(*screen, "EdNombre")->isEnabled());
    EXPECT_EQ(text("EdHistoria"), QStringLiteral("0"));
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    // Ultima drops the visit being entered so the next part starts clean.
    click("BbUltima");

    // A number typed and then cleared again.
    click("BbNuevaVisita");
    QTest::keyClicks(visitNumber, QStringLiteral("12"));
    QTest::keyClick(visitNumber, Qt::Key_Backspace);
    QTest::keyClick(visitNumber, Qt::Key_Backspace);
    // Twelve typed and erased is treated as a field left empty.
    QTest::keyClick(visitNumber, Qt::Key_Return);
    EXPECT_TRUE(visitNumber->isReadOnly());
    EXPECT_TRUE(screen->enteringVisit());
    type("EdHistoria", QString::number(kAna));
    EXPECT_FALSE(child<QLineEdit>(*screen, "EdNombre")->isEnabled());
    // Clearing the history after taking a patient gives back an empty new patient.
    type("EdHistoria", QString()); // the patient taken away again
    EXPECT_TRUE(screen->store().enteringPatient());
    EXPECT_TRUE(child<QLineEdit>(*screen, "EdNombre")->isEnabled());
    EXPECT_EQ(text("EdNombre"), QString());
    click("BbUltima");
    EXPECT_EQ(screen->store().visitId(), v);
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();

    // An existing visit's patient cleared by hand: a new patient for it too.
    type("EdHistoria", QString());
    EXPECT_TRUE(screen->store().enteringPatient());
    EXPECT_TRUE(child<QLineEdit>(*screen, "EdNombre")->isEnabled());
}

TEST_F(VisitScreenTest, AnIncompleteVisitIsRefusedWithEveryMissingItem) {
    // The office user is not a practitioner, so the visit has no practitioner. With only history 0
    // given, all four missing items are reported in one message, in the order shown.
    open(office());
    ui->clear();
    click("BbNuevaVisita");
    type("EdHistoria", QStringLiteral("0"));
    click("BbGuardar");
    EXPECT_TRUE(screen->enteringVisit());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("Los datos de la visita estan incompletos.\n\n"
                             "Debe introducir el médico de la visita.\n"
                             "Debe introducir el nombre y por lo menos el primer apellido del paciente.\n"
                             "Debe introducir la fecha de nacimiento del paciente.\n"
                             "Debe seleccionar el seguro del paciente."));
    // The refused save writes nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas")), 0);
}

TEST_F(VisitScreenTest, ANewVisitForAnExistingPatientTakesItsInsurer) {
    // The patient's insurer, rate and policy are what a new visit must take from it.
    sql(QStringLiteral("update pacientes set seguro=2, tarifa=5, poliza='X1' where historia=?"), {kAna});
    open(perez());
    click("BbNuevaVisita");
    type("EdHistoria", QString::number(kAna));
    EXPECT_EQ(child<QLineEdit>(*screen, "EdNombre")->text(), QStringLiteral("ANA"));
    EXPECT_EQ(text("EdPoliza"), QStringLiteral("X1"));
    // Rate 5 shows in the rate list as B2.
    EXPECT_EQ(child<QComboBox>(*screen, "CbBaremo")->currentText(), QStringLiteral("B2"));
    type("EdMotivo", QStringLiteral("Revision"));
    click("BbGuardar");
    // The saved visit keeps the rate taken from the patient together with the typed reason.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from visitas where historia=? and tarifa=5 and motivoc=?"),
              {kAna, QStringLiteral("Revision")}),
        1);
}

TEST_F(VisitScreenTest, RefusedHistoryNumbersEmptyThePatient) {
    struct Case {
        int historia;
        const char* message;
    };
    const Case cases[] = {
        {404, "La historia nº 404 no existe"},
        {kEva,
         "Este paciente está inactivo y por lo tanto no se puede utilizar para introducir nuevas visitas."},
        {kLuis,
         "Este paciente ha cancelado su autorización LOPD y no se puede utilizar para introducir nuevas "
         "visitas."},
    };
    // An existing visit lets the second pass run on a stored visit rather than on a new one.
    const int v = addVisit(kAna, kNow.addDays(-1));
    open(administrator());
    // The first pass types each refused number into a new visit, the second into the stored visit
    // v. Every refusal shows its message and empties both history and name.
    for (bool newVisit : {true, false}) {
        for (const Case& c : cases) {
            // A refusal leaves the new visit being entered, so the button is clicked only when it
            // is not. A second click would instead bring the "guardar o borrar" message.
            if (newVisit && !screen->enteringVisit())
                click("BbNuevaVisita");
            ui->clear();
            type("EdHistoria", QString::number(c.historia));
            EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(c.message)}) << c.historia;
            EXPECT_EQ(text("EdHistoria"), QString());
            EXPECT_EQ(text("EdNombre"), QString());
        }
        if (newVisit)
            click("BbUltima"); // drops the visit being entered
        EXPECT_EQ(screen->store().visitId(), v);
    }
}

TEST_F(VisitScreenTest, MovingPassesOverCancelledPatientsAndSaysSo) {
    const int v1 = addVisit(kAna, kNow.addDays(-5), kRuiz);
    addVisit(kLuis, kNow.addDays(-4), kRuiz);
    const int v3 = addVisit(kAna, kNow.addDays(-3), kRuiz);
    open(office());
    // The screen opens on the last visit that the office user may see.
    EXPECT_EQ(screen->store().visitId(), v3);
    ui->clear();
    click("BbAnterior");
    // The cancelled patient's visit between v3 and v1 is passed over, and the count is told under
    // the LOPD caption.
    EXPECT_EQ(screen->store().visitId(), v1);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("LOPD"));
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Se ha(n) ocultado 1 visita(s) debido a la LOPD"));
    ui->clear();
    click("BbAnterior");
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Está en la primera visita")});
    ui->clear();
    click("BbPacSiguiente");
    EXPECT_EQ(screen->store().visitId(), v3);
    // BbPacSiguiente moves within the patient; from v3 there is no later visit of Ana's.
    click("BbPacSiguiente");
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Está en la última visita de este paciente.")});
    // Entering a visit holds every move but "Ultima".
    click("BbNuevaVisita");
    ui->clear();
    click("BbAnterior");
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Antes debe guardar o borrar la visita actual.")});
    click("BbNuevaVisita");
    // No clear precedes this click, so its message is the last of the collected texts.
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Antes de crear una nueva visita debe guardar o borrar la "
                                                 "visita que está introduciendo."));
    // Ultima is the one move allowed while entering; it drops the new visit and returns to v3.
    click("BbUltima");
    EXPECT_FALSE(screen->enteringVisit());
    EXPECT_EQ(screen->store().visitId(), v3);
}

TEST_F(VisitScreenTest, ATypedVisitNumberOpensItOrSaysWhyNot) {
    const int ana = addVisit(kAna, kNow.addDays(-2));
    const int luis = addVisit(kLuis, kNow.addDays(-1));
    const int last = addVisit(kAna, kNow);
    open(perez());
    struct Case {
        QString typed;
        int reached;
        QString message;
    };
    const Case cases[] = {
        {QString::number(ana), ana, QString()},
        {QStringLiteral("9999"), last, QStringLiteral("La visita nº 9999 no existe")},
        {QString::number(luis), last,
         QStringLiteral(
             "Este paciente ha solicitado la cancelación de sus datos.\nSólo el administrador puede "
             "acceder a ellos.")},
    };
    // Each case types into the visit number of a new visit. A found number opens that visit. A
    // refused one shows its reason and returns to the last visit, with the entry ended either way
    // and the cancelled patient's name never shown.
    for (const Case& c : cases) {
        click("BbNuevaVisita");
        ui->clear();
        type("EdVisita", c.typed);
        EXPECT_FALSE(screen->enteringVisit()) << c.typed.toStdString();
        EXPECT_EQ(screen->store().visitId(), c.reached) << c.typed.toStdString();
        EXPECT_EQ(ui->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_NE(text("EdNombre"), QStringLiteral("LUIS"));
    }
}

TEST_F(VisitScreenTest, AnOldVisitIsLockedForAUserAndNotForTheAdministrator) {
    const int old = addVisit(kAna, kNow.addDays(-40));
    const int recent = addVisit(kAna, kNow.addDays(-1));
    // All four periods are 30 days, so the 40-day-old visit is locked and the one from yesterday
    // is not.
    open(perez({30, 30, 30, 30}));
    toVisitTab();
    auto* panel = child<QGroupBox>(*screen, "PnSeguridad");
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(screen->store().visitId(), recent);
    click("BbPacAnterior");
    EXPECT_EQ(screen->store().visitId(), old);
    EXPECT_FALSE(panel->isHidden());
    // The lock text runs over four lines.
    EXPECT_EQ(child<QLabel>(*screen, "LbSeguridad")->text().count(QLatin1Char('\n')), 3);
    // History, reason and observations are all closed on the locked visit, and the button to edit
    // the history is hidden.
    EXPECT_FALSE(child<QLineEdit>(*screen, "EdHistoria")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*screen, "EdMotivo")->isEnabled());
    EXPECT_TRUE(child<QPlainTextEdit>(*screen, "MemoObsVisita")->isReadOnly());
    EXPECT_TRUE(child<QPushButton>(*screen, "BbEditarHistoria")->isHidden());
    ui->clear();
    // Deletion is refused by the security period with its own message.
    click("BbBorrar");
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Debido a la configuración de seguridad esta visita está "
                                         "fuera del plazo permitido para poder borrarla.")});
    click("BbPacSiguiente");
    EXPECT_TRUE(child<QLineEdit>(*screen, "EdMotivo")->isEnabled());

    // The first screen is destroyed before the next is built, so the two never exist together.
    screen.reset();
    open(administrator());
    toVisitTab();
    click("BbPacAnterior");
    EXPECT_TRUE(child<QGroupBox>(*screen, "PnSeguridad")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(*screen, "EdMotivo")->isEnabled());
}

TEST_F(VisitScreenTest, GuardarOnAVisitLockedForChangesWritesNothing) {
    const int old = addVisit(kAna, kNow.addDays(-40));
    // Only the second period, the lock on the visit's own data, is set.
    open(perez({0, 30, 0, 0}));
    toVisitTab();
    ASSERT_EQ(screen->store().visitId(), old);
    // What the lock leaves open on the tab: the consent box and the observations.
    child<QCheckBox>(*screen, "ChkLopd")->click();
    QTest::keyClicks(child<QPlainTextEdit>(*screen, "MemoObsVisita"), QStringLiteral("Nota"));
    ui->clear();
    // Guardar returns false without any message, and neither the consent change nor the typed note
    // is written.
    EXPECT_FALSE(screen->Guardar());
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    // The stored consent flag is still "S", the value the click on ChkLopd would have changed.
    EXPECT_EQ(committed(QStringLiteral("select lopd from pacientes where historia=?"), {kAna}).toString(),
              QStringLiteral("S"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from visitas where obs is not null or usrmod is not null")), 0);
}

TEST_F(VisitScreenTest, DeletingAsksThenLogsAndGoesToTheLastVisit) {
    const int first = addVisit(kAna, kNow.addDays(-2));
    const int second = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    toVisitTab();
    // ui answers the next question; the first No must leave both visits in place.
    ui->thenAnswer(Answer::No);
    click("BbBorrar");
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas")), 2);
    ui->thenAnswer(Answer::Yes);
    click("BbBorrar");
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas")), 1);
    // After the deletion the screen goes to the last remaining visit.
    EXPECT_EQ(screen->store().visitId(), first);
    EXPECT_EQ(logged(), QStringList{QStringLiteral("%1|%2|HIST=%3 VISITA=%4")
                                        .arg(kPerez)
                                        .arg(LogVisitaBorrar)
                                        .arg(kAna)
                                        .arg(second)});
    // The last thing shown is the confirmation question itself.
    const auto& asked = ui->shown()[ui->shown().size() - 1];
    EXPECT_EQ(asked.caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(asked.text,
              QStringLiteral("¿ Seguro que quiere borrar esta visita ?\n\nSe borrarán sus informes y "
                             "documentos"));
}

TEST_F(VisitScreenTest, AChangeTheDatabaseRefusesOnAMoveIsReportedAndTheVisitStays) {
    const int first = addVisit(kAna, kNow.addDays(-2));
    const int second = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    toVisitTab();
    // The typed reason puts the visit in a changed state, so moving away first tries to save it.
    type("EdMotivo", QStringLiteral("Dolor"));
    sql(QStringLiteral("delete from visitas where id=?"), {second}); // another workstation
    ui->clear();
    ui->thenAnswer(Answer::No); // keep what was typed
    click("BbAnterior");
    // The save fails because the row is gone; the screen stays on the missing visit and asks
    // whether to discard the changes.
    EXPECT_EQ(screen->store().visitId(), second);
    ASSERT_EQ(ui->shown().size(), 2u);
    // The first message reports that nothing was done, and the second asks about discarding.
    EXPECT_TRUE(ui->shown()[0].text.endsWith(QStringLiteral("No se ha hecho nada.")));
    EXPECT_EQ(ui->shown()[1].text, QStringLiteral("¿ Desea descartar los cambios de esta visita ?"));
    EXPECT_EQ(text("EdMotivo"), QStringLiteral("Dolor"));
    ui->thenAnswer(Answer::Yes); // let it go
    click("BbAnterior");
    // Discarding lets the move go through, and the typed reason is never written.
    EXPECT_EQ(screen->store().visitId(), first);
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas where motivoc='Dolor'")), 0);
}

TEST_F(VisitScreenTest, DateKeysInTheObservationsLeaveTheClipboardAlone) {
    const int v = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    toVisitTab();
    QApplication::clipboard()->setText(QStringLiteral("lo que había"));
    auto* notes = child<QPlainTextEdit>(*screen, "MemoObsVisita");
    QTest::keyClicks(notes, QStringLiteral("Visto "));
    // Ctrl+F inserts the date and Ctrl+H the time at the cursor, both from kNow.
    QTest::keyClick(notes, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(notes, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("Visto lunes, 14 de diciembre de 2026 10:00 "));
    // The keys insert text directly; the clipboard keeps what was there before.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("lo que había"));
    click("BbGuardar");
    EXPECT_EQ(committed(QStringLiteral("select obs from visitas where id=?"), {v}).toString(),
              notes->toPlainText());
}

TEST_F(VisitScreenTest, TodaysAppointmentStartsTheVisitWithItsTimeAndPerson) {
    // Two appointments today on kPerez's diary: one for a person not yet a patient (history 0) at
    // 11:30, and one for Ana at 12:15.
    sql(QStringLiteral(
            "insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, app1, app2, "
            "movil, seguro, motivoc) values (1, ?, ?, '11', '30', 0, 'PEPE', 'MORA', 'GIL', '600111222', "
            "2, 'Primera visita')"),
        {kPerez, QDateTime(kNow.date(), QTime(0, 0))});
    sql(QStringLiteral(
            "insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, app1, seguro, "
            "motivoc) values (2, ?, ?, '12', '15', ?, 'ANA', 'GARCIA', 1, 'Control')"),
        {kPerez, QDateTime(kNow.date(), QTime(0, 0)), kAna});
    {
        // The diary rows are prepared inside a unit of work that is committed before the screen
        // opens.
        fb::UnitOfWork unit(dm->mainDatabase());
        SqlNuevaAgenda(unit.main(), kPerez);
        unit.commit();
    }
    // The access row lets kPerez see their own diary.
    sql(QStringLiteral("insert into accesos (idagenda, idusuario) values (?, ?)"), {kPerez, kPerez});
    open(perez());
    int pick = 0;
    // The runner stands in for showing the diary dialog: it selects row pick and confirms. pick is
    // captured by reference, so changing it later changes the next choice.
    screen->setDialogRunner([&pick](QDialog& dialog) {
        auto& browse = dynamic_cast<TfagBrowse&>(dialog);
        browse.grid().selectRow(pick);
        browse.Seleccionar();
        return int(QDialog::Accepted);
    });
    click("BbNuevaVisita");
    // F4 on the history field opens today's diary.
    QTest::keyClick(child<QLineEdit>(*screen, "EdHistoria"), Qt::Key_F4);
    EXPECT_EQ(text("EdHistoria"), QStringLiteral("0"));
    EXPECT_EQ(text("EdNombre"), QStringLiteral("PEPE"));
    EXPECT_EQ(text("EdMovil"), QStringLiteral("600111222"));
    EXPECT_EQ(text("EdMotivo"), QStringLiteral("Primera visita"));
    // The appointment's time becomes the visit's time, and its insurer the visit's insurer.
    EXPECT_EQ(screen->store().visitTime(), QTime(11, 30));
    EXPECT_EQ(screen->store().IbdVisitas().asInt("SEGURO"), kAsisa);

    click("BbUltima");
    click("BbNuevaVisita");
    pick = 1;
    QTest::keyClick(child<QLineEdit>(*screen, "EdHistoria"), Qt::Key_F4);
    EXPECT_EQ(text("EdHistoria"), QString::number(kAna));
    EXPECT_EQ(text("EdMotivo"), QStringLiteral("Control"));
    // A birth date is typed before saving, since the screen's check asks for one.
    type("EdFnaci", QStringLiteral("01051980"));
    click("BbGuardar");
    // The saved visit has today's date with the chosen appointment's time.
    EXPECT_EQ(committed(QStringLiteral("select fecha from visitas where historia=?"), {kAna}).toDateTime(),
              QDateTime(kNow.date(), QTime(12, 15)));
}

TEST_F(VisitScreenTest, AnInactivePractitionerShowsByNameButIsNotOffered) {
    const int v = addVisit(kAna, kNow.addDays(-1), kRuiz);
    // The visit's practitioner is made inactive after the visit exists.
    sql(QStringLiteral("update medicos set activo='N' where id=?"), {kRuiz});
    open(administrator());
    ASSERT_EQ(screen->store().visitId(), v);
    auto* list = child<QComboBox>(*screen, "CbMedico");
    EXPECT_EQ(list->currentText(), QStringLiteral("DR. RUIZ"));
    ui->clear();
    list->showPopup();
    // Opening the list warns that the practitioner is no longer active and offers only the active
    // one.
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("El médico de esta visita ya no está en activo.\n\nSi quiere "
                                         "modificar el médico seleccione uno del desplegable,\nde lo "
                                         "contrario, pulse Esc")});
    EXPECT_EQ(list->count(), 1);
    list->hidePopup();
    // Closing the list puts the inactive practitioner back, so the visit still shows it.
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("DR. RUIZ"));
    // A visit being entered offers the active ones only.
    click("BbNuevaVisita");
    // A new visit offers only active practitioners.
    EXPECT_EQ(list->count(), 1);
}

TEST_F(VisitScreenTest, CommandsThatNeedASavedVisitSaySo) {
    open(perez());
    struct Case {
        // Each command is a member function pointer, so one table drives both rounds.
        void (TfVisitas::*command)();
        const char* withoutVisit;
        const char* whileEntering;
    };
    const Case cases[] = {
        {&TfVisitas::EtiquetasVisita,
         "Para poder imprimir las etiquetas debe introducir una visita.\nPara crear una visita clique el "
         "botón "
         "\"Nueva visita\" situado en la esquina inferior izquierda.",
         "Para poder imprimir etiquetas, antes debe guardar la visita."},
        {&TfVisitas::EtiquetasPaciente,
         "Para poder imprimir las etiquetas debe introducir una visita.\nPara crear una visita clique el "
         "botón "
         "\"Nueva visita\" situado en la esquina inferior izquierda.",
         "Para poder imprimir etiquetas, antes debe guardar la visita."},
        {&TfVisitas::EnviarSms, "Debe guardar esta visita antes de poder enviar un SMS",
         "Debe guardar esta visita antes de poder enviar un SMS"},
        {&TfVisitas::VerSms,
         "Para poder ver los SMS enviados, antes debe introducir una visita.\nPara crear una visita clique "
         "el botón \"Nueva visita\" situado en la esquina inferior izquierda.",
         "Debe guardar esta visita antes de poder ver los SMS enviados."},
        {&TfVisitas::SeleccionarFoto, "Para seleccionar una foto debe estar en una visita o creando una.",
         "Para seleccionar una foto debe estar en una visita o creando una."},
    };
    // No visit exists yet, so each command gives its "no visit" message.
    for (const Case& c : cases) {
        ui->clear();
        (screen.get()->*c.command)();
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(c.withoutVisit)});
    }
    // With a visit being entered, each command gives its "save first" message.
    click("BbNuevaVisita");
    for (const Case& c : cases) {
        ui->clear();
        (screen.get()->*c.command)();
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(c.whileEntering)});
    }
}

// "Ver SMS" lists the messages sent from the visit on screen.
TEST_F(VisitScreenTest, TheSmsSentFromTheVisitAreListed) {
    const int other = addVisit(kAna, kNow.addDays(-2));
    const int v = addVisit(kAna, kNow.addDays(-1)); // the last one: the screen opens on it
    // SMS 1 and 3 belong to the visit on screen and SMS 2 to the other one.
    for (const auto& [id, visit, movil] :
         {std::tuple{1, v, "600000001"}, std::tuple{2, other, "600000002"}, std::tuple{3, v, "600000003"}})
        sql(QStringLiteral("insert into smslog (id, tipo, idtipo1, idtipo2, idtipo3, movil, texto) values "
                           "(?, 'VIS', ?, ?, 0, ?, 'Resultados disponibles')"),
            {id, kAna, visit, QString::fromLatin1(movil)});
    open(perez());
    ASSERT_EQ(screen->store().visitId(), v);
    QStringList seen;
    // The runner records the dialog's title and the number in column 1 of each row, then closes
    // the dialog without accepting it.
    screen->setDialogRunner([&seen](QDialog& dialog) {
        seen << dialog.windowTitle();
        auto* grid = child<QTableWidget>(dialog, "DbgSms");
        for (int r = 0; r < grid->rowCount(); ++r)
            seen << grid->item(r, 1)->text();
        return int(QDialog::Rejected);
    });
    click("BbVerSms");
    // Only the visit's own SMS are listed, 3 before 1; the other visit's is left out.
    EXPECT_EQ(seen, QStringList(
                        {QStringLiteral("SMS enviados a la visita nº %1").arg(v), "600000003", "600000001"}));
}

TEST_F(VisitScreenTest, RecentPatientsAreKeptMostRecentFirst) {
    addVisit(kAna, kNow.addDays(-1));
    addPatient(10, QStringLiteral("IVAN"), QStringLiteral("ROS"));
    open(perez());
    click("BbNuevaVisita");
    // Each choice fills the patient of the new visit and moves it to the front of the recent list.
    screen->chooseRecent(10);
    screen->chooseRecent(kAna);
    // The patient chosen last comes first, and its name is the one now shown.
    EXPECT_EQ(screen->recentPatients(), QList<int>({kAna, 10}));
    EXPECT_EQ(text("EdNombre"), QStringLiteral("ANA"));
}

} // namespace
