// The appointment book of two workstations on the loopback server, each with its own data module
// and its own tab on the same agenda and day: what one books shows on the other at its next
// refresh (and when its window comes back to the front) with the day's count, a blocking text
// never takes a slot booked meanwhile, taking a text off never takes a patient's appointment, a
// failure at the last slot of a blocking text leaves nothing of it (nor of its web-agenda queue),
// and an agenda deleted elsewhere leaves the tab working and takes no blocking text.

#include "agendatestdata.h"
#include "messaging/smsfixture.h"
#include "support/programfolder.h"
#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "agenda/agendabook.h"
#include "agenda/agendasetup.h"
#include "agenda/agendastore.h"
#include "agenda/daylistmodel.h"
#include "agenda/tfagenda.h"
#include "agenda/tfrcalendario.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "platform/fb/fieldvalue.h"
#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

const QDate kToday(2026, 12, 14); // a Monday
// The slots of a Monday: mornings 09:00-11:00 by 30, afternoons 16:00-17:00 by 20.
const QStringList kMondaySlots({"09:00", "09:30", "10:00", "10:30", "16:00", "16:20", "16:40"});

// One workstation: its data module and, once opened, its tab of the book.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials) {}
    Tdm dm;
    std::unique_ptr<TfAgenda> tab;
};

class BookTwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        if (HasFatalFailure())
            return;
        runState().CurrentUserId = -1; // the administrator
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
        a = std::make_unique<Workstation>(run, credentials());
        b = std::make_unique<Workstation>(run, credentials());
        {
            AgendaStore store(a->dm);
            FixedSchedule s = store.fixedSchedule(gil);
            for (int d = 1; d <= 5; ++d)
                s.weekday(d) = {true, {hm("09:00"), hm("11:00"), 30}, {hm("00:00"), hm("00:00"), 30}};
            s.weekday(1).afternoon = {hm("16:00"), hm("17:00"), 20};
            store.saveFixedSchedule(gil, s);
        }
        context.user = -1;
        context.userName = QStringLiteral("Administrador");
        context.templatesFolder = folder.path() + u'/';
        context.iniPath = folder.path() + QStringLiteral("/pulvana.ini");
    }
    void TearDown() override {
        b.reset();
        a.reset();
        setClock(nullptr);
        ServerDatabasesTest::TearDown();
    }

    // A practitioner with its agenda, committed as a third workstation would; its number.
    int addOwner(const QString& name) { return pvtest::addAgendaOwner(run.PathDb, credentials(), name); }
    // The agenda's account on the web agenda, switched on, and the practice's service address:
    // the tabs opened from now on queue their changes.
    void synchronise() {
        sql(QStringLiteral(
                "update agendas set usuwagenda='gil', pwdwagenda='secreto', swwagenda='S' where id=?"),
            {gil});
        context.webAgendaUrl = QStringLiteral("https://agenda.example.org/");
        context.startWebSync = [this] { ++runsAsked; };
    }
    int runsAsked = 0; // synchronisation runs the tabs asked for

    TfAgenda& open(Workstation& w) {
        w.tab = std::make_unique<TfAgenda>(w.dm, context);
        w.tab->resize(1100, 700);
        w.tab->start();
        return *w.tab;
    }
    // An appointment (historia -1: a blocking text) written by a workstation in its own unit of
    // work; its number.
    int bookOn(Workstation& w, const QDate& date, const char* hhmm, const QString& name, int historia = 15,
               const QString& surname = QStringLiteral("ROS")) {
        fb::UnitOfWork unit(w.dm.mainDatabase());
        const int id = static_cast<int>(fb::value::toInt64(
            fb::queryValue(unit.main(), QStringLiteral("select gen_id(idapuntes,1) from rdb$database"))));
        fb::execute(unit.main(),
                    QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, historia, "
                                   "nombre, app1) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, gil, QDateTime(date, QTime(0, 0)), QString::fromLatin1(hhmm).left(2),
                     QString::fromLatin1(hhmm).mid(3, 2), historia, name, surname});
        unit.commit();
        return id;
    }
    int count(const QString& sqlText, const std::vector<QVariant>& params = {}) {
        return committed(sqlText, params).toInt();
    }
    // The committed rows of a day at a time ("HH:MM"), as "historia:nombre".
    QStringList rowsAt(const QDate& date, const char* hhmm) {
        fb::Attachment db = fb::Attachment::attach(run.PathDb, credentials());
        fb::Transaction tr(db, fb::TransactionOptions::readOnlyCommitted());
        QStringList out;
        for (const auto& r :
             fb::queryRows(tr,
                           QStringLiteral("select historia, nombre from apuntes where "
                                          "idagenda=? and fecha=? and horaini=? and minini=? "
                                          "order by id"),
                           {gil, QDateTime(date, QTime(0, 0)), QString::fromLatin1(hhmm).left(2),
                            QString::fromLatin1(hhmm).mid(3, 2)}))
            out << QStringLiteral("%1:%2").arg(fb::value::toInt64(r.at(0))).arg(fb::value::toString(r.at(1)));
        return out;
    }
    static QString cell(const TfAgenda& tab, int row, int column) {
        return tab.grid().model()->index(row, column).data().toString();
    }
    // The grid's lines as "HH:MM name" (the separator as " ").
    static QStringList shownLines(const TfAgenda& tab) {
        QStringList out;
        for (int r = 0; r < tab.grid().model()->rowCount(); ++r)
            out << cell(tab, r, DayListModel::Hora) + u' ' + cell(tab, r, DayListModel::Paciente);
        return out;
    }
    // What the grid shows at a time; a test failure when the time has no line.
    static QString shownAt(const TfAgenda& tab, const QString& hhmm) {
        for (int r = 0; r < tab.grid().model()->rowCount(); ++r)
            if (cell(tab, r, DayListModel::Hora) == hhmm)
                return cell(tab, r, DayListModel::Paciente);
        ADD_FAILURE() << "no line at " << hhmm.toStdString();
        return {};
    }
    static int lineOf(const TfAgenda& tab, const QString& hhmm) {
        for (int r = 0; r < tab.grid().model()->rowCount(); ++r)
            if (cell(tab, r, DayListModel::Hora) == hhmm)
                return r;
        return -1;
    }
    // A day as the grid shows it when every slot holds the same name (the separator blank).
    static QStringList dayOf(const QString& name) {
        QStringList out;
        for (const QString& slot : kMondaySlots.mid(0, 4))
            out << slot + u' ' + name;
        out << QStringLiteral(" ");
        for (const QString& slot : kMondaySlots.mid(4))
            out << slot + u' ' + name;
        return out;
    }
    bool toldAnError(const QString& part) const {
        return std::any_of(ui->shown().begin(), ui->shown().end(), [&](const pvtest::ScriptedUi::Shown& s) {
            return s.kind == MessageKind::Error && s.text.contains(part);
        });
    }

    std::shared_ptr<FixedClock> clock;
    QTemporaryDir folder;
    BookContext context;
    int gil = 0;
    std::unique_ptr<Workstation> a, b;
};

