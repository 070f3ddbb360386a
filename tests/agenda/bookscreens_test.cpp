// The appointment book's window on a real database: choosing the agenda, the month and the day
// list as shown, the next free slot and the advanced search, blocking texts, two tabs kept in
// step, and the day list and the reminder sheet printed to PDF.

#include "agendafixture.h"
#include "support/pdftools.h"
#include "support/widgets.h"

#include "agenda/agendasearchpanel.h"
#include "agenda/bookprint.h"
#include "agenda/daylistmodel.h"
#include "agenda/tfagenda.h"
#include "agenda/tfagendatabs.h"
#include "agenda/tfrcalendario.h"
#include "common/defaulttemplates.h"
#include "db/firstrun.h"
#include "platform/color/wincolor.h"
#include "platform/ini/inifile.h"
#include "platform/runtime/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

// The fixed clock's day and the day most appointments are booked on.
const QDate kToday(2026, 12, 14); // a Monday

// An insurer's colour as stored may be none, a system colour the table does not have, or no
// colour at all: the line then takes the book's own colour for booked lines.
TEST(DayListColourTest, ColoursOutOfRangeFallBackToTheBooksOwn) {
    // The book's own colour for booked lines; the day list in
    // TheOnlyAgendaOpensOnItsNextConsultationDay uses it too.
    const QColor own = wincolor::toQColor(0xC0DCC0);
    // A plain colour is kept. Zero, kNone, a system colour number the table lacks, and a value
    // beyond 32 bits all fall back. The lowest 32-bit value is system colour 0, which toQColor
    // converts.
    const std::pair<qint64, QColor> cases[] = {
        {0x00C0FF, wincolor::toQColor(0x00C0FF)},
        {0, own},
        {wincolor::kNone, own},
        {static_cast<qint64>(static_cast<std::int32_t>(0xFF0000FFu)), own}, // system colour 255
        {0x1'0000'0000LL, own},                                             // beyond a stored integer
        {-0x7FFFFFFFLL - 1, wincolor::toQColor(static_cast<std::int32_t>(0x80000000u))}, // system colour 0
    };
    for (const auto& [stored, expected] : cases) {
        DayLine line;
        line.texto = QStringLiteral("ANA");
        line.colorSeguro = stored;
        // Streaming the stored value names the failing case.
        EXPECT_EQ(DayListModel::lineColour(line), expected) << stored;
    }
}

class BookScreensTest : public pvtest::AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        // The clock is also kept in a field, so a test can reach the same FixedClock.
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
        // Mornings 09:00-11:00 by 30, Monday afternoons 16:00-17:00 by 20.
        FixedSchedule s = store->fixedSchedule(gil);
        for (int d = 1; d <= 5; ++d)
            s.weekday(d) = {true, {hm("09:00"), hm("11:00"), 30}, {hm("00:00"), hm("00:00"), 30}};
        // Only Monday has an afternoon: three 20-minute slots, from 16:00 to 16:40.
        s.weekday(1).afternoon = {hm("16:00"), hm("17:00"), 20};
        store->saveFixedSchedule(gil, s);
        // Insurer 3 has a colour, while insurer 4 stores 0 and so falls back to the book's own
        // colour.
        sql(QStringLiteral("insert into seguros (id, nombre, agcolor) values (3, 'MUTUA', ?)"), {0x00C0FF});
        sql(QStringLiteral("insert into seguros (id, nombre, agcolor) values (4, 'SIN COLOR', 0)"));
        context.user = -1;
        context.userName = QStringLiteral("Administrador");
        context.templatesFolder = templates.path() + u'/';
        context.iniPath = templates.path() + QStringLiteral("/pulvana.ini");
    }
    void TearDown() override {
        setClock(nullptr);
        AgendaTest::TearDown();
    }
    // Every appointment has historia 15 and app1 'GIL', which the list shows as "GIL, " before the
    // name. The default of 0 minutes and first-visit "." give a plain appointment.
    void book(const QDate& date, const char* hhmm, const QString& name, int seguro = 0, int minutes = 0,
              const QString& primera = QStringLiteral(".")) {
        sql(QStringLiteral(
                "insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, app1, seguro, "
                "tiempo, primera, telefono, motivoc) values (gen_id(idapuntes,1), ?, ?, ?, ?, 15, ?, 'GIL', "
                "?, ?, ?, '911000111', 'Revisión')"),
            {gil, QDateTime(date, QTime(0, 0)), QString::fromLatin1(hhmm).left(2),
             QString::fromLatin1(hhmm).mid(3, 2), name, seguro, minutes, primera});
    }
    std::unique_ptr<TfAgenda> openTab() {
        auto tab = std::make_unique<TfAgenda>(*dm, context);
        tab->resize(1100, 700);
        tab->start();
        return tab;
    }
    // One cell of the tab's day list in the given role; ToolTipRole is read the same way.
    static QString cell(const TfAgenda& tab, int row, int column, int role = Qt::DisplayRole) {
        return tab.grid().model()->index(row, column).data(role).toString();
    }

    std::shared_ptr<FixedClock> clock;
    QTemporaryDir templates;
    BookContext context;
    int gil = 0;
};

