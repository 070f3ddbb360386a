// The agenda set-up windows on a real database: the list of agendas, the holiday calendar and the
// agenda configuration with its tabs, rights and messages.

#include "agendafixture.h"
#include "support/widgets.h"

#include "agenda/agendaexceptiontab.h"
#include "agenda/agendafixedtab.h"
#include "agenda/agendaperiodedit.h"
#include "agenda/tfagendasnomed.h"
#include "agenda/tfagmantagendas.h"
#include "agenda/tffestivos.h"
#include "agenda/tfrcalendario.h"
#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

// Monday 14 December 2026.
const QDate kToday(2026, 12, 14);

// Each test starts at 9:00 on kToday, with two owners: gil, who is given access to his own agenda,
// and ana, who has access to none.
class AgendaScreensTest : public pvtest::AgendaTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because addOwner and giveAccess below write through the store
        // it prepares.
        AgendaTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        // Windows that work out today, such as the month view's today font on cell 14, read this
        // fixed clock instead of the real date.
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
        ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
        // Only gil's own access is granted, so configuration(gil) opens his agenda while
        // configuration(ana) finds no agenda at all.
        giveAccess(gil, gil);
    }
    void TearDown() override {
        // The clock is cleared before the base TearDown so no later test inherits the fixed 14
        // December.
        setClock(nullptr);
        AgendaTest::TearDown();
    }
    // With the defaults, the user is -1 and both rights are on; the tests that call it this way
    // act on gil's agenda, as the store checks on gil show.
    std::unique_ptr<TfagMantagendas> configuration(int user = -1, bool users = true, bool schedules = true) {
        return std::make_unique<TfagMantagendas>(
            *store, AgendaSetupRights{user, QStringLiteral("DR. GIL"), users, schedules});
    }
    // Child names are the prefix plus "I", "F" and "INT"; for example, "D1M" addresses D1MI, D1MF
    // and D1MINT. The length is chosen by its text, so a length the combo does not list gives
    // index -1 and clears the choice.
    static void setPeriod(QWidget& within, const QString& name, const char* from, const char* to,
                          const char* length) {
        child<QTimeEdit>(within, (name + QStringLiteral("I")).toLatin1().constData())->setTime(hm(from));
        child<QTimeEdit>(within, (name + QStringLiteral("F")).toLatin1().constData())->setTime(hm(to));
        auto* combo = child<QComboBox>(within, (name + QStringLiteral("INT")).toLatin1().constData());
        combo->setCurrentIndex(combo->findText(QLatin1String(length)));
    }
    // Names are collected in the order the list shows them, so the comparisons below also check
    // the sort order.
    QStringList listed(TfAgendasNomed& list) {
        QStringList out;
        for (const AgendaEntry& a : list.shown())
            out << a.name;
        return out;
    }

    // Kept as a field so a test could move the time; SetUp and TearDown install it and clear it.
    std::shared_ptr<FixedClock> clock;
    int gil = 0;
    int ana = 0;
};