TEST_F(BookTwoWorkstationsTest, AnAppointmentBookedElsewhereShowsAtTheNextRefreshWithTheDaysCount) {
    TfAgenda& theirs = open(*b);
    child<QCheckBox>(theirs, "CbNumVisitas")->setChecked(true);
    ASSERT_EQ(theirs.book().shownDay(), kToday);
    ASSERT_EQ(shownLines(theirs), dayOf(QString()));

    bookOn(*a, kToday, "09:30", QStringLiteral("ANA"));
    EXPECT_EQ(shownAt(theirs, QStringLiteral("09:30")), QString()) << "read once, until the next refresh";
    theirs.refresh();
    EXPECT_EQ(shownAt(theirs, QStringLiteral("09:30")), QStringLiteral("ROS, ANA"));
    EXPECT_EQ(theirs.calendar().month().cell(14).count, 1);
    EXPECT_EQ(theirs.book().month().dia(14).NumVisitas, 1);

    // Coming back to the front: an appointment between the slots adds its line, the cursor stays
    // on its time, and a blocking text shows without counting as a visit.
    theirs.setCurrentLine(lineOf(theirs, QStringLiteral("10:00")));
    bookOn(*a, kToday, "09:10", QStringLiteral("EVA"));
    bookOn(*a, kToday, "16:20", QStringLiteral("REUNION"), -1, QString());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&theirs, &activate);
    EXPECT_EQ(shownLines(theirs), QStringList({"09:00 ", "09:10 ROS, EVA", "09:30 ROS, ANA", "10:00 ",
                                               "10:30 ", " ", "16:00 ", "16:20 REUNION", "16:40 "}));
    EXPECT_EQ(cell(theirs, theirs.currentLine(), DayListModel::Hora), QStringLiteral("10:00"));
    EXPECT_EQ(theirs.calendar().month().cell(14).count, 2);
    EXPECT_EQ(theirs.book().month().dia(14).NumVisitas, 2);

    // Their appointment taken off elsewhere goes from the list and the count.
    sql(QStringLiteral("delete from apuntes where nombre='ANA'"));
    theirs.refresh();
    EXPECT_EQ(shownAt(theirs, QStringLiteral("09:30")), QString());
    EXPECT_EQ(theirs.calendar().month().cell(14).count, 1);
}

TEST_F(BookTwoWorkstationsTest, TheStoreSkipsAndCountsTheSlotsBookedSinceTheDayWasRead) {
    AgendaBook book(b->dm, QString());
    book.loadAgendas(-1);
    ASSERT_TRUE(book.selectAgenda(gil, kToday));
    QStringList free;
    for (const DayLine& l : book.day().lines)
        if (l.id == 0 && l.texto.isEmpty())
            free << l.hora;
    ASSERT_EQ(free, kMondaySlots);

    bookOn(*a, kToday, "09:30", QStringLiteral("ANA"));
    bookOn(*a, kToday, "16:40", QStringLiteral("LUIS"));
    const BlockingTextResult result =
        book.store().putBlockingText(gil, kToday, free, QStringLiteral("BAJA"), false);
    EXPECT_EQ(result.written, 5);
    EXPECT_EQ(result.takenMeanwhile, 2);
    EXPECT_EQ(rowsAt(kToday, "09:30"), QStringList({"15:ANA"}));
    EXPECT_EQ(rowsAt(kToday, "16:40"), QStringList({"15:LUIS"}));
    EXPECT_EQ(rowsAt(kToday, "09:00"), QStringList({"-1:BAJA"}));
    book.refresh();
    EXPECT_EQ(book.month().dia(14).NumVisitas, 2) << "the texts are no visits";
}