TEST_F(BookScreensTest, WithoutAgendasTheBookSaysHowToMakeOne) {
    // With no agendas left the book shows how to create one.
    sql(QStringLiteral("delete from medicos"));
    auto tab = openTab();
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral(
                  "No tiene ninguna agenda creada.\n\nPuede crear agendas de las siguientes maneras :\n\n"
                  "- crear médicos con agenda en Maestros -> Usuarios\n"
                  "- crear agendas no asociadas a un médico en Maestros -> Agendas"));
    // User 77 has access to no agenda, so the book shows a different message.
    context.user = 77;
    auto other = openTab();
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("No tiene acceso a ninguna agenda. Consulte con el administrador."));
}

TEST_F(BookScreensTest, TheOnlyAgendaOpensOnItsNextConsultationDay) {
    // Sixty minutes from 09:30 fill 10:00 with a continuation. First visit "S" is shown as "1ª".
    book(kToday, "09:30", QStringLiteral("ANA"), 3, 60, QStringLiteral("S"));
    // 09:10 is off the 30-minute grid: it is listed between 09:00 and 09:30 and flagged "!" in
    // Fuera.
    book(kToday, "09:10", QStringLiteral("EVA"), 4);
    auto tab = openTab();
    EXPECT_EQ(tab->book().agenda(), gil);
    EXPECT_EQ(child<QPushButton>(*tab, "BbHoy")->text(), QStringLiteral("Próxima consulta"));
    EXPECT_EQ(tab->dateCaption().text(), QStringLiteral("lunes 14 diciembre 2026"));
    EXPECT_TRUE(child<QLabel>(*tab, "LbHoy")->isVisibleTo(tab.get())) << "today's mark";
    QStringList hours, names;
    for (int r = 0; r < tab->grid().model()->rowCount(); ++r) {
        hours << cell(*tab, r, DayListModel::Hora);
        names << cell(*tab, r, DayListModel::Paciente);
    }
    // Nine rows: the morning slots plus EVA's extra line, an empty-hour separator before the
    // afternoon, then the three afternoon slots.
    EXPECT_EQ(hours,
              QStringList({"09:00", "09:10", "09:30", "10:00", "10:30", "", "16:00", "16:20", "16:40"}));
    EXPECT_EQ(names, QStringList({"", "GIL, EVA", "GIL, ANA", "* * * * *", "", "", "", "", ""}));
    EXPECT_EQ(cell(*tab, 1, DayListModel::Fuera), QStringLiteral("!"));
    EXPECT_EQ(cell(*tab, 1, DayListModel::Fuera, Qt::ToolTipRole), QStringLiteral("Fuera de horario"));
    EXPECT_EQ(cell(*tab, 2, DayListModel::Primera), QStringLiteral("1ª"));
    EXPECT_EQ(cell(*tab, 2, DayListModel::Seguro), QStringLiteral("MUTUA"));
    const auto background = [&](int row) {
        return tab->grid()
            .model()
            ->index(row, DayListModel::Paciente)
            .data(Qt::BackgroundRole)
            .value<QColor>();
    };
    EXPECT_EQ(background(2), wincolor::toQColor(0x00C0FF));
    // A continuation line takes its appointment's insurer colour.
    EXPECT_EQ(background(3), wincolor::toQColor(0x00C0FF)) << "the continuation too";
    EXPECT_EQ(background(1), wincolor::toQColor(0xC0DCC0)) << "an insurer without colour";
    EXPECT_EQ(background(5), wincolor::toQColor(0x544CFF)) << "the separator";
    EXPECT_FALSE(background(0).isValid()) << "a free slot in the window's colour";
    EXPECT_TRUE(tab->displacedMark().isVisibleTo(tab.get()));

    const CalendarMonth& month = tab->calendar().month();
    // The shown day is drawn selected; the next consultation day, Tuesday the 15th, is drawn
    // yellow.
    EXPECT_EQ(month.cell(14).background, calendarcolour::kSelected);
    EXPECT_EQ(month.cell(15).background, calendarcolour::kYellow);
    EXPECT_EQ(month.cell(14).count, 0) << "counts hidden by default";
    child<QCheckBox>(*tab, "CbNumVisitas")->setChecked(true);
    // Checking CbNumVisitas shows the day's two appointments.
    EXPECT_EQ(tab->calendar().month().cell(14).count, 2);

    // Moving through the months leaves the day list as it is; a click on a day shows it.
    tab->calendar().nextMonth();
    // Mes() follows the month on screen, while the shown day and its nine rows stay as they were.
    EXPECT_EQ(tab->calendar().Mes(), 1);
    EXPECT_EQ(tab->calendar().month().cell(4).background, calendarcolour::kYellow) << "Monday 4 January";
    EXPECT_EQ(tab->book().shownDay(), kToday);
    EXPECT_EQ(tab->grid().model()->rowCount(), 9);
    // The calendar is given a known size so that cellRect(5) is where the click lands.
    tab->calendar().resize(300, 250);
    QTest::mouseClick(&tab->calendar(), Qt::LeftButton, {}, tab->calendar().cellRect(5).center());
    EXPECT_EQ(tab->book().shownDay(), QDate(2027, 1, 5));
    // Four rows: the 09:00 to 11:00 morning by 30, with no separator or afternoon.
    EXPECT_EQ(tab->grid().model()->rowCount(), 4) << "a Tuesday: mornings only";
}

