// The appointment windows and the book's actions on its lines, on a real database: the form's
// patient link and checks, booking a slot or out of schedule, opening a continuation, deleting,
// cutting and pasting with their questions, the search, today's appointments picker and the
// search by birth date.

#include "agendafixture.h"
#include "support/widgets.h"

#include "agenda/appointmenteditor.h"
#include "agenda/daylistmodel.h"
#include "agenda/tfagapunte.h"
#include "agenda/tfagbrowse.h"
#include "agenda/tfagbusqueda.h"
#include "agenda/tfagenda.h"
#include "agenda/tfagendatabs.h"
#include "patients/patientrules.h"
#include "patients/tfbrowsef.h"
#include "platform/runtime/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

// The fixed day that every slot, booking and shown day in these tests comes from. SetUp pins the
// clock at 09:00 on it, so creation stamps and the "today" of the screens are predictable.
const QDate kToday(2026, 12, 14); // a Monday

// The fixture has one agenda owner with a weekday schedule, one insurer and three patients. Each
// patient meets a different rule when linked: 15 is usable and fully filled in, 16 is deactivated,
// and 17 has withdrawn consent.
class AppointmentScreensTest : public pvtest::AgendaTest {
protected:
    // The clock is installed before anything reads the date. The "created" stamp checked later
    // therefore reads the fixed 09:00 rather than the real time.
    void SetUp() override {
        AgendaTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
        FixedSchedule s = store->fixedSchedule(gil);
        // Days 1 to 5 get a morning range of 09:00–11:00 in 30-minute steps and an empty second
        // range (00:00–00:00). A day therefore shows four slots: 09:00, 09:30, 10:00 and 10:30, at
        // indices 0 to 3. Both the fixed day and the following day used by the paste test show
        // these slots.
        for (int d = 1; d <= 5; ++d)
            s.weekday(d) = {true, {hm("09:00"), hm("11:00"), 30}, {hm("00:00"), hm("00:00"), 30}};
        store->saveFixedSchedule(gil, s);
        // Insurer 3 is what patient 15 points to. Linking that patient must select it in the
        // form's insurance combo, and booking from the visit screen must copy it into the row.
        sql(QStringLiteral("insert into seguros (id, nombre, agdias) values (3, 'MUTUA', 30)"));
        // Patient 15 supplies every value the form copies on linking: mobile, phone, e-mail and
        // insurer. Its birth date is what the birth-date search looks for.
        sql(QStringLiteral(
            "insert into pacientes (historia, nombre, app1, movil, telefono, seguro, desactivado, "
            "lopdno, email, fnaci) values (15, 'ANA', 'GIL', '600111222', '911', 3, 'N', 'N', "
            "'ana@example.org', '1980-05-02')"));
        // desactivado 'S' is what makes the form refuse to link patient 16.
        sql(QStringLiteral(
            "insert into pacientes (historia, nombre, app1, desactivado, lopdno) values (16, 'LUIS', "
            "'PI', 'S', 'N')"));
        // lopdno 'S' marks patient 17 as having withdrawn consent. The form refuses this patient,
        // and the book masks them for users other than the administrator.
        sql(QStringLiteral(
            "insert into pacientes (historia, nombre, app1, desactivado, lopdno) values (17, 'EVA', "
            "'RUIZ', 'N', 'S')"));
        // Tests book through this store directly, behind the screens' backs, as another
        // workstation would. Tabs that have already read their day must therefore refresh to see
        // these bookings.
        appointments = std::make_unique<AppointmentStore>(*dm);
        // Templates and the ini file point into the temporary folder. Anything the tabs write goes
        // there and is removed with the fixture.
        context.templatesFolder = folder.path() + u'/';
        context.iniPath = folder.path() + QStringLiteral("/pulvana.ini");
    }
    // TearDown reverses SetUp. The store is released before the base fixture closes the database
    // it uses, and the clock is unset so later tests do not inherit the fixed time.
    void TearDown() override {
        appointments.reset();
        setClock(nullptr);
        AgendaTest::TearDown();
    }
    // Builds an unsaved 30-minute row on the fixed day from "HH:MM": left(2) is the hour and
    // mid(3, 2) the minutes. For example, "09:30" gives horaini "09" and minini "30". The text
    // must use two digits for each part.
    AppointmentRow slot(const char* hora) {
        AppointmentRow r;
        r.idagenda = gil;
        r.fecha = kToday;
        r.horaini = QString::fromLatin1(hora).left(2);
        r.minini = QString::fromLatin1(hora).mid(3, 2);
        r.tiempo = 30;
        return r;
    }
    // Books directly through the store with surname GIL, so the day line reads "GIL, <name>".
    // historia 0 leaves the row unlinked, and the new id is returned.
    int bookAt(const char* hora, const QString& name, int historia = 0, int tiempo = 30) {
        AppointmentRow r = slot(hora);
        r.nombre = name;
        r.app1 = QStringLiteral("GIL");
        r.historia = historia;
        r.tiempo = tiempo;
        return appointments->insert(r, true, false);
    }
    // The fixed size lets the grid lay out its rows. Every caller then uses the tab only after
    // start(). A null buffer gives the tab no cut-and-paste buffer shared with other tabs.
    std::unique_ptr<TfAgenda> openTab(CopyPaste* buffer = nullptr) {
        auto tab = std::make_unique<TfAgenda>(*dm, context, buffer);
        tab->resize(1000, 700);
        tab->start();
        return tab;
    }
    // Returns the index of the day line whose time matches, or -1 if there is none. Looking lines
    // up by time keeps tests right when extra lines, such as out-of-schedule ones, change the
    // positions.
    int lineAt(TfAgenda& tab, const QString& hora) {
        const auto& lines = tab.book().day().lines;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<std::size_t>(i)].hora == hora)
                return i;
        return -1;
    }

    std::shared_ptr<FixedClock> clock;
    std::unique_ptr<AppointmentStore> appointments;
    QTemporaryDir folder;
    BookContext context;
    // Holds the agenda owner's id from addOwner; it is 0 until SetUp runs.
    int gil = 0;
};

