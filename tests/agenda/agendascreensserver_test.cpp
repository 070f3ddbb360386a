// The agenda set-up windows of two workstations on the loopback server: what one saves the other
// keeps, what both change is refused to the second with a message and without losing what it
// typed, a row deleted elsewhere is never "saved", and a failure at the last step of a save
// leaves nothing of it and the editor open.

#include "agendatestdata.h"
#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "agenda/agendaexceptiontab.h"
#include "agenda/agendafixedtab.h"
#include "agenda/agendaperiodedit.h"
#include "agenda/agendastore.h"
#include "agenda/tfagendasnomed.h"
#include "agenda/tfagmantagendas.h"
#include "agenda/tffestivos.h"
#include "agenda/tfrcalendario.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "platform/fb/fieldvalue.h"
#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

const QDate kToday(2026, 12, 14); // a Monday

// One workstation: its data module, its store and the configuration window on DR. GIL's agenda.
struct Workstation {
    // Each workstation builds its own Tdm from the same run state and credentials, so the two see
    // each other's work only through the server.
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials), store(dm) {}
    TfagMantagendas& configuration() {
        // The window is created on the first call and the same one is returned afterwards; it
        // always has both rights.
        if (!window)
            window = std::make_unique<TfagMantagendas>(
                store, AgendaSetupRights{-1, QStringLiteral("ADMIN"), true, true});
        return *window;
    }
    // dm is declared before store, so it is built first and store(dm) gets a ready data module;
    // window is destroyed before both.
    Tdm dm;
    AgendaStore store;
    std::unique_ptr<TfagMantagendas> window;
};

class AgendaWindowsTwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // If the base SetUp failed fatally, nothing below can reach the server.
        if (HasFatalFailure())
            return;
        runState().CurrentUserId = -1;
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"), QStringLiteral("M"));
        ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
        eva = addOwner(QStringLiteral("EVA PI"), QStringLiteral("A"));
        // Both workstations are created after the owners exist, so their windows list all three
        // owners.
        other = std::make_unique<Workstation>(run, credentials());
        mine = std::make_unique<Workstation>(run, credentials());
    }
    void TearDown() override {
        // The workstations and their windows are released before the clock is cleared and the base
        // TearDown runs.
        mine.reset();
        other.reset();
        setClock(nullptr);
        ServerDatabasesTest::TearDown();
    }
    int addOwner(const QString& name, const QString& kind) {
        return pvtest::addAgendaOwner(run.PathDb, credentials(), name, kind);
    }
    int count(const QString& sqlText, const std::vector<QVariant>& params = {}) {
        // The count reads through committed, so it sees only data another connection could see.
        return committed(sqlText, params).toInt();
    }
    // Each helper opens the tab before returning it, so the tab shows that workstation's data.
    static AgendaFixedTab& fixedTabOf(Workstation& w) {
        w.configuration().goToTab(TfagMantagendas::TabHorarioFijo);
        return w.configuration().fixedTab();
    }
    static AgendaExceptionTab& monthOf(Workstation& w) {
        w.configuration().goToTab(TfagMantagendas::TabHorarioAleatorio);
        return w.configuration().exceptionTab();
    }

    std::shared_ptr<FixedClock> clock;
    int gil = 0, ana = 0, eva = 0;
    std::unique_ptr<Workstation> other, mine;
};

TEST_F(AgendaWindowsTwoWorkstationsTest, FixedSchedulesOfDifferentDaysBothSurvive) {
    AgendaFixedTab& theirs = fixedTabOf(*other);
    AgendaFixedTab& ours = fixedTabOf(*mine);
    // Different weekdays are saved from separate windows, and both survive, so a save does not
    // overwrite days it did not change.
    theirs.dayBox(1)->setChecked(true);
    theirs.morning(1)->startEdit()->setTime(hm("09:00"));
    ours.dayBox(2)->setChecked(true);
    ours.morning(2)->startEdit()->setTime(hm("10:00"));
    ASSERT_TRUE(theirs.save());
    ASSERT_TRUE(ours.save());
    const FixedSchedule stored = AgendaStore(other->dm).fixedSchedule(gil);
    EXPECT_TRUE(stored.weekday(1).consults);
    EXPECT_EQ(stored.weekday(1).morning.start, hm("09:00"));
    EXPECT_TRUE(stored.weekday(2).consults);
    EXPECT_EQ(stored.weekday(2).morning.start, hm("10:00"));
}