TEST_F(BookScreensTest, TheSearchOpensTheAgendaOnItsAppointment) {
    book(QDate(2027, 1, 12), "10:00", QStringLiteral("ANA"));
    const int id = committed(QStringLiteral("select max(id) from apuntes")).toInt();
    auto tab = openTab();
    // From a search result the tab moves to the appointment's day and month and puts the cursor on
    // its line.
    tab->ClicDesdeBuscador(gil, id, QDate(2027, 1, 12));
    EXPECT_EQ(tab->book().shownDay(), QDate(2027, 1, 12));
    EXPECT_EQ(tab->calendar().Mes(), 1);
    EXPECT_EQ(cell(*tab, tab->currentLine(), DayListModel::Paciente), QStringLiteral("GIL, ANA"));
}

TEST_F(BookScreensTest, AnAgendaWithoutScheduleWarnsOnceAndShowsNoSlots) {
    // An agenda with no fixed schedule at all.
    const int sala = store->createOtherAgenda(QStringLiteral("SALA"));
    auto tab = openTab();
    // Drops the messages from opening the tab, so only the ones from selecting SALA are compared.
    ui->clear();
    ASSERT_TRUE(tab->selectAgenda(sala));
    EXPECT_EQ(ui->texts(),
              QStringList(
                  {"El médico SALA no tiene definido ningún día de consulta.\n\nPara introducir su horario, "
                   "vaya a la opción \"Configuración\""}));
    EXPECT_EQ(tab->grid().model()->rowCount(), 0);
    // Without a schedule the button reads "Hoy" instead of "Próxima consulta".
    EXPECT_EQ(child<QPushButton>(*tab, "BbHoy")->text(), QStringLiteral("Hoy"));
    tab->ProximoHueco();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Este médico no tiene ninguna cita disponible.\n\nPara "
                                                      "introducir su horario, vaya a la opción Agendas"));
    ui->clear();
    ASSERT_TRUE(tab->selectAgenda(sala));
    // The second selection in the same window shows no warning.
    EXPECT_TRUE(ui->texts().isEmpty()) << "once per window";
}