// Setting the number and then calling historiaLeft() acts as leaving the field. A refused number
// returns false and shows why. An accepted one fills the form from the patient file.
TEST_F(AppointmentScreensTest, TheFormLinksOnlyPatientsThatMayBeUsed) {
    AppointmentEditor editor(*appointments, slot("09:00"), false, {30, 60});
    Tfagapunte form(*dm, editor, false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nueva cita"));
    auto* historia = child<QLineEdit>(form, "EdHistoria");
    // The three refusals, in order: a number with no patient file, the deactivated patient 16, and
    // patient 17, who withdrew consent.
    const std::pair<int, const char*> refused[] = {
        {99, "Esta historia no existe."},
        {16, "Este paciente está desactivado y no se puede utilizar."},
        {17, "Este paciente ha cancelado su autorización LOPD y no se puede utilizar."}};
    for (const auto& [number, message] : refused) {
        historia->setText(QString::number(number));
        EXPECT_FALSE(form.historiaLeft());
        EXPECT_EQ(ui->shown().back().text, QString::fromUtf8(message));
    }
    // The mobile is typed before the number is linked. This checks that linking by typing keeps
    // it, while the phone, e-mail and insurer are still filled from the file.
    child<QLineEdit>(form, "EdMovil")->setText(QStringLiteral("699000000"));
    historia->setText(QStringLiteral("15"));
    EXPECT_TRUE(form.historiaLeft());
    EXPECT_EQ(child<QLineEdit>(form, "EdNombre")->text(), QStringLiteral("ANA"));
    EXPECT_EQ(child<QLineEdit>(form, "EdMovil")->text(), QStringLiteral("699000000"))
        << "a typed mobile stays";
    EXPECT_EQ(child<QLineEdit>(form, "EdTelefono")->text(), QStringLiteral("911"));
    EXPECT_EQ(child<QLineEdit>(form, "EdEmail")->text(), QStringLiteral("ana@example.org"));
    EXPECT_EQ(child<QComboBox>(form, "CbSeguro")->currentText(), QStringLiteral("MUTUA"));

    // Chosen from a search, the file's telephones replace what was there.
    EXPECT_EQ(editor.choosePatient(15), AppointmentEditor::Link::Linked);
    // The file's mobile "600111222" has replaced the "699000000" typed earlier.
    EXPECT_EQ(editor.row().movil, QStringLiteral("600111222"));
}

// A patient file holding an e-mail that is not an address (kept from before the file checked it)
// never stops a booking: the appointment goes without it, with a note; an appointment that already
// holds such an address is saved with its other changes; only an address typed is refused.
TEST_F(AppointmentScreensTest, AFileEmailThatIsNotAnAddressNeverBlocksABooking) {
    // Gives patient 15 an e-mail with nothing after the @, so linking meets an address that does
    // not pass the check.
    sql(QStringLiteral("update pacientes set email='jose.nunez@' where historia=15"));
    const QString note = QStringLiteral(
        "El correo electrónico de la ficha del paciente (jose.nunez@) no es válido y no se ha puesto en la "
        "cita. Puede corregirlo en la ficha del paciente.");
    // Carries the id of the first booking into the two later blocks, which reopen that same row.
    int booked = 0;
    {
        AppointmentEditor editor(*appointments, slot("09:00"), false, {30, 60});
        Tfagapunte form(*dm, editor, false);
        // The note label stays hidden until a file with an address that fails the check is linked.
        auto* shownNote = child<QLabel>(form, "LbNotaEmail");
        EXPECT_FALSE(shownNote->isVisibleTo(&form));
        child<QLineEdit>(form, "EdHistoria")->setText(QStringLiteral("15"));
        ASSERT_TRUE(form.historiaLeft());
        // The failing address is left out of the form's e-mail field, so saving does not trip the
        // address check.
        EXPECT_EQ(child<QLineEdit>(form, "EdEmail")->text(), QString());
        EXPECT_TRUE(shownNote->isVisibleTo(&form));
        EXPECT_EQ(shownNote->text(), note);
        // On failure the joined texts of every message shown are printed, separated by '|'.
        // Modificado() then gives the id of the row just saved.
        ASSERT_TRUE(form.Guardar()) << ui->texts().join(u'|').toStdString();
        booked = form.Modificado();
        EXPECT_EQ(appointments->read(booked)->email, QString());
        EXPECT_EQ(appointments->read(booked)->nombre, QStringLiteral("ANA"));
    }
    {
        // The same patient is booked again at 10:00 through the visit-screen path. There the note
        // is appended after a blank line to the booking confirmation, instead of shown on a label.
        auto tab = openTab();
        VisitPatient visit{gil, 15, QStringLiteral("DR. GIL"), QStringLiteral("GIL, ANA")};
        tab->setVisitPatient(&visit);
        tab->setCurrentLine(lineAt(*tab, QStringLiteral("10:00")));
        // Clears the messages from the first block, so that only the texts of this booking are
        // compared.
        ui->clear();
        tab->ReservarCitaDesdeVisitas();
        EXPECT_EQ(ui->texts(), QStringList({QStringLiteral("La cita se ha reservado.\n\n") + note}));
        // The visit patient's number is reset to 0 once booked, which is how the caller learns the
        // booking happened.
        EXPECT_EQ(visit.historia, 0) << "booked";
        EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=15 and horaini='10' and "
                                       "(email is null or email='')")),
                  1);
    }
    // An appointment that holds such an address from before: its other changes are saved.
    sql(QStringLiteral("update apuntes set email='jose.nunez@' where id=?"), {booked});
    // The editor opens on the stored row, which now holds the failing address. Only the reason
    // field changes, so the save goes through and the old address is kept as it was.
    AppointmentEditor editor(*appointments, *appointments->read(booked), false, {30, 60});
    Tfagapunte form(*dm, editor, false);
    child<QLineEdit>(form, "EdMotivo")->setText(QStringLiteral("Revisión"));
    ui->clear();
    ASSERT_TRUE(form.Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(appointments->read(booked)->motivoc, QStringLiteral("Revisión"));
    EXPECT_EQ(appointments->read(booked)->email, QStringLiteral("jose.nunez@"));
    // An address typed that is not one is refused, saying why.
    AppointmentEditor typed(*appointments, *appointments->read(booked), false, {30, 60});
    // A fresh editor on the same row: this time an address is typed, so the check applies and the
    // save is refused.
    Tfagapunte again(*dm, typed, false);
    child<QLineEdit>(again, "EdEmail")->setText(QStringLiteral("jose.nunez@correo"));
    EXPECT_FALSE(again.Guardar());
    EXPECT_EQ(
        ui->shown().back().text,
        QStringLiteral("El correo electrónico no es válido: el dominio después de la @ no es válido (por "
                       "ejemplo, correo.es)."));
    // The refusal wrote nothing: the stored address is still the old one.
    EXPECT_EQ(appointments->read(booked)->email, QStringLiteral("jose.nunez@"));
}