TEST_F(AgendaWindowsTwoWorkstationsTest, TheSameDayChangedByBothIsRefusedToTheSecond) {
    AgendaFixedTab& theirs = fixedTabOf(*other);
    AgendaFixedTab& ours = fixedTabOf(*mine);
    theirs.morning(1)->startEdit()->setTime(hm("09:00"));
    ASSERT_TRUE(theirs.save());
    ours.morning(1)->startEdit()->setTime(hm("11:00"));
    // The second save of Monday is refused. Answering No keeps 11:00 typed and unsaved, while the
    // stored value stays 09:00.
    ui->thenAnswer(Answer::No); // keep what was typed
    EXPECT_FALSE(ours.save());
    EXPECT_TRUE(ui->shown().back().text.startsWith(
        QStringLiteral("Otro puesto ha cambiado estos mismos datos mientras usted los tenía abiertos.")));
    EXPECT_EQ(ours.morning(1)->startEdit()->time(), hm("11:00")) << "what was typed stays";
    EXPECT_TRUE(ours.unsaved());
    EXPECT_EQ(AgendaStore(other->dm).fixedSchedule(gil).weekday(1).morning.start, hm("09:00"));

    // Answering Yes instead reloads the stored 09:00 and clears the unsaved state; save still
    // returns false.
    ui->thenAnswer(Answer::Yes); // show the saved schedule
    EXPECT_FALSE(ours.save());
    EXPECT_EQ(ours.morning(1)->startEdit()->time(), hm("09:00"));
    EXPECT_FALSE(ours.unsaved());
}

TEST_F(AgendaWindowsTwoWorkstationsTest, AnAgendaDeletedElsewhereIsNeverSaved) {
    AgendaFixedTab& ours = fixedTabOf(*mine);
    ours.dayBox(3)->setChecked(true);
    // The agenda row is deleted behind the open tab; save reports it and does not create the row
    // again.
    sql(QStringLiteral("delete from agendas where id=?"), {gil});
    EXPECT_FALSE(ours.save());
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.\n\n"
                             "El horario no se ha guardado."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from agendas where id=?"), {gil}), 0);
}

TEST_F(AgendaWindowsTwoWorkstationsTest, UsersGivenAccessFromBothWorkstationsAllKeepIt) {
    // Both windows open the users tab before either saves, so each starts from a list with no
    // ticks.
    for (Workstation* w : {other.get(), mine.get()})
        w->configuration().goToTab(TfagMantagendas::TabUsuarios);
    other->configuration().usersList().item(0)->setCheckState(Qt::Checked); // ANA ROS
    mine->configuration().usersList().item(2)->setCheckState(Qt::Checked);  // EVA PI
    ASSERT_TRUE(other->configuration().saveUsers());
    ASSERT_TRUE(mine->configuration().saveUsers());
    // The set is {ana, eva}, not just the last save's ticks, and the second window's list then
    // shows ANA ROS ticked too.
    EXPECT_EQ(AgendaStore(other->dm).usersWithAccess(gil), QSet<int>({ana, eva}));
    EXPECT_EQ(mine->configuration().usersList().item(0)->checkState(), Qt::Checked)
        << "the list shows the other's grant once saved";
}