TEST_F(BookTwoWorkstationsTest, ABlockingTextKeepsTheSlotBookedMeanwhileAndSaysSo) {
    TfAgenda& theirs = open(*b);
    ASSERT_EQ(shownAt(theirs, QStringLiteral("09:30")), QString());
    theirs.setCurrentLine(0);

    bookOn(*a, kToday, "09:30", QStringLiteral("ANA"));
    ui->clear();
    ui->thenInput(QStringLiteral("vacaciones"));
    theirs.PonerTextoATodos();
    EXPECT_TRUE(ui->scriptFinished());
    EXPECT_EQ(rowsAt(kToday, "09:30"), QStringList({"15:ANA"})) << "never double-booked";
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=-1 and nombre='VACACIONES'")),
              6);
    QStringList expected = dayOf(QStringLiteral("VACACIONES"));
    expected[1] = QStringLiteral("09:30 ROS, ANA");
    EXPECT_EQ(shownLines(theirs), expected) << "the list is read again";
    // The list showed 09:30 free when the text was asked for: the user hears that one slot kept
    // the appointment another workstation gave meanwhile.
    const bool told =
        std::any_of(ui->shown().begin(), ui->shown().end(), [](const pvtest::ScriptedUi::Shown& s) {
            return s.kind == MessageKind::Information &&
                   s.text.startsWith(QStringLiteral("Otro puesto ha dado cita"));
        });
    EXPECT_TRUE(told) << ui->texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(BookTwoWorkstationsTest, TakingATextOffLeavesTheOtherWorkstationsPatientsAndOtherTexts) {
    synchronise();
    TfAgenda& theirs = open(*b); // shows the day before anything is written to it
    TfAgenda& mine = open(*a);
    bookOn(*a, kToday, "09:00", QStringLiteral("VACACIONES"), 15, QString());  // a patient of that name
    bookOn(*a, kToday, "09:10", QStringLiteral(" vacaciones"), -1, QString()); // a text written by hand
    bookOn(*a, kToday, "16:40", QStringLiteral("Baja"), -1, QString());
    bookOn(*a, kToday.addDays(1), "09:00", QStringLiteral("VACACIONES"), -1, QString());
    mine.refresh();
    mine.setCurrentLine(0);
    ui->thenInput(QStringLiteral("Vacaciones"));
    mine.PonerTextoATodos();
    ASSERT_EQ(count(QStringLiteral(
                  "select count(*) from apuntes where historia=-1 and upper(trim(nombre))='VACACIONES'")),
              7);
    const int queued = count(QStringLiteral("select count(*) from wagenda"));
    EXPECT_EQ(queued, 5) << "one queue row per text written";
    EXPECT_EQ(runsAsked, 1) << "and a synchronisation run";

    theirs.setCurrentLine(0);
    ui->thenInput(QStringLiteral("vacaciones"));
    theirs.QuitarTextoATodos();
    EXPECT_TRUE(ui->scriptFinished());
    EXPECT_EQ(rowsAt(kToday, "09:00"), QStringList({"15:VACACIONES"})) << "a patient's appointment stays";
    EXPECT_EQ(rowsAt(kToday, "16:40"), QStringList({"-1:Baja"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=-1 and fecha=?"),
                    {QDateTime(kToday, QTime(0, 0))}),
              1);
    EXPECT_EQ(rowsAt(kToday.addDays(1), "09:00"), QStringList({"-1:VACACIONES"})) << "only the shown day";
    EXPECT_EQ(count(QStringLiteral("select count(*) from wagenda where accion='B'")), 6);
    EXPECT_EQ(runsAsked, 2);
    EXPECT_EQ(shownLines(theirs), QStringList({"09:00 VACACIONES", "09:30 ", "10:00 ", "10:30 ", " ",
                                               "16:00 ", "16:20 ", "16:40 Baja"}));
}

TEST_F(BookTwoWorkstationsTest, AFailureAtTheLastSlotLeavesNoTextAndNothingQueued) {
    synchronise();
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral("create trigger apuntes_fin for apuntes before insert as begin "
                       "if (new.horaini = '16' and new.minini = '40') then exception NO_HOY; end"));
    TfAgenda& theirs = open(*b);
    ASSERT_EQ(theirs.findChild<QLabel*>(QStringLiteral("LbWagenda"))->text(),
              QStringLiteral("Esta agenda se sincroniza con su agenda web."));
    theirs.setCurrentLine(0);
    ui->thenInput(QStringLiteral("congreso"));
    theirs.PonerTextoATodos();
    EXPECT_TRUE(toldAnError(QStringLiteral("Hoy no se escribe"))) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from wagenda")), 0);
    EXPECT_EQ(shownLines(theirs), dayOf(QString()));

    sql(QStringLiteral("drop trigger apuntes_fin"));
    ui->thenInput(QStringLiteral("congreso"));
    theirs.PonerTextoATodos();
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=-1 and nombre='CONGRESO'")),
              7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from wagenda w join apuntes a on a.id=w.idapu "
                                   "where w.accion='A' and w.idagenda=?"),
                    {gil}),
              7);
    EXPECT_EQ(shownLines(theirs), dayOf(QStringLiteral("CONGRESO")));
}