// "Ver" beside the mobile and the e-mail show what was sent for the appointment once it is saved.
TEST_F(AppointmentScreensTest, TheFormShowsTheSmsAndEmailsSentForItsAppointment) {
    {
        // An editor built from a bare slot has no saved row. Both "Ver" buttons therefore answer
        // with a message instead of opening a list.
        AppointmentEditor unsaved(*appointments, slot("09:00"), false, {30, 60});
        Tfagapunte form(*dm, unsaved, false);
        child<QPushButton>(form, "BbVerSms")->click();
        child<QPushButton>(form, "BbVerCorreos")->click();
        EXPECT_EQ(ui->texts(), QStringList({"Debe guardar la cita antes de poder ver los sms enviados",
                                            "Debe guardar la cita antes de poder ver los correos "
                                            "electrónicos enviados"}));
    }
    // Of the two SMS rows, only the first has idtipo3 equal to this appointment's id. The second
    // belongs to id + 1 and must not appear, so the list is shown to filter by that column.
    const int id = bookAt("09:30", QStringLiteral("ANA"));
    sql(QStringLiteral("insert into smslog (id, tipo, idtipo1, idtipo2, idtipo3, movil, texto) values "
                       "(1, 'AG1', 0, 0, ?, '600000001', 'Su cita')"),
        {id});
    sql(QStringLiteral("insert into smslog (id, tipo, idtipo1, idtipo2, idtipo3, movil, texto) values "
                       "(2, 'AG1', 0, 0, ?, '600000002', 'La de otro')"),
        {id + 1});
    sql(QStringLiteral("insert into emaillog (id, idapunte, emailto) values (1, ?, 'ana@example.org')"),
        {id});
    AppointmentEditor saved(*appointments, *appointments->read(id), false, {30, 60});
    Tfagapunte form(*dm, saved, false);
    QStringList seen;
    // Each list is looked at once it shows; the form is the timer's context, so a list that never
    // opened leaves nothing behind to run after the test.
    const auto look = [&seen, &form](const char* list) {
        QTimer::singleShot(0, &form, [&seen, list] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            seen << window->windowTitle();
            for (int r = 0; r < child<QTableWidget>(*window, list)->rowCount(); ++r)
                seen << child<QTableWidget>(*window, list)->item(r, 1)->text();
            window->close();
        });
    };
    look("DbgSms");
    child<QPushButton>(form, "BbVerSms")->click();
    look("DbgEmails");
    child<QPushButton>(form, "BbVerCorreos")->click();
    // Expected order: the SMS title, then the one matching mobile, then the e-mail title with the
    // id, then the one logged address. The SMS title ends with a space as built by the form.
    EXPECT_EQ(seen, QStringList({"SMS enviados a la cita de ANA GIL ", "600000001",
                                 QStringLiteral("Correos electrónicos enviados a la cita nº %1").arg(id),
                                 "ana@example.org"}));
}