TEST_F(AgendaWindowsTwoWorkstationsTest, ADayChangedElsewhereIsReportedAndShownAsItIs) {
    AgendaExceptionTab& theirs = monthOf(*other);
    AgendaExceptionTab& ours = monthOf(*mine);
    theirs.clickDay(QDate(2026, 12, 15));
    theirs.noPasaConsulta();
    // Our month still shows 15 without an exception, so our "No pasa consulta" hits the row the
    // other station wrote. The message is shown, the cell is redrawn as stored (N) and only one
    // row exists.
    ours.clickDay(QDate(2026, 12, 15)); // still shown without an exception here
    ours.noPasaConsulta();
    EXPECT_TRUE(ui->shown().back().text.startsWith(
        QStringLiteral("Otro puesto ha cambiado el horario de este día mientras usted lo tenía abierto.")));
    EXPECT_EQ(ours.shownMonth().view.cell(15).tag, QStringLiteral("N")) << "redrawn as stored";
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=?"), {gil}), 1);

    theirs.clickDay(QDate(2026, 12, 15));
    theirs.eliminar();
    ours.clickDay(QDate(2026, 12, 15));
    // Deleting a day the other station already cleared is reported too, and leaves no row.
    ours.eliminar();
    EXPECT_TRUE(ui->shown().back().text.startsWith(QStringLiteral("Otro puesto ha cambiado el horario")));
    EXPECT_EQ(ours.shownMonth().view.cell(15).tag, QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa")), 0);
}

TEST_F(AgendaWindowsTwoWorkstationsTest, AFailedRangeLeavesNothingAndTheEditorOpen) {
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    // The trigger fails only on the last date of the range, so any row in the count below would be
    // one written before the failure.
    sql(QStringLiteral("create trigger horariosa_fin for horariosa before insert as begin "
                       "if (new.fecha = '2027-12-31') then exception NO_HOY; end"));
    AgendaExceptionTab& ours = monthOf(*mine);
    ours.nuevoRango();
    child<QDateEdit>(ours, "DtpDesde")->setDate(QDate(2026, 12, 1));
    // From 1 December 2026 to 31 December 2027 with all seven days ticked gives 31 + 365 = 396
    // dates; the failure leaves 0 rows, and the retry writes all 396.
    child<QDateEdit>(ours, "DtpHasta")->setDate(QDate(2027, 12, 31));
    for (int day = 1; day <= 7; ++day)
        child<QCheckBox>(ours, QStringLiteral("CbRango%1").arg(day).toLatin1().constData())->setChecked(true);
    EXPECT_FALSE(ours.guardar());
    EXPECT_TRUE(ui->shown().back().text.contains(QStringLiteral("Hoy no se escribe")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa")), 0);
    EXPECT_TRUE(ours.editorOpen());
    sql(QStringLiteral("drop trigger horariosa_fin"));
    EXPECT_TRUE(ours.guardar());
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=?"), {gil}), 396);
}

TEST_F(AgendaWindowsTwoWorkstationsTest, AnAgendaRenamedElsewhereIsNotRenamedOver) {
    // Both lists load after SALA exists and select it, so each holds the same version of the row.
    const int sala = other->store.createOtherAgenda(QStringLiteral("SALA"));
    TfAgendasNomed theirs(other->store, -1);
    TfAgendasNomed ours(mine->store, -1);
    theirs.select(sala);
    ours.select(sala);
    ui->thenInput(QStringLiteral("SALA 1"));
    theirs.Editar();
    ui->thenInput(QStringLiteral("SALA 2"));
    // Our rename after theirs is refused with "No se ha hecho nada", and our list reloads and
    // shows SALA 1.
    ours.Editar();
    EXPECT_EQ(
        ui->shown().back().text,
        QStringLiteral("Otro puesto ha cambiado estos mismos datos mientras usted los tenía abiertos.\n\n"
                       "No se ha hecho nada."));
    ASSERT_EQ(ours.shown().size(), 1u);
    EXPECT_EQ(ours.shown().front().name, QStringLiteral("SALA 1")) << "the list shows the stored name";

    ui->thenAnswer(Answer::Yes);
    theirs.Borrar();
    ui->thenAnswer(Answer::Yes);
    // Deleting a row already deleted elsewhere is reported the same way, and the list ends up
    // empty.
    ours.Borrar();
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.\n\n"
                             "No se ha hecho nada."));
    EXPECT_TRUE(ours.shown().empty());
}

TEST_F(AgendaWindowsTwoWorkstationsTest, AHolidayMarkedOnBothStaysOne) {
    TfFestivos theirs(other->store);
    TfFestivos ours(mine->store);
    theirs.toggle(QDate(2026, 12, 24));
    // Holidays are the horariosa rows with agenda 0. Marking the same date on both stations leaves
    // one row, and our calendar shows it red.
    ours.toggle(QDate(2026, 12, 24)); // its month did not show it yet
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=0")), 1);
    EXPECT_EQ(ours.calendar().month().cell(24).background, calendarcolour::kRed);
}

} // namespace