TEST_F(BookTwoWorkstationsTest, AnAgendaDeletedElsewhereLeavesTheTabWorking) {
    TfAgenda& theirs = open(*b);
    bookOn(*a, kToday, "09:30", QStringLiteral("ANA"));
    sql(QStringLiteral("delete from agendas where id=?"), {gil});
    sql(QStringLiteral("delete from medicos where id=?"), {gil});

    // A refresh reads the month anew: the agenda has no schedule left, so the day shows no slots,
    // only the appointment still written for it (out of the schedule), and nothing is reported.
    ui->clear();
    theirs.refresh();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&theirs, &activate);
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_EQ(shownAt(theirs, QStringLiteral("09:30")), QStringLiteral("ROS, ANA"));
    EXPECT_EQ(theirs.grid().model()->rowCount(), 1);
    EXPECT_FALSE(theirs.book().month().dia(14).Trabaja);

    // Any other month is read anew: the agenda has no consultation days any more.
    theirs.showDay(QDate(2027, 1, 4)); // a Monday
    EXPECT_EQ(theirs.grid().model()->rowCount(), 0);
    EXPECT_FALSE(theirs.book().month().dia(4).Trabaja);

    // The book opened again no longer offers it.
    TfAgenda& again = open(*a);
    EXPECT_TRUE(ui->shown().back().text.startsWith(QStringLiteral("No tiene ninguna agenda creada.")));
    EXPECT_EQ(again.book().agenda(), 0);
    EXPECT_TRUE(again.book().agendaList().empty());
    EXPECT_EQ(again.grid().model()->rowCount(), 0);
}

TEST_F(BookTwoWorkstationsTest, ABlockingTextIsNeverWrittenToAnAgendaDeletedElsewhere) {
    synchronise();
    TfAgenda& theirs = open(*b);
    sql(QStringLiteral("delete from agendas where id=?"), {gil});
    sql(QStringLiteral("delete from medicos where id=?"), {gil});
    theirs.setCurrentLine(0);
    ui->clear();
    ui->thenInput(QStringLiteral("baja"));
    theirs.PonerTextoATodos();
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 0) << "no rows of a missing agenda";
    EXPECT_EQ(count(QStringLiteral("select count(*) from wagenda")), 0);
    // The user is told why nothing was written.
    ASSERT_EQ(ui->shown().size(), 2u) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Warning);
    EXPECT_EQ(ui->shown().back().text,
              QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.\n\n"
                             "No se ha hecho nada."));
}