// Two saves are refused in turn: first the empty name, then an e-mail without @. The third save
// succeeds once the e-mail and the patient link are cleared.
TEST_F(AppointmentScreensTest, TheFormSavesOnlyWhatCanBeSaved) {
    AppointmentEditor editor(*appointments, slot("09:00"), false, {30, 60});
    Tfagapunte form(*dm, editor, false);
    EXPECT_FALSE(form.Guardar());
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("No se puede guardar una cita sin nombre de paciente.\n\n"
                             "Introduzca el nombre o clique el botón \"Salir\"."));
    // keyClicks types the name as a user would, lower case. The saved row holds "ANA", so the form
    // turns typed text to upper case.
    QTest::keyClicks(child<QLineEdit>(form, "EdNombre"), QStringLiteral("ana"));
    child<QLineEdit>(form, "EdEmail")->setText(QStringLiteral("ana.example.org"));
    EXPECT_FALSE(form.Guardar());
    EXPECT_EQ(
        ui->shown().back().text,
        QStringLiteral("El correo electrónico no es válido: le falta la @ (por ejemplo, nombre@correo.es)."));
    child<QLineEdit>(form, "EdEmail")->clear();
    child<QLineEdit>(form, "EdHistoria")->clear();
    // linkPatient(0) drops any patient link, so the save goes through as an unlinked appointment.
    editor.linkPatient(0);
    // The duration options given to the editor are {30, 60}, so index 1 picks 60 minutes.
    child<QComboBox>(form, "CbTiempo")->setCurrentIndex(1);
    ASSERT_TRUE(form.Guardar());
    const AppointmentRow saved = *appointments->read(form.Modificado());
    EXPECT_EQ(saved.nombre, QStringLiteral("ANA")) << "upper case as typed";
    EXPECT_EQ(saved.tiempo, 60);
    // The appointment keeps its slot's start time; only the duration changed.
    EXPECT_EQ(saved.hora(), QStringLiteral("09:00"));
}