TEST_F(BookScreensTest, TheNextFreeSlotAndTheAdvancedSearchMoveTheCursor) {
    // The whole Monday morning is booked; the afternoon stays free.
    for (const char* h : {"09:00", "09:30", "10:00", "10:30"})
        book(kToday, h, QStringLiteral("ANA"));
    auto tab = openTab();
    tab->setCurrentLine(0);
    // From the 09:00 line the search skips the booked lines and stops at 16:00 on the same day.
    tab->ProximoHueco();
    EXPECT_EQ(tab->book().shownDay(), kToday) << "the afternoon is free";
    EXPECT_EQ(cell(*tab, tab->currentLine(), DayListModel::Hora), QStringLiteral("16:00"));
    tab->setCurrentLine(7);
    tab->ProximoHueco();
    EXPECT_EQ(tab->book().shownDay(), QDate(2026, 12, 15));
    EXPECT_EQ(tab->currentLine(), 0);

    AgendaSearchPanel& panel = tab->searchPanel();
    for (int d = 1; d <= 7; ++d)
        child<QCheckBox>(panel, QStringLiteral("CbDiaBus%1").arg(d).toLatin1().constData())
            ->setChecked(false);
    // With no weekday checked the search only shows a message.
    tab->BusquedaAvanzada(false);
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Seleccione por lo menos un dia de la semana."));
    child<QCheckBox>(panel, "CbDiaBus1")->setChecked(true);
    auto* duration = child<QComboBox>(panel, "CbDuracion");
    // Only Mondays, an hour long. The booked morning cannot take it, while 16:00 to 17:00 holds
    // three 20-minute slots.
    duration->setCurrentIndex(duration->findText(QStringLiteral(" 60 min")));
    tab->BusquedaAvanzada(false);
    EXPECT_EQ(tab->book().shownDay(), kToday) << "16:00-17:00 holds an hour";
    EXPECT_EQ(panel.searchButton()->text(), QStringLiteral("Siguiente"));
    // "Siguiente" goes on past today's afternoon to the next Monday, 21 December, whose free
    // morning holds an hour.
    tab->BusquedaAvanzada(true);
    EXPECT_EQ(tab->book().shownDay(), QDate(2026, 12, 21));
    // 80 minutes: no whole number of the mornings' 30-minute slots, more than the afternoon holds.
    duration->setCurrentIndex(duration->findText(QStringLiteral(" 80 min")));
    // Changing the duration turns the button back to "Buscar".
    EXPECT_EQ(panel.searchButton()->text(), QStringLiteral("Buscar")) << "a changed criterion starts again";
    tab->BusquedaAvanzada(false);
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("No hay ninguna cita disponible con estos datos."));
}

// The right-click menu as it opens on the cursor's line: each entry and whether it is enabled.
std::map<QString, bool> lineMenu(TfAgenda& tab) {
    std::map<QString, bool> entries;
    // The zero timer fires only when an event loop runs, which is while the menu opened by the
    // signal is showing. It then reads that menu's entries, skipping separators, and closes it so
    // the signal's handling can return.
    QTimer::singleShot(0, &tab, [&entries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) {
                for (const QAction* a : menu->actions())
                    if (!a->isSeparator())
                        entries[a->text()] = a->isEnabled();
                menu->close();
            }
    });
    // The menu is asked for at the centre of the cursor's cell, in the grid's viewport
    // coordinates.
    const QRect line = tab.grid().visualRect(tab.grid().currentIndex());
    Q_EMIT tab.grid().customContextMenuRequested(line.center());
    return entries;
}