// The receptionist browses the months with ‹ › (on the phone, say) while the book reads itself
// again every minute and when its window comes back to the front: the month on screen stays, with
// what the other workstation booked in it meanwhile, and the shown day keeps its list (read again
// too), its cursor and its scroll, twelve months ahead and back.
TEST_F(BookTwoWorkstationsTest, TheMonthOnScreenStaysThroughTheRefreshes) {
    // The shown day with 5-minute slots all morning, so that its list scrolls.
    {
        AgendaStore store(a->dm);
        store.saveExceptionRange(gil, kToday, kToday, {true, true, true, true, true, true, true}, true,
                                 {hm("08:00"), hm("14:00"), 5}, {hm("00:00"), hm("00:00"), 30}, false);
    }
    TfAgenda& theirs = open(*b);
    child<QCheckBox>(theirs, "CbNumVisitas")->setChecked(true);
    theirs.resize(1100, 600);
    theirs.show();
    ASSERT_EQ(theirs.book().shownDay(), kToday);
    ASSERT_EQ(theirs.grid().model()->rowCount(), 72);
    theirs.setCurrentLine(lineOf(theirs, QStringLiteral("12:00")));
    QScrollBar* scroll = theirs.grid().verticalScrollBar();
    ASSERT_GT(scroll->value(), 0) << "the list scrolled to the cursor";
    const int scrolled = scroll->value();
    QStringList day = shownLines(theirs);
    auto* timer = theirs.findChild<QTimer*>(QStringLiteral("TmRefresco"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    int ticks = 0;
    // Every other minute the timer fires, the others the window comes back to the front.
    const auto refreshed = [&] {
        if (++ticks % 2 == 0) {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&theirs, &activate);
        } else {
            ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
        }
    };
    const auto stays = [&](const QDate& month) {
        SCOPED_TRACE(month.toString(QStringLiteral("MM/yyyy")).toStdString());
        EXPECT_EQ(theirs.calendar().Ano(), month.year());
        EXPECT_EQ(theirs.calendar().Mes(), month.month());
        EXPECT_EQ(theirs.book().month().Ano, month.year());
        EXPECT_EQ(theirs.book().month().Mes, month.month());
        EXPECT_EQ(theirs.book().shownDay(), kToday);
        EXPECT_EQ(shownLines(theirs), day);
        EXPECT_EQ(cell(theirs, theirs.currentLine(), DayListModel::Hora), QStringLiteral("12:00"));
        EXPECT_EQ(scroll->value(), scrolled);
    };
    const QDate march(2027, 3, 1);
    for (int i = 1; i <= 12; ++i) {
        theirs.calendar().nextMonth();
        const QDate month = QDate(2026, 12, 1).addMonths(i);
        if (month == march)
            bookOn(*a, QDate(2027, 3, 15), "09:00", QStringLiteral("ANA"));
        refreshed();
        stays(month);
        if (month == march) {
            EXPECT_EQ(theirs.calendar().month().cell(15).count, 1)
                << "the other workstation's booking in the month on screen";
        }
    }
    // Booked elsewhere on the shown day while another month is on screen: the list shows it.
    bookOn(*a, kToday, "13:00", QStringLiteral("EVA"));
    day[lineOf(theirs, QStringLiteral("13:00"))] = QStringLiteral("13:00 ROS, EVA");
    for (int i = 11; i >= 0; --i) {
        theirs.calendar().previousMonth();
        refreshed();
        stays(QDate(2026, 12, 1).addMonths(i));
    }
    EXPECT_EQ(theirs.calendar().month().cell(14).background, calendarcolour::kSelected);
    EXPECT_EQ(theirs.calendar().month().cell(14).count, 1);
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
}

} // namespace

namespace {

// One workstation sends the day's reminders while the other deleted one of its appointments: the
// messages of the list the user reviewed go out, and the marks pass over the deleted appointment.
class BookRemindersTwoWorkstationsTest : public BookTwoWorkstationsTest {
protected:
    void SetUp() override {
        BookTwoWorkstationsTest::SetUp();
        if (HasFatalFailure())
            return;
        sms.install(smsFolder);
        sms.peer.answerByDefault({200, "Res=1"});
    }
    void TearDown() override {
        sms.config.reset();
        BookTwoWorkstationsTest::TearDown();
    }
    void giveMobile(int id, const char* movil) {
        sql(QStringLiteral("update apuntes set movil=? where id=?"), {QString::fromLatin1(movil), id});
    }

    pvtest::ProgramFolder smsFolder{pvtest::ProgramFolder::Databases::None};
    pvtest::SmsAccountSetup sms;
};

TEST_F(BookRemindersTwoWorkstationsTest, TheMarksPassOverAnAppointmentDeletedElsewhere) {
    const int ana = bookOn(*a, kToday, "09:00", QStringLiteral("ANA"));
    const int eva = bookOn(*a, kToday, "10:00", QStringLiteral("EVA"));
    giveMobile(ana, "654321987");
    giveMobile(eva, "611222333");
    TfAgenda& mine = open(*a);
    open(*b);
    sql(QStringLiteral("delete from apuntes where id=?"), {eva});
    mine.setDialogRunner([](QDialog& window) {
        if (window.objectName() == u"Tfplsms") {
            child<QPlainTextEdit>(window, "MemoTexto")->setPlainText(QStringLiteral("Cita a las [Hora]"));
            child<QPushButton>(window, "BbContinuar")->click();
        } else {
            child<QPushButton>(window, "BbEnviar")->click();
        }
    });
    mine.EnviarSms();
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("select smsenviado from apuntes where id=?"), {ana}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where id=?"), {eva}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from smslog where tipo='AGM'")), 2);
    b->tab->refresh();
    EXPECT_EQ(b->tab->grid().model()->index(0, DayListModel::Sms).data().toString(), QStringLiteral("Sms"));
}

} // namespace