// A visit ten days before the fixed day, with the same practitioner, makes a new booking for
// patient 15 count as a second visit too soon. Saving must then ask first.
TEST_F(AppointmentScreensTest, ASecondVisitTooSoonIsAskedAbout) {
    sql(QStringLiteral("insert into visitas (id, historia, fecha, medico) values (1, 15, ?, ?)"),
        {QDateTime(kToday.addDays(-10), QTime(10, 0)), gil});
    AppointmentEditor editor(*appointments, slot("09:30"), false, {30});
    Tfagapunte form(*dm, editor, false);
    child<QLineEdit>(form, "EdHistoria")->setText(QStringLiteral("15"));
    ASSERT_TRUE(form.historiaLeft());
    // Answering No aborts the save: false is returned and nothing is written.
    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(form.Guardar());
    EXPECT_TRUE(
        ui->shown().back().text.startsWith(QStringLiteral("Fecha de la última visita de este paciente : "
                                                          "04/12/2026")));
    EXPECT_TRUE(ui->shown().back().text.endsWith(QStringLiteral("¿ Desea guardar esta cita ?")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 0);
    // The same form saved again, now with a Yes answer, writes the row.
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(form.Guardar());
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=15")), 1);
}

// The patient of an appointment was deleted since: the appointment still shows its copied name
// and can be changed.
TEST_F(AppointmentScreensTest, AnAppointmentWhosePatientWasDeletedStillOpensAndSaves) {
    // Patient 999 has no file. The line still shows the name copied into the appointment row when
    // it was booked.
    const int id = bookAt("10:30", QStringLiteral("ROSA"), 999);
    auto tab = openTab();
    EXPECT_EQ(tab->book().day().lines[static_cast<std::size_t>(lineAt(*tab, QStringLiteral("10:30")))].texto,
              QStringLiteral("GIL, ROSA"));
    AppointmentEditor editor(*appointments, *appointments->read(id), false, {30});
    Tfagapunte form(*dm, editor, false);
    child<QLineEdit>(form, "EdMotivo")->setText(QStringLiteral("Control"));
    ASSERT_TRUE(form.Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(appointments->read(id)->motivoc, QStringLiteral("Control"));
    // Saving does not clear or re-check the link to the missing patient.
    EXPECT_EQ(appointments->read(id)->historia, 999) << "the link is left as it was";
}

// A patient who asked for the cancellation of their data: other users than the administrator see
// "Cancelación LOPD" in the book, cannot open the appointment, and do not find it by the patient's
// names.
TEST_F(AppointmentScreensTest, ACancelledPatientIsMaskedForOtherUsers) {
    // Bookings made through the store are visible to the later users; patient 17 is the one with
    // withdrawn consent.
    const int id = bookAt("10:00", QStringLiteral("EVA"), 17); // patient 17 withdrew consent
    const int ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
    giveAccess(gil, ana);
    // The non-administrator is made current both in the run state, which the store reads, and in
    // the book context, which the tab reads.
    runState().CurrentUserId = ana;
    context.user = ana;
    auto tab = openTab();
    const int line = lineAt(*tab, QStringLiteral("10:00"));
    // kCancelledName replaces the patient's name on the line, and the telephone is blanked too.
    EXPECT_EQ(tab->book().day().lines[static_cast<std::size_t>(line)].texto, kCancelledName);
    EXPECT_TRUE(tab->book().day().lines[static_cast<std::size_t>(line)].telefono.isEmpty());
    // The runner fails the test if the form is ever opened for this line.
    tab->setFormRunner([](AppointmentEditor&) {
        ADD_FAILURE() << "the form opened";
        return 0;
    });
    tab->setCurrentLine(line);
    tab->abrirLinea();
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("Este paciente ha solicitado la cancelación de sus datos.\n"
                             "Sólo el administrador puede acceder a ellos."));
    // The patient's first name and surname each come up empty in a search made by this user.
    for (const char* name : {"EVA", "GIL"})
        EXPECT_TRUE(
            appointments->search({gil}, 0, QStringList{QString::fromLatin1(name)}, true, kToday).empty())
            << name;

    // -1 as current user is treated as the administrator here: the same search now finds the
    // appointment with its real name.
    runState().CurrentUserId = -1;
    EXPECT_EQ(
        appointments->search({gil}, 0, QStringList{QStringLiteral("EVA")}, true, kToday).front().paciente,
        QStringLiteral("GIL, EVA"))
        << "the administrator sees it";
    // Read as the administrator, the row is not flagged as hidden.
    EXPECT_FALSE(appointments->read(id)->patientHidden);
}

// The receptionist cancels the appointment of such a patient as it shows: by its masked name.
TEST_F(AppointmentScreensTest, AReceptionistCancelsTheAppointmentOfACancelledPatient) {
    const int id = bookAt("10:00", QStringLiteral("EVA"), 17); // patient 17 withdrew consent
    // A second booking that must survive, to show that deleting takes only the selected line.
    const int kept = bookAt("09:00", QStringLiteral("ANA"), 15);
    const int ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
    giveAccess(gil, ana);
    runState().CurrentUserId = ana;
    context.user = ana;
    auto tab = openTab();
    tab->setCurrentLine(lineAt(*tab, QStringLiteral("10:00")));
    ui->thenAnswer(Answer::Yes);
    tab->EliminarCita();
    EXPECT_TRUE(ui->scriptFinished());
    // Exactly one message is shown: the confirmation. It names the patient by the masked text, not
    // by the real name.
    ASSERT_EQ(ui->shown().size(), 1u) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->shown().front().text,
              QStringLiteral("¿ Seguro que quiere eliminar la cita de\n\nCancelación LOPD\n\na las 10:00 ?"));
    EXPECT_FALSE(appointments->read(id)) << "deleted";
    EXPECT_TRUE(appointments->read(kept));
    // After deletion the 10:00 line reads as free.
    EXPECT_EQ(tab->book().day().lines[static_cast<std::size_t>(lineAt(*tab, QStringLiteral("10:00")))].texto,
              QString());
}