// After ‹ › the month on screen is another, but the book still acts on the shown day and on its
// own schedule: the right-click menu, the blocking texts and the advanced search's "Siguiente" do
// not take the day of the same number in the month on screen (here a Sunday without consultation).
TEST_F(BookScreensTest, AfterMovingTheMonthTheActionsKeepToTheShownDay) {
    book(kToday, "09:00", QStringLiteral("ANA"));
    auto tab = openTab();
    ASSERT_EQ(tab->book().shownDay(), kToday);
    tab->calendar().nextMonth();
    // Two steps from December put February on screen.
    tab->calendar().nextMonth();
    ASSERT_EQ(tab->calendar().Mes(), 2);
    ASSERT_FALSE(tab->book().month().dia(14).Trabaja) << "14 February 2027 is a Sunday";
    // The shown day's state is still Monday's, a working day.
    EXPECT_TRUE(tab->book().shownDayState().Trabaja);
    EXPECT_EQ(tab->book().shownDayState().DiaDeLaSemana, 1);

    tab->setCurrentLine(1); // 09:30, free
    const std::map<QString, bool> menu = lineMenu(*tab);
    EXPECT_TRUE(menu.at(QStringLiteral("Poner texto a todos")));
    EXPECT_TRUE(menu.at(QStringLiteral("Quitar texto a todos")));
    // Deleting is offered only on a booked line.
    EXPECT_FALSE(menu.at(QStringLiteral("Eliminar cita"))) << "a free line";

    // "Siguiente" goes on in the shown day, from the line after the cursor.
    AgendaSearchPanel& panel = tab->searchPanel();
    auto* duration = child<QComboBox>(panel, "CbDuracion");
    duration->setCurrentIndex(duration->findText(QStringLiteral(" 30 min")));
    tab->setCurrentLine(0);
    tab->BusquedaAvanzada(true);
    EXPECT_EQ(tab->book().shownDay(), kToday);
    // Searching from ANA's 09:00 line, "Siguiente" stops at 09:30 of the shown day.
    EXPECT_EQ(cell(*tab, tab->currentLine(), DayListModel::Hora), QStringLiteral("09:30"));

    tab->calendar().nextMonth(); // March: its 14th is a Sunday as well
    ASSERT_EQ(tab->calendar().Mes(), 3);
    // Queues the answer for the next text prompt.
    ui->thenInput(QStringLiteral("congreso"));
    tab->PonerTextoATodos();
    // Every free line of the shown day: 09:30, 10:00, 10:30 and the three afternoon slots. The
    // text is stored in capitals.
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=-1 and fecha=?"),
                    {QDateTime(kToday, QTime(0, 0))}),
              6)
        << "every free slot of the shown day";
    EXPECT_EQ(cell(*tab, 1, DayListModel::Paciente), QStringLiteral("CONGRESO"));
    EXPECT_EQ(tab->calendar().Mes(), 3) << "the month on screen stays";
    // Removing asks for the text again; it is given in lower case, as entered.
    ui->thenInput(QStringLiteral("congreso"));
    tab->QuitarTextoATodos();
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=-1")), 0);
    EXPECT_EQ(cell(*tab, 1, DayListModel::Paciente), QString());
    // Every queued answer was used.
    EXPECT_TRUE(ui->scriptFinished());
}

TEST_F(BookScreensTest, BlockingTextsAreAskedForCheckedAndKeptOffOtherTabsStaleViews) {
    book(kToday, "09:30", QStringLiteral("ANA"));
    TfAgendaTabs window(*dm, context);
    TfAgenda* first = window.AddTab();
    first->start();
    TfAgenda* second = window.AddTab();
    second->start();
    first->setCurrentLine(0);
    // The continuation mark cannot be a blocking text.
    ui->thenInput(QStringLiteral("* * * * *"));
    first->PonerTextoATodos();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Este texto no se puede utilizar. Elija otro."));
    // Thirty-one characters; thirty is the most allowed.
    ui->thenInput(QString(31, u'X'));
    first->PonerTextoATodos();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("El texto no puede tener más de 30 caracteres."));
    ui->thenInput(QStringLiteral("vacaciones"));
    first->PonerTextoATodos();
    // ANA holds 09:30, so six lines are left free.
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=-1 and nombre='VACACIONES'")),
              6);
    // The second tab shows the text without a refresh.
    EXPECT_EQ(cell(*second, 0, DayListModel::Paciente), QStringLiteral("VACACIONES"))
        << "the other tab follows";

    second->setCurrentLine(0);
    // Different capitals still match the stored "VACACIONES".
    ui->thenInput(QStringLiteral("Vacaciones"));
    second->QuitarTextoATodos();
    // Only the blocking lines are deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 1) << "ANA's appointment stays";
    EXPECT_EQ(cell(*first, 0, DayListModel::Paciente), QString());
    EXPECT_TRUE(ui->scriptFinished());
}