TEST_F(AgendaScreensTest, TheListCreatesRenamesAndDeletesOtherAgendas) {
    addOwner(QStringLiteral("DR. BOSCH"), QStringLiteral("M"), QString()); // SINAGENDA left empty
    // The list opens on "other agendas", which are empty here. SbTodas adds the owners, including
    // DR. BOSCH, whose SINAGENDA is empty.
    TfAgendasNomed list(*store, -1);
    EXPECT_TRUE(list.shown().empty()) << "other agendas by default";
    child<QToolButton>(list, "SbTodas")->click();
    EXPECT_EQ(listed(list), QStringList({"DR. BOSCH", "DR. GIL"})) << "an empty SINAGENDA has an agenda";

    // New names are trimmed and upper-cased: "  sala de curas " is stored as "SALA DE CURAS".
    ui->thenInput(QStringLiteral("  sala de curas "));
    list.Nuevo();
    EXPECT_EQ(listed(list), QStringList({"DR. BOSCH", "DR. GIL", "SALA DE CURAS"}));
    // A blank name creates nothing. "dr. gil" is upper-cased before the duplicate check, so it
    // clashes with the owner DR. GIL. The single tipo='G' row counted below shows that neither
    // attempt wrote a row.
    ui->thenInput(QStringLiteral("   "));
    list.Nuevo();
    ui->thenInput(QStringLiteral("dr. gil"));
    list.Nuevo();
    EXPECT_EQ(ui->texts().last(),
              QStringLiteral("Ya hay un usuario o una agenda que se llama DR. GIL.\n\nElija otro nombre."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from medicos where tipo='G'")), 1);

    // Editar and Borrar act on the selected row, which here is the only one under SbOtras.
    child<QToolButton>(list, "SbOtras")->click();
    ASSERT_EQ(listed(list), QStringList({"SALA DE CURAS"}));
    ui->thenInput(QStringLiteral("sala 2"));
    list.Editar();
    EXPECT_EQ(listed(list), QStringList({"SALA 2"}));

    // Owners' agendas listed under SbMedicos are refused by Editar with a message, and their names
    // stay as they are.
    child<QToolButton>(list, "SbMedicos")->click();
    list.select(gil);
    list.Editar();
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Las agendas de médicos no se pueden editar."));

    child<QToolButton>(list, "SbOtras")->click();
    // Answering No to the confirmation leaves SALA 2. Answering Yes removes its row, and one entry
    // is logged for that deletion.
    ui->thenAnswer(Answer::No);
    list.Borrar();
    EXPECT_EQ(listed(list), QStringList({"SALA 2"}));
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("Si borra esta agenda se borrarán también todas sus citas.\n\n"
                             "¿ Seguro que quiere borrar la agenda SALA 2 ?"));
    ui->thenAnswer(Answer::Yes);
    list.Borrar();
    EXPECT_TRUE(list.shown().empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from medicos where tipo='G'")), 0);
    EXPECT_EQ(logged().size(), 1);
    // scriptFinished confirms every queued input and answer was used, so no step was skipped
    // silently.
    EXPECT_TRUE(ui->scriptFinished());
}

// Insert, Enter and Delete on the grid work the list as its buttons do.
TEST_F(AgendaScreensTest, TheListAnswersItsKeys) {
    TfAgendasNomed list(*store, -1);
    // The window must be shown and active for the key clicks to reach the grid that has focus.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    auto* grid = child<QTableView>(list, "DbgAgendas");
    grid->setFocus();
    ui->thenInput(QStringLiteral("sala"));
    // Insert maps to Nuevo, Return to Editar and Delete to Borrar, each using the same queued
    // input or answer as the button would.
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(listed(list), QStringList({"SALA"}));
    ui->thenInput(QStringLiteral("sala 1"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(listed(list), QStringList({"SALA 1"}));
    ui->thenAnswer(Answer::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(list.shown().empty());
    EXPECT_TRUE(ui->scriptFinished());
}

TEST_F(AgendaScreensTest, TheListKeepsOthersToTheirOwnAgenda) {
    // The agenda is created through the store, not the window, so ana's session has a row to
    // select and try to change.
    const int sala = store->createOtherAgenda(QStringLiteral("SALA"));
    TfAgendasNomed list(*store, ana);
    // Each action refused to ana only shows its message; the count at the end shows the SALA row
    // is still there.
    list.Nuevo();
    EXPECT_EQ(
        ui->texts().last(),
        QStringLiteral("Solo el administrador puede crear agendas.\n\nInicie sesión como administrador."));
    list.select(sala);
    list.Editar();
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Acceso restringido al administrador."));
    list.Borrar();
    EXPECT_EQ(
        ui->texts().last(),
        QStringLiteral("Sólo el administrador puede eliminar agendas.\n\nInicie sesión como administrador."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from medicos where id=?"), {sala}), 1);
}

TEST_F(AgendaScreensTest, TheHolidayCalendarTogglesADayOnEachClick) {
    // The calendar opens on the month of the fixed clock, which is December.
    TfFestivos holidays(*store);
    TfrCalendario& calendar = holidays.calendar();
    EXPECT_EQ(calendar.Mes(), 12);
    // The widget is given a size so cellRect(25) has real geometry for the mouse click to hit.
    calendar.resize(420, 320);
    const QDate christmas(2026, 12, 25);
    // A first click on the 25th stores the holiday and paints it red with white text. A second
    // click removes it and restores white with black text.
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(25).center());
    EXPECT_EQ(store->holidays(2026, 12), Holidays({christmas}));
    EXPECT_EQ(calendar.month().cell(25).background, calendarcolour::kRed);
    EXPECT_EQ(calendar.month().cell(25).font, calendarcolour::kWhite);

    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(25).center());
    EXPECT_TRUE(store->holidays(2026, 12).isEmpty());
    EXPECT_EQ(calendar.month().cell(25).background, calendarcolour::kWhite);
    EXPECT_EQ(calendar.month().cell(25).font, calendarcolour::kBlack);
    // The Saturday after it keeps its red font, because weekend colouring is separate from
    // holidays.
    EXPECT_EQ(calendar.month().cell(26).font, calendarcolour::kRed) << "a Saturday";

    // A holiday written straight to the store before nextMonth shows up in January, so each month
    // is read again when it is displayed.
    store->setHoliday(QDate(2027, 1, 6), true);
    calendar.nextMonth();
    EXPECT_EQ(calendar.Ano(), 2027);
    EXPECT_EQ(calendar.month().cell(6).background, calendarcolour::kRed);
}

TEST_F(AgendaScreensTest, AUserWithoutAgendasSeesOnlyTheMessage) {
    // ana has no access to any agenda, so the window reports agenda 0 and shows the message in the
    // group box title.
    auto window = configuration(ana);
    EXPECT_EQ(window->agenda(), 0);
    EXPECT_EQ(child<QGroupBox>(*window, "GbAgendas")->title(),
              QStringLiteral(
                  "No tiene acceso a ninguna agenda. El médico titular de la agenda correspondiente debe "
                  "autorizarle."));
    // The loop relies on the tab indices running without gaps from TabUsuarios to
    // TabObservaciones.
    for (int tab = TfagMantagendas::TabUsuarios; tab <= TfagMantagendas::TabObservaciones; ++tab)
        EXPECT_FALSE(window->tabs().isTabVisible(tab)) << tab;
}

TEST_F(AgendaScreensTest, UsersAreGivenAccessAndAskedAboutWhenLeftUnsaved) {
    auto window = configuration(gil);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Agenda de DR. GIL"));
    window->goToTab(TfagMantagendas::TabUsuarios);
    // ANA ROS is listed first, and the second entry is already ticked by the access given in
    // SetUp.
    QListWidget& users = window->usersList();
    ASSERT_EQ(users.count(), 2);
    EXPECT_EQ(users.item(0)->text(), QStringLiteral("ANA ROS"));
    EXPECT_EQ(users.item(1)->checkState(), Qt::Checked);
    users.item(0)->setCheckState(Qt::Checked);
    // Leaving the tab with an unsaved tick asks whether to save. Yes writes the access, sets
    // swRecargar and gives ana one agenda.
    ui->thenAnswer(Answer::Yes);
    window->goToTab(TfagMantagendas::TabAgendas);
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("Tiene cambios sin guardar\n\n¿ Desea guardar los cambios antes de salir ?"));
    EXPECT_EQ(store->usersWithAccess(gil), QSet<int>({gil, ana}));
    EXPECT_TRUE(window->swRecargar());
    EXPECT_EQ(store->agendasOf(ana).size(), 1u) << "the user now sees the agenda";

    window->goToTab(TfagMantagendas::TabUsuarios);
    users.item(0)->setCheckState(Qt::Unchecked);
    // Answering No drops the untick, and the stored access keeps ana.
    ui->thenAnswer(Answer::No);
    window->goToTab(TfagMantagendas::TabAgendas);
    EXPECT_EQ(store->usersWithAccess(gil), QSet<int>({gil, ana})) << "No keeps what was saved";
}

// A save of the users that fails on leaving the tab (or closing the window) keeps the user on the
// tab with the ticks and the button, as a failed "Guardar cambios" does, until it can be saved or
// is given up.
TEST_F(AgendaScreensTest, UsersThatCouldNotBeSavedStayTickedOnTheirTab) {
    // The trigger raises NO_HOY before every insert into accesos, so any save of a new access
    // fails with "Hoy no se escribe".
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
        "create trigger accesos_nunca for accesos before insert as begin exception NO_HOY; end"));
    auto window = configuration(gil);
    bool closed = false;
    // closed records whether the dialog ever finished, which shows whether reject actually closed
    // it.
    QObject::connect(window.get(), &QDialog::finished, [&closed] { closed = true; });
    window->goToTab(TfagMantagendas::TabUsuarios);
    QListWidget& users = window->usersList();
    auto* save = child<QPushButton>(*window, "BbGuardarUsuarios");
    users.item(0)->setCheckState(Qt::Checked); // ANA ROS
    ASSERT_TRUE(save->isEnabled());
    // After a failed save, this checks that an error was shown, the window stayed on the users
    // tab, both ticks and the save button are kept, nothing was stored and swRecargar is unset.
    const auto keptOnTheTab = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_TRUE(ui->scriptFinished());
        ASSERT_FALSE(ui->shown().empty());
        EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
        EXPECT_TRUE(ui->shown().back().text.contains(QStringLiteral("Hoy no se escribe")))
            << ui->texts().join(u'|').toStdString();
        EXPECT_EQ(window->tabs().currentIndex(), TfagMantagendas::TabUsuarios);
        EXPECT_EQ(users.item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(users.item(1)->checkState(), Qt::Checked);
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(store->usersWithAccess(gil), QSet<int>({gil}));
        EXPECT_FALSE(window->swRecargar());
        // Clearing the recorded messages makes the next check see only what the next attempt
        // shows.
        ui->clear();
    };
    ui->thenAnswer(Answer::Yes);
    window->goToTab(TfagMantagendas::TabHorarioFijo);
    keptOnTheTab("leaving the tab");
    ui->thenAnswer(Answer::Yes);
    // Closing asks the same question; the failed save keeps the dialog open, so finished is not
    // emitted.
    window->reject();
    keptOnTheTab("closing the window");
    EXPECT_FALSE(closed);

    // With the trigger gone, the ticks kept from the failed attempts save on the next tab change,
    // and the window then closes normally.
    sql(QStringLiteral("drop trigger accesos_nunca"));
    ui->thenAnswer(Answer::Yes);
    window->goToTab(TfagMantagendas::TabHorarioFijo);
    EXPECT_EQ(window->tabs().currentIndex(), TfagMantagendas::TabHorarioFijo);
    EXPECT_EQ(store->usersWithAccess(gil), QSet<int>({gil, ana}));
    EXPECT_TRUE(window->swRecargar());
    window->reject();
    EXPECT_TRUE(closed);
}

TEST_F(AgendaScreensTest, WithoutTheRightsTheListsAndSchedulesAreReadOnly) {
    // With both rights off, the save buttons are hidden, the user ticks cannot be changed and the
    // day boxes are disabled.
    auto window = configuration(gil, false, false);
    window->goToTab(TfagMantagendas::TabUsuarios);
    EXPECT_FALSE(child<QPushButton>(*window, "BbGuardarUsuarios")->isVisibleTo(window.get()));
    EXPECT_FALSE(window->usersList().item(0)->flags() & Qt::ItemIsUserCheckable);
    window->goToTab(TfagMantagendas::TabHorarioFijo);
    EXPECT_FALSE(window->fixedTab().dayBox(1)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window->fixedTab(), "BbGuardarHorario")->isVisibleTo(window.get()));
    window->goToTab(TfagMantagendas::TabHorarioAleatorio);
    AgendaExceptionTab& month = window->exceptionTab();
    EXPECT_FALSE(child<QPushButton>(month, "BbNuevoRango")->isVisibleTo(window.get()));
    // Clicking a day without the schedules right gives empty popup options, meaning no popup.
    month.clickDay(kToday);
    EXPECT_EQ(month.popupOptions(), DayMenuOptions{}) << "no popup";
}

TEST_F(AgendaScreensTest, TheFixedScheduleIsSavedAndShownInTheMonth) {
    // Monday 21 is made a holiday before the window opens, so it is drawn with the fixed schedule
    // that is saved below.
    store->setHoliday(QDate(2026, 12, 21), true);
    auto window = configuration();
    window->goToTab(TfagMantagendas::TabHorarioFijo);
    AgendaFixedTab& fixed = window->fixedTab();
    // A day's periods are hidden until its box is ticked; weekday 1 is Monday, as the tag on
    // Monday 14 shows.
    EXPECT_FALSE(fixed.morning(1)->isVisibleTo(window.get())) << "a day's periods show only while ticked";
    fixed.dayBox(1)->setChecked(true);
    EXPECT_TRUE(fixed.morning(1)->isVisibleTo(window.get()));
    setPeriod(fixed, QStringLiteral("D1M"), "09:00", "13:00", "20");
    setPeriod(fixed, QStringLiteral("D1T"), "16:00", "18:00", "30");
    // Leaving the tab with Yes saves both periods: 09:00–13:00 in 20-minute slots and 16:00–18:00
    // in 30-minute slots.
    ui->thenAnswer(Answer::Yes);
    window->goToTab(TfagMantagendas::TabHorarioAleatorio);
    EXPECT_EQ(store->fixedSchedule(gil).weekday(1),
              (WeekdaySchedule{true, {hm("09:00"), hm("13:00"), 20}, {hm("16:00"), hm("18:00"), 30}}));

    const SetupMonth& shown = window->exceptionTab().shownMonth();
    // Monday 14 is tagged fixed and yellow with today's font. Monday 21 shows the holiday tag and
    // red, so the holiday wins over the fixed schedule. Tuesday 15 has no tag.
    EXPECT_EQ(shown.view.cell(14).tag, kTagFijo);
    EXPECT_EQ(shown.view.cell(14).background, calendarcolour::kYellow);
    EXPECT_EQ(shown.view.cell(14).font, calendarcolour::kTodayFont);
    EXPECT_EQ(shown.view.cell(21).tag, kTagFestivo);
    EXPECT_EQ(shown.view.cell(21).background, calendarcolour::kRed);
    EXPECT_EQ(shown.view.cell(15).tag, QString());
    EXPECT_EQ(window->exceptionTab().calendar().month().cell(14).tag, kTagFijo);

    // Clicking a fixed-schedule Monday shows its periods under a title with the full date;
    // clicking the Tuesday holiday hides the panel.
    window->exceptionTab().clickDay(QDate(2026, 12, 7));
    auto* panel = child<QGroupBox>(window->exceptionTab(), "GbHorario");
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_EQ(panel->title(), QStringLiteral("Horario lunes 7 diciembre 2026"));
    window->exceptionTab().clickDay(QDate(2026, 12, 8));
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
}

// The month view's popup and what each entry writes.
TEST_F(AgendaScreensTest, TheMonthViewEditsOneDate) {
    FixedSchedule schedule = store->fixedSchedule(gil);
    // Monday has a morning only; the afternoon's zero times show how a period with no hours is
    // written.
    schedule.weekday(1) = {true, {hm("09:00"), hm("13:00"), 20}, {hm("00:00"), hm("00:00"), 30}};
    store->saveFixedSchedule(gil, schedule);
    store->setHoliday(QDate(2026, 12, 8), true);
    auto window = configuration();
    window->goToTab(TfagMantagendas::TabHorarioAleatorio);
    AgendaExceptionTab& month = window->exceptionTab();

    // A fixed day offers the first two options. "No pasa consulta" writes an N exception, drawn
    // orange, and sets swRecargar.
    month.clickDay(QDate(2026, 12, 14));
    EXPECT_EQ(month.popupOptions(), (DayMenuOptions{true, true, false, false}));
    month.noPasaConsulta();
    EXPECT_EQ(month.shownMonth().view.cell(14).tag, QStringLiteral("N"));
    EXPECT_EQ(month.shownMonth().view.cell(14).background, calendarcolour::kOrange);
    EXPECT_TRUE(window->swRecargar());

    // An N day offers only the fourth option. "Eliminar" deletes the exception, so the day goes
    // back to its fixed tag.
    month.clickDay(QDate(2026, 12, 14));
    EXPECT_EQ(month.popupOptions(), (DayMenuOptions{false, false, false, true}));
    month.eliminar();
    EXPECT_EQ(month.shownMonth().view.cell(14).tag, kTagFijo);
    EXPECT_TRUE(store->exceptions(gil, 2026, 12).empty());

    // "Pasa consulta" on a holiday: refused with no times, then an S row over the holiday.
    month.clickDay(QDate(2026, 12, 8));
    // A holiday offers only the third option, "Pasa consulta".
    EXPECT_EQ(month.popupOptions(), (DayMenuOptions{false, false, true, false}));
    month.pasaConsulta();
    // guardar returns false, and stores nothing, while the day has no periods typed.
    EXPECT_FALSE(month.guardar());
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("No ha introducido el horario de consulta."));
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Atención"));
    setPeriod(month, QStringLiteral("D1M"), "10:00", "12:00", "15");
    EXPECT_TRUE(month.guardar());
    EXPECT_EQ(month.shownMonth().view.cell(8).tag, QStringLiteral("S"));
    EXPECT_EQ(month.shownMonth().view.cell(8).background, calendarcolour::kGreen);
    EXPECT_EQ(store->month(gil, 2026, 12).dia(8).Trabaja, true);

    // "Pasa consulta con otro horario" on that S day: its row changes, its VIENE stays.
    const int row = store->exceptions(gil, 2026, 12).at(QDate(2026, 12, 8)).id;
    month.clickDay(QDate(2026, 12, 8));
    EXPECT_EQ(month.popupOptions(), (DayMenuOptions{false, true, false, true}));
    month.pasaConsultaConOtroHorario();
    // The editor starts from the day's stored times, so only the afternoon is typed here.
    EXPECT_EQ(child<QTimeEdit>(month, "D1MI")->time(), hm("10:00")) << "prefilled with the day's times";
    setPeriod(month, QStringLiteral("D1T"), "16:00", "17:00", "20");
    EXPECT_TRUE(month.guardar());
    const ScheduleException now = store->exceptions(gil, 2026, 12).at(QDate(2026, 12, 8));
    // The same row is updated, not replaced: its id and viene flag stay, and gil still has exactly
    // one horariosa row.
    EXPECT_EQ(now.id, row);
    EXPECT_TRUE(now.viene);
    EXPECT_EQ(now.afternoon, (Period{hm("16:00"), hm("17:00"), 20}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=?"), {gil}), 1);

    month.clickDay(QDate(2026, 12, 15));
    EXPECT_EQ(month.popupOptions(), (DayMenuOptions{false, false, true, false})) << "an ordinary day";
}

TEST_F(AgendaScreensTest, ARangeOfDatesSkipsHolidaysAndChecksItsDates) {
    store->setHoliday(QDate(2026, 12, 16), true);
    auto window = configuration();
    window->goToTab(TfagMantagendas::TabHorarioAleatorio);
    AgendaExceptionTab& month = window->exceptionTab();
    // A new range starts on "No pasa consulta", whose editor has no periods.
    month.nuevoRango();
    EXPECT_FALSE(child<QGroupBox>(month, "GbHorario")->isVisibleTo(window.get()))
        << "no periods while \"No pasa consulta\" is chosen";
    child<QDateEdit>(month, "DtpDesde")->setDate(QDate(2026, 12, 20));
    child<QDateEdit>(month, "DtpHasta")->setDate(QDate(2026, 12, 14));
    // With the dates reversed (20 to 14), guardar is refused before anything is written.
    EXPECT_FALSE(month.guardar());
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("La fecha final no puede ser anterior a la fecha inicial."));

    child<QDateEdit>(month, "DtpDesde")->setDate(QDate(2026, 12, 14));
    child<QDateEdit>(month, "DtpHasta")->setDate(QDate(2026, 12, 20));
    child<QRadioButton>(month, "RbSiPasa")->setChecked(true);
    EXPECT_TRUE(child<QGroupBox>(month, "GbHorario")->isVisibleTo(window.get()));
    // Ticking CbRango1 to CbRango5 over Monday 14 to Sunday 20 stores days 14, 15, 17 and 18.
    // Wednesday 16 is skipped as a holiday, and 19 and 20 are not ticked.
    for (int day = 1; day <= 5; ++day)
        child<QCheckBox>(month, QStringLiteral("CbRango%1").arg(day).toLatin1().constData())
            ->setChecked(true);
    setPeriod(month, QStringLiteral("D1M"), "09:00", "11:00", "30");
    EXPECT_TRUE(month.guardar());
    // A successful guardar closes the editor.
    EXPECT_FALSE(month.editorOpen());
    QList<int> days;
    for (const auto& [date, row] : store->exceptions(gil, 2026, 12))
        days << date.day();
    EXPECT_EQ(days, QList<int>({14, 15, 17, 18})) << "the holiday and the weekend are left";
    EXPECT_TRUE(window->swRecargar());
}

TEST_F(AgendaScreensTest, ObservationsAreSavedWhenTheWindowCloses) {
    auto window = configuration();
    window->goToTab(TfagMantagendas::TabObservaciones);
    auto* memo = child<QPlainTextEdit>(*window, "MemoObs");
    // The trailing blank lines are removed when saving, as the value read back shows.
    memo->setPlainText(QStringLiteral("Los martes, en la sala 2\n\n"));
    // setModified(true) is set explicitly so the text counts as a change when the window is
    // accepted.
    memo->document()->setModified(true);
    window->accept();
    // A fresh AgendaStore over the same data module reads the saved value back, not the window's
    // copy.
    EXPECT_EQ(AgendaStore(*dm).observations(gil), QStringLiteral("Los martes, en la sala 2"));
    EXPECT_TRUE(window->swRecargar());
}

} // namespace