TEST_F(AppointmentScreensTest, ExistingAppointmentsShowWhoMadeThem) {
    const int id = bookAt("10:00", QStringLiteral("ANA"));
    AppointmentEditor editor(*appointments, *appointments->read(id), false, {30});
    Tfagapunte form(*dm, editor, false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Modificando cita"));
    // The stamp is the fixed clock's time and the default user, "Administrador". Nothing has
    // changed the row since it was booked.
    EXPECT_EQ(editor.created(), QStringLiteral("14/12/2026 09:00 Administrador"));
    EXPECT_EQ(editor.modified(), QStringLiteral("Sin modificación"));
    // The start time of an existing appointment cannot be edited in the form.
    EXPECT_FALSE(child<QWidget>(form, "EdHora")->isEnabled()) << "the time is the slot's";
}

TEST_F(AppointmentScreensTest, TheBookBooksASlotAndOpensAnAppointmentFromItsContinuation) {
    auto tab = openTab();
    int formsOpened = 0;
    // The runner stands in for the modal form. It names the patient and, for a new row only, sets
    // 60 minutes, so the booking at 09:30 also covers the 10:00 slot. It returns what save()
    // returns.
    tab->setFormRunner([&](AppointmentEditor& editor) {
        ++formsOpened;
        editor.row().nombre = QStringLiteral("ANA");
        if (editor.isNew())
            editor.row().tiempo = 60;
        return editor.save(false);
    });
    tab->setCurrentLine(lineAt(*tab, QStringLiteral("09:30")));
    tab->abrirLinea();
    ASSERT_EQ(count(QStringLiteral(
                  "select count(*) from apuntes where horaini='09' and minini='30' and tiempo=60")),
              1);
    // Index 2 is the 10:00 slot. It shows the continuation mark, not a name, because the 09:30
    // appointment runs over it.
    EXPECT_EQ(tab->grid().model()->index(2, DayListModel::Paciente).data().toString(),
              QStringLiteral("* * * * *"));
    // The month view counts one appointment on day 14.
    EXPECT_EQ(tab->book().month().dia(14).NumVisitas, 1);

    int openedId = 0;
    tab->setFormRunner([&](AppointmentEditor& editor) {
        openedId = editor.row().id;
        return 0;
    });
    // Opening the continuation line opens the appointment it belongs to. The id checked is that of
    // the only row in the table.
    tab->setCurrentLine(2); // the continuation
    tab->abrirLinea();
    EXPECT_EQ(openedId, committed(QStringLiteral("select id from apuntes")).toInt());

    bookAt("09:00", QStringLiteral("EVA"));
    // historia -1 marks this row as one the book refuses to edit. refresh() is needed because the
    // change was made behind the tab's back.
    sql(QStringLiteral("update apuntes set historia=-1, nombre='BAJA' where nombre='EVA'"));
    tab->refresh();
    tab->setCurrentLine(0);
    tab->abrirLinea();
    EXPECT_TRUE(ui->shown().back().text.startsWith(QStringLiteral("Esta cita no es editable.")));
}

TEST_F(AppointmentScreensTest, ASlotTakenMeanwhileIsNotOpened) {
    auto tab = openTab();
    // The tab read its day before this booking, so its 10:00 line still looks free.
    bookAt("10:00", QStringLiteral("LUIS")); // another workstation, after the list was read
    bool opened = false;
    tab->setFormRunner([&](AppointmentEditor&) {
        opened = true;
        return 0;
    });
    tab->setCurrentLine(lineAt(*tab, QStringLiteral("10:00")));
    // Opening re-checks the slot in the database, refuses, and refreshes the line instead of
    // opening the form.
    tab->abrirLinea();
    EXPECT_FALSE(opened);
    EXPECT_EQ(
        ui->shown().back().text,
        QStringLiteral("Este hueco ya ha sido ocupado por otro usuario o desde otra pestaña de la agenda."));
    // The refreshed line now shows the booking made meanwhile.
    EXPECT_EQ(tab->grid().model()->index(tab->currentLine(), DayListModel::Paciente).data().toString(),
              QStringLiteral("GIL, LUIS"));
}

TEST_F(AppointmentScreensTest, OutOfScheduleAppointmentsGoBetweenTheSlots) {
    auto tab = openTab();
    // The runner checks that the editor was flagged out of schedule. It then moves the appointment
    // to 12:15, after the schedule's 11:00 end.
    tab->setFormRunner([&](AppointmentEditor& editor) {
        EXPECT_TRUE(editor.outOfSchedule());
        EXPECT_EQ(editor.caption(), QStringLiteral("Nueva cita fuera de horario"));
        editor.row().horaini = QStringLiteral("12");
        editor.row().minini = QStringLiteral("15");
        editor.row().nombre = QStringLiteral("URGENTE");
        return editor.save(false);
    });
    tab->IntroducirFueraDeHorario();
    const auto& lines = tab->book().day().lines;
    ASSERT_FALSE(lines.empty());
    // An out-of-schedule line goes among the slots by its time. At 12:15 it comes after every
    // scheduled slot, so it is last, with duration 1 and a mark.
    EXPECT_EQ(lines.back().hora, QStringLiteral("12:15"));
    EXPECT_EQ(lines.back().tiempo, 1);
    EXPECT_TRUE(lines.back().marked());
}

TEST_F(AppointmentScreensTest, DeletingAsksAndTakesTheEmailLog) {
    const int id = bookAt("09:00", QStringLiteral("ANA"));
    // gen_id takes the next value of the idemaillog generator, so this log row is linked to the
    // appointment by idapunte.
    sql(QStringLiteral("insert into emaillog (id, idapunte) values (gen_id(idemaillog,1), ?)"), {id});
    auto tab = openTab();
    tab->setCurrentLine(0);
    // Answering No leaves the appointment and its log in place.
    ui->thenAnswer(Answer::No);
    tab->EliminarCita();
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("¿ Seguro que quiere eliminar la cita de\n\nGIL, ANA\n\na las 09:00 ?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 1);
    ui->thenAnswer(Answer::Yes);
    tab->EliminarCita();
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 0);
    // Deleting the appointment also deletes its e-mail log rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from emaillog")), 0);
    EXPECT_TRUE(tab->book().day().lines[0].texto.isEmpty());
}

TEST_F(AppointmentScreensTest, CutAndPasteAskAboutDurationsAndMoveAcrossTabs) {
    // A 45-minute appointment, longer than the 30-minute slot it is pasted onto, so pasting must
    // ask about the duration.
    bookAt("09:00", QStringLiteral("ANA"), 0, 45);
    // Tabs made by the window share the window's cut buffer. A cut in one tab is therefore seen by
    // the other.
    TfAgendaTabs window(*dm, context);
    TfAgenda* from = window.AddTab();
    from->start();
    TfAgenda* to = window.AddTab();
    to->start();
    from->setCurrentLine(0);
    from->Cortar();
    EXPECT_EQ(window.buffer().Tiempo, 45);
    EXPECT_TRUE(child<QLabel>(*to, "LbPegar")->isVisibleTo(to)) << "every tab shows the cut appointment";
    EXPECT_TRUE(window.buffer().Hint.contains(QStringLiteral("Duración : 45 min.")));

    // The target is the next day's 09:30 slot.
    to->showDay(QDate(2026, 12, 15));
    to->setCurrentLine(lineAt(*to, QStringLiteral("09:30")));
    // Choice 0 cancels. The question offered 60 minutes for the 45-minute appointment, and the row
    // stays on the fixed day.
    ui->thenChoose(0); // "Nada, cancelar la operación"
    to->Pegar();
    EXPECT_TRUE(ui->shown().back().text.contains(
        QStringLiteral("Pegamos y ampliamos la duración de la cita a 60 minutos")));
    EXPECT_EQ(committed(QStringLiteral("select fecha from apuntes")).toDateTime().date(), kToday)
        << "cancelled";

    // Choice 2 pastes with the longer duration, as the 60 minutes read back shows.
    ui->thenChoose(2);
    to->Pegar();
    const AppointmentRow moved =
        *appointments->read(committed(QStringLiteral("select id from apuntes")).toInt());
    EXPECT_EQ(moved.fecha, QDate(2026, 12, 15));
    EXPECT_EQ(moved.hora(), QStringLiteral("09:30"));
    EXPECT_EQ(moved.tiempo, 60);
    // After a paste the shared buffer is emptied: its Id goes to 0, and the source tab hides its
    // paste label and shows the old slot free.
    EXPECT_EQ(window.buffer().Id, 0);
    EXPECT_FALSE(child<QLabel>(*from, "LbPegar")->isVisibleTo(from));
    EXPECT_TRUE(from->book().day().lines[0].texto.isEmpty()) << "the other tab shows the slot free";
    EXPECT_TRUE(ui->scriptFinished());

    // Onto a booked line: refused.
    bookAt("10:30", QStringLiteral("EVA"));
    // The 10:30 booking was made behind the tab, so refresh() shows it. The moved appointment is
    // then cut from the next day and pasted onto that booked line.
    to->refresh();
    to->setCurrentLine(lineAt(*to, QStringLiteral("09:30")));
    to->Cortar();
    to->showDay(kToday);
    to->setCurrentLine(lineAt(*to, QStringLiteral("10:30")));
    to->Pegar();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Solo se puede pegar en una cita libre."));
}

TEST_F(AppointmentScreensTest, ThePatientFromTheVisitScreenIsBookedOnAFreeSlotOnce) {
    bookAt("09:00", QStringLiteral("EVA"));
    // The visit patient carries the practitioner's agenda, the patient's number, and the two names
    // shown.
    TfAgendaTabs window(*dm, context, nullptr,
                        VisitPatient{gil, 15, QStringLiteral("DR. GIL"), QStringLiteral("GIL, ANA")});
    TfAgenda* first = window.AddTab();
    first->start();
    TfAgenda* second = window.AddTab();
    second->start();
    EXPECT_EQ(first->book().agenda(), gil) << "the practitioner's agenda";
    EXPECT_EQ(first->book().shownDay(), kToday);
    // The first tab opens on the practitioner's agenda for the fixed day. Its cursor moves from
    // the booked 09:00 to the first free slot.
    EXPECT_EQ(first->currentLine(), lineAt(*first, QStringLiteral("09:30"))) << "moved off the booked slot";
    for (TfAgenda* tab : {first, second})
        EXPECT_TRUE(tab->visitMark().isVisibleTo(tab));

    // Refused where there is no free slot: nothing written, the patient still waiting.
    first->setCurrentLine(lineAt(*first, QStringLiteral("09:00")));
    // A booked line cannot take the patient.
    first->ReservarCitaDesdeVisitas();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Sólo se puede reservar en una cita libre."));
    // With no line selected there is nothing to book onto.
    first->setCurrentLine(-1);
    first->ReservarCitaDesdeVisitas();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("No hay ninguna cita libre para pegar."));
    // Both refusals wrote nothing: only the earlier booking exists, and the patient is still
    // waiting.
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 1);
    EXPECT_EQ(window.visitPatient().historia, 15);

    first->setCurrentLine(lineAt(*first, QStringLiteral("10:30")));
    first->ReservarCitaDesdeVisitas();
    // The booking copies the patient file into the row: names, phones, e-mail and insurer. It
    // takes the slot's 30 minutes.
    const AppointmentRow booked =
        *appointments->read(committed(QStringLiteral("select id from apuntes where historia=15")).toInt());
    EXPECT_EQ(booked.hora(), QStringLiteral("10:30"));
    EXPECT_EQ(booked.fecha, kToday);
    EXPECT_EQ(booked.tiempo, 30);
    EXPECT_EQ(booked.primera, QStringLiteral("."));
    EXPECT_EQ(QStringList({booked.nombre, booked.app1, booked.movil, booked.telefono, booked.email}),
              QStringList({QStringLiteral("ANA"), QStringLiteral("GIL"), QStringLiteral("600111222"),
                           QStringLiteral("911"), QStringLiteral("ana@example.org")}));
    EXPECT_EQ(booked.seguro, 3);
    EXPECT_EQ(first->currentLine(), lineAt(*first, QStringLiteral("10:30"))) << "the cursor on it";
    // The window forgets the patient once booked, so both tabs drop their mark and a further
    // attempt does nothing.
    EXPECT_EQ(window.visitPatient().historia, 0) << "booked once, then forgotten";
    for (TfAgenda* tab : {first, second})
        EXPECT_FALSE(tab->visitMark().isVisibleTo(tab));
    // The second tab shows the new booking without being refreshed here.
    EXPECT_EQ(second->grid()
                  .model()
                  ->index(lineAt(*second, QStringLiteral("10:30")), DayListModel::Paciente)
                  .data()
                  .toString(),
              QStringLiteral("GIL, ANA"))
        << "the other tab shows it";
    first->setCurrentLine(lineAt(*first, QStringLiteral("10:00")));
    first->ReservarCitaDesdeVisitas();
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 2) << "not a second time";
}