TEST_F(BookScreensTest, TheDayListAndTheReminderSheetPrint) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "pdftotext is not installed";
    // The agenda's notes are stored as bytes and printed under the day.
    sql(QStringLiteral("update agendas set obs=? where id=?"), {QByteArray("Martes en la sala 2"), gil});
    sql(QStringLiteral("insert into config (id, logo) values (1, ?)"), {defaultLogo()});
    book(kToday, "09:00", QStringLiteral("ANA"), 3, 30, QStringLiteral("S"));
    book(kToday, "09:30", QStringLiteral("EVA"));
    auto tab = openTab();
    const QString pdf = templates.path() + QStringLiteral("/dia.pdf");
    tab->setPdfOutput(pdf);
    tab->ImprimirDia();
    const QStringList pages = pvtest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // Free afternoon slots such as 16:40 are printed too.
    for (const char* expected : {"Agenda DR. GIL", "lunes 14 diciembre 2026", "Martes en la sala 2",
                                 "GIL, ANA", "GIL, EVA", "MUTUA", "Motivo: Revisión", "911000111", "16:40"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("1 ?/ ?1")))) << "the page numbers";
    // The print time comes from the fixed clock: 09:00 prints as "9:00".
    EXPECT_TRUE(pages[0].contains(QStringLiteral("14/12/2026 9:00"))) << "when it was printed";

    tab->setCurrentLine(0);
    tab->ImprimirCita();
    // Before the default templates are written, the reminder sheet reports the full path of the
    // missing template.
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("No se ha encontrado la plantilla ") +
                                           context.templatesFolder + kAppointmentFile);
    writeMissingDefaultTemplates(context.templatesFolder);
    const QString reminder = templates.path() + QStringLiteral("/cita.pdf");
    tab->setPdfOutput(reminder);
    tab->setCurrentLine(1); // EVA
    tab->ImprimirCita();
    const QStringList sheet = pvtest::pdfPages(reminder);
    ASSERT_EQ(sheet.size(), 1);
    // The greeting appears twice on the single page.
    EXPECT_EQ(sheet[0].count(QStringLiteral("Estimado/a GIL, EVA")), 2) << sheet[0].toStdString();
    EXPECT_TRUE(
        sheet[0].contains(QStringLiteral("Le recordamos que el lunes 14 diciembre 2026 a las 09:30")));
    EXPECT_TRUE(sheet[0].contains(QStringLiteral("tiene cita con el Dr. DR. GIL")));

    tab->setCurrentLine(3); // a free slot
    tab->ImprimirCita();
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Seleccione una cita"));
}

TEST_F(BookScreensTest, TheTabsChoicesAreKeptForTheNextTime) {
    {
        TfAgendaTabs window(*dm, context);
        TfAgenda* tab = window.AddTab();
        tab->start();
        child<QCheckBox>(*tab, "CbNumVisitas")->setChecked(true);
        child<QPushButton>(*tab, "BbBusquedaAvanzada")->setChecked(true);
        // The tab's choices are checked in the ini file after accept().
        window.accept();
    }
    const IniFile ini(context.iniPath);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Agenda"), QStringLiteral("NumVisitas"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Agenda"), QStringLiteral("BusAvanzada"), false));
    auto tab = openTab();
    EXPECT_TRUE(child<QCheckBox>(*tab, "CbNumVisitas")->isChecked());
    // With BusAvanzada saved, a new tab opens with the search panel showing.
    EXPECT_TRUE(tab->searchPanel().isVisibleTo(tab.get()));
}

} // namespace