TEST_F(AppointmentScreensTest, AVisitScreenPatientForAnAgendaTheUserCannotSeeIsNotOffered) {
    // gil + 100 is an agenda id that no owner was given. The tab cannot show it and says so with
    // an informational message.
    TfAgendaTabs window(*dm, context, nullptr,
                        VisitPatient{gil + 100, 15, QStringLiteral("DR. NADIE"), QStringLiteral("GIL, ANA")});
    TfAgenda* tab = window.AddTab();
    tab->start();
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("No tiene acceso a la agenda de DR. NADIE o este médico no tiene agenda."));
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Info"));
    // The book is left on no agenda (0).
    EXPECT_EQ(tab->book().agenda(), 0);
}

TEST_F(AppointmentScreensTest, TheSearchFindsEveryWordAndShowsTheAppointment) {
    bookAt("10:00", QStringLiteral("ANA"));
    AppointmentRow later = slot("09:30");
    // A second appointment in a later month. It shares the surname GIL with the first but not the
    // first name.
    later.fecha = QDate(2027, 1, 12);
    later.nombre = QStringLiteral("LUIS");
    later.app1 = QStringLiteral("GIL");
    appointments->insert(later, true, false);
    TfAgendaTabs window(*dm, context);
    window.AddTab()->start();
    window.Buscar();
    TfAgbusqueda* search = window.searchWindow();
    ASSERT_NE(search, nullptr);
    // An empty search text is refused before any query runs.
    search->Buscar();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Debe introducir un texto de búsqueda."));
    // Every word must match. "gil" alone would also find ANA's appointment, but "luis" leaves one
    // hit.
    QTest::keyClicks(child<QLineEdit>(*search, "EdTexto"), QStringLiteral("gil luis"));
    search->Buscar();
    ASSERT_EQ(search->hits().size(), 1u);
    // Choosing the hit moves tab 0 to that appointment's day and puts the cursor on its line.
    search->choose(0);
    TfAgenda* tab = window.tab(0);
    EXPECT_EQ(tab->book().shownDay(), QDate(2027, 1, 12));
    EXPECT_EQ(tab->grid().model()->index(tab->currentLine(), DayListModel::Paciente).data().toString(),
              QStringLiteral("GIL, LUIS"));
}

TEST_F(AppointmentScreensTest, TheVisitTakesTimeAndPatientFromTodaysAppointment) {
    bookAt("10:00", QStringLiteral("ANA"), 15);
    bookAt("09:00", QStringLiteral("EVA"));
    // The picker lists the fixed day's appointments on gil's agenda.
    TfagBrowse picker(*dm, -1, gil, kToday);
    ASSERT_EQ(picker.grid().rowCount(), 2);
    // The rows are in time order, even though 10:00 was booked first.
    EXPECT_EQ(picker.grid().item(0, 0)->text(), QStringLiteral("09:00")) << "by time";
    // Row 1 is the 10:00 appointment linked to patient 15, and both come back through chosen().
    picker.grid().selectRow(1);
    picker.Seleccionar();
    ASSERT_TRUE(picker.swSeleccionado());
    EXPECT_EQ(picker.chosen()->hora(), QStringLiteral("10:00"));
    EXPECT_EQ(picker.chosen()->historia, 15);
}

TEST_F(AppointmentScreensTest, PatientsAreFoundByBirthDate) {
    DateBrowseParams p;
    p.table = QStringLiteral("pacientes");
    p.columns = {QStringLiteral("historia"), QStringLiteral("fnaci"), QStringLiteral("appnom")};
    p.titles = {QStringLiteral("Historia"), QStringLiteral("Fec.Nac."), QStringLiteral("Nombre")};
    // The data columns are listed in order: the patient number, the birth date and the name.
    p.orderColumn = 3;
    TFBrowsef browse(*dm, p);
    // Only patient 15 has this birth date; the other two have none.
    browse.search(QDate(1980, 5, 2));
    ASSERT_EQ(browse.grid().rowCount(), 1);
    browse.choose();
    EXPECT_EQ(browse.chosenKey().toInt(), 15);
    // A table name with a second statement appended must be rejected: dateBrowseSql throws
    // fb::Error instead of building the query.
    p.table = QStringLiteral("pacientes; delete from apuntes");
    EXPECT_THROW(dateBrowseSql(p), fb::Error) << "names are identifiers only";
}

} // namespace
