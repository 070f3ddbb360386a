// Appointments given, changed, moved and deleted from two workstations on the loopback server,
// each with its own data module, its own tab of the book and its own cut buffer, on the same
// agenda and day. A slot is booked once however stale the other view; an appointment cut on both
// is moved once by the first paste and never copied; a deletion or a change made on a stale view
// never takes what the other workstation wrote; a failure at the last step of a unit of work
// (the web-agenda queue row) leaves the appointment as it was; and a paste still warns of a visit
// too soon after the last one.

#include "agendatestdata.h"
#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "agenda/agendastore.h"
#include "agenda/appointmentrules.h"
#include "agenda/appointmentstore.h"
#include "agenda/daylistmodel.h"
#include "agenda/tfagapunte.h"
#include "agenda/tfagenda.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "patients/patientrules.h"
#include "platform/fb/fieldvalue.h"
#include "platform/runtime/clock.h"

#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <utility>

using namespace pv;
using pvtest::child;
using pvtest::hm;

namespace {

const QDate kToday(2026, 12, 14); // a Monday

const QString kSlotTaken =
    QStringLiteral("Este hueco ya ha sido ocupado por otro usuario o desde otra pestaña de la agenda.");
const QString kNotAsShown = QStringLiteral(
    "Los datos que hay actualmente en la base de datos no coinciden con los que tiene en pantalla");
const QString kGone = QStringLiteral("Este apunte ya no existe.");
const QString kChangedAfterCut =
    QStringLiteral("Esta cita ha sido cambiada o borrada por otro usuario o desde otra pestaña de la agenda "
                   "después de cortarla.");
const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");
const QString kNotSaved = QStringLiteral("La cita no se ha guardado.");

// The scripted answers, and what another workstation does while a question is on the screen.
class QuestionTimeUi : public pvtest::ScriptedUi {
public:
    std::function<void()> whileAsking; // once, at the next question

    Answer ask(MessageKind kind, const QString& caption, const QString& text,
               const std::vector<Answer>& buttons, Answer defaultAnswer) override {
        if (whileAsking)
            std::exchange(whileAsking, nullptr)();
        return ScriptedUi::ask(kind, caption, text, buttons, defaultAnswer);
    }
};

// One workstation: its data module, its cut buffer (a book window of its own) and, once opened,
// its tab of the book.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials) {}
    Tdm dm;
    CopyPaste buffer;
    std::unique_ptr<TfAgenda> tab;
};

// What is typed into the appointment form's fields, by their names.
using Typed = std::vector<std::pair<const char*, QString>>;

class AppointmentTwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        if (HasFatalFailure())
            return;
        auto service = std::make_unique<QuestionTimeUi>();
        questions = service.get();
        ui = questions;
        setUi(std::move(service));
        runState().CurrentUserId = -1; // the administrator
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
        a = std::make_unique<Workstation>(run, credentials());
        b = std::make_unique<Workstation>(run, credentials());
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

    // A practitioner with its agenda and the schedule of every weekday (09:00-11:00 by 30, and on
    // Mondays 16:00-17:00 by 20), committed as a third workstation would; its number.
    int addOwner(const QString& name) {
        const int id = pvtest::addAgendaOwner(run.PathDb, credentials(), name);
        Tdm dm(run, credentials());
        AgendaStore store(dm);
        FixedSchedule s = store.fixedSchedule(id);
        for (int d = 1; d <= 5; ++d)
            s.weekday(d) = {true, {hm("09:00"), hm("11:00"), 30}, {hm("00:00"), hm("00:00"), 30}};
        s.weekday(1).afternoon = {hm("16:00"), hm("17:00"), 20};
        store.saveFixedSchedule(id, s);
        return id;
    }
    // The agenda's account on the web agenda, switched on: the tabs opened from now on queue
    // their changes in one unit with them.
    void synchronise() {
        sql(QStringLiteral(
                "update agendas set usuwagenda='gil', pwdwagenda='secreto', swwagenda='S' where id=?"),
            {gil});
        context.webAgendaUrl = QStringLiteral("https://agenda.example.org/");
    }

    // The workstation's tab on the agenda at today, read now.
    TfAgenda& open(Workstation& w) {
        w.buffer = CopyPaste{};
        w.tab = std::make_unique<TfAgenda>(w.dm, context, &w.buffer);
        w.tab->resize(1100, 700);
        w.tab->start();
        EXPECT_TRUE(w.tab->selectAgenda(gil, kToday));
        return *w.tab;
    }
    // An appointment of patient 15 (ROS, first name given) written by a workstation in a unit of
    // work of its own; its number.
    int bookOn(Workstation& w, const char* hhmm, const QString& name, int seguro = 0) {
        fb::UnitOfWork unit(w.dm.mainDatabase());
        const int id = static_cast<int>(fb::value::toInt64(
            fb::queryValue(unit.main(), QStringLiteral("select gen_id(idapuntes,1) from rdb$database"))));
        fb::execute(
            unit.main(),
            QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre, "
                           "app1, primera, tiempo, seguro) values (?, ?, ?, ?, ?, 15, ?, 'ROS', '.', "
                           "30, ?)"),
            {id, gil, QDateTime(kToday, QTime(0, 0)), QString::fromLatin1(hhmm).left(2),
             QString::fromLatin1(hhmm).mid(3, 2), name, seguro});
        unit.commit();
        return id;
    }
    // Back to an empty book between the cases of a test.
    void reset() {
        sql(QStringLiteral("delete from apuntes"));
        sql(QStringLiteral("delete from wagenda"));
        ui->clear();
    }

    // The appointment form as the user fills it in: whatever the other workstation does while it is
    // open, the fields typed, then "Guardar"; the number saved, or 0 (the form stays open).
    TfAgenda::FormRunner form(Workstation& w, Typed typed, std::function<void()> meanwhile = {}) {
        return [this, &w, typed, meanwhile](AppointmentEditor& editor) {
            ++formsOpened;
            Tfagapunte shown(w.dm, editor, w.tab->book().swMedicoWagenda());
            if (meanwhile)
                meanwhile();
            for (const auto& [field, text] : typed)
                if (auto* edit = child<QLineEdit>(shown, field))
                    edit->setText(text);
            shown.Guardar();
            return shown.Modificado();
        };
    }
    // The line at a time opened (double click) with the form filled in.
    void openAt(Workstation& w, const char* hhmm, Typed typed, std::function<void()> meanwhile = {}) {
        w.tab->setFormRunner(form(w, std::move(typed), std::move(meanwhile)));
        at(w, hhmm);
        w.tab->abrirLinea();
    }
    void cutAt(Workstation& w, const char* hhmm) {
        at(w, hhmm);
        w.tab->Cortar();
    }
    void pasteAt(Workstation& w, const char* hhmm) {
        at(w, hhmm);
        w.tab->Pegar();
    }
    // "Eliminar" on the line at a time; the question, when asked, is answered by the script.
    void deleteAt(Workstation& w, const char* hhmm) {
        at(w, hhmm);
        w.tab->EliminarCita();
    }
    static void at(Workstation& w, const char* hhmm) {
        const int line = lineOf(*w.tab, QString::fromLatin1(hhmm));
        ASSERT_GE(line, 0) << hhmm;
        w.tab->setCurrentLine(line);
    }

    int count(const QString& sqlText, const std::vector<QVariant>& params = {}) {
        return committed(sqlText, params).toInt();
    }
    // Every committed appointment as "dd/MM HH:MM NOMBRE|TELEFONO|MOTIVOC", by date and time.
    QStringList stored() {
        fb::Attachment db = fb::Attachment::attach(run.PathDb, credentials());
        fb::Transaction tr(db, fb::TransactionOptions::readOnlyCommitted());
        QStringList out;
        for (const auto& r :
             fb::queryRows(tr, QStringLiteral("select fecha, horaini, minini, nombre, telefono, "
                                              "motivoc from apuntes order by fecha, horaini, "
                                              "minini, id")))
            out << fb::value::toDateTime(r.at(0)).toString(QStringLiteral("dd/MM")) + u' ' +
                       fb::value::toString(r.at(1)).trimmed() + u':' +
                       fb::value::toString(r.at(2)).trimmed() + u' ' + fb::value::toString(r.at(3)) + u'|' +
                       fb::value::toString(r.at(4)) + u'|' + fb::value::toString(r.at(5));
        return out;
    }

    static QString cell(const TfAgenda& tab, int row, int column) {
        return tab.grid().model()->index(row, column).data().toString();
    }
    static int lineOf(const TfAgenda& tab, const QString& hhmm) {
        for (int r = 0; r < tab.grid().model()->rowCount(); ++r)
            if (cell(tab, r, DayListModel::Hora) == hhmm)
                return r;
        return -1;
    }
    // What the grid shows at a time; a test failure when the time has no line.
    static QString shownAt(const TfAgenda& tab, const QString& hhmm) {
        const int line = lineOf(tab, hhmm);
        if (line < 0) {
            ADD_FAILURE() << "no line at " << hhmm.toStdString();
            return {};
        }
        return cell(tab, line, DayListModel::Paciente);
    }
    bool told(MessageKind kind, const QString& start) const {
        return std::any_of(ui->shown().begin(), ui->shown().end(), [&](const pvtest::ScriptedUi::Shown& s) {
            return s.kind == kind && s.text.startsWith(start);
        });
    }
    bool toldAnError() const {
        return std::any_of(ui->shown().begin(), ui->shown().end(),
                           [](const pvtest::ScriptedUi::Shown& s) { return s.kind == MessageKind::Error; });
    }
    std::string shownTexts() const { return ui->texts().join(QStringLiteral(" | ")).toStdString(); }

    QuestionTimeUi* questions = nullptr;
    std::shared_ptr<FixedClock> clock;
    QTemporaryDir folder;
    BookContext context;
    int gil = 0;
    int formsOpened = 0;
    std::unique_ptr<Workstation> a, b;
};

TEST_F(AppointmentTwoWorkstationsTest, ASlotIsBookedOnceWhetherTheOtherFormOpensAfterOrBefore) {
    open(*a);
    TfAgenda& theirs = open(*b);

    // Booked by A: B, still showing 09:00 free, is told when opening it and gets no form.
    openAt(*a, "09:00", {{"EdNombre", QStringLiteral("ANA")}, {"EdApp1", QStringLiteral("ROS")}});
    ASSERT_EQ(stored(), QStringList({"14/12 09:00 ANA||"}));
    ASSERT_EQ(shownAt(theirs, QStringLiteral("09:00")), QString()) << "B's view is stale";
    formsOpened = 0;
    ui->clear();
    openAt(*b, "09:00", {{"EdNombre", QStringLiteral("EVA")}});
    EXPECT_EQ(formsOpened, 0);
    EXPECT_EQ(ui->texts(), QStringList({kSlotTaken}));
    EXPECT_EQ(stored(), QStringList({"14/12 09:00 ANA||"}));
    EXPECT_EQ(shownAt(theirs, QStringLiteral("09:00")), QStringLiteral("ROS, ANA")) << "read again";
    EXPECT_EQ(cell(theirs, theirs.currentLine(), DayListModel::Hora), QStringLiteral("09:00"));

    // B's form already open when A books: B's save is refused, nothing is written over A's.
    ui->clear();
    openAt(*b, "09:30", {{"EdNombre", QStringLiteral("EVA")}}, [&] {
        openAt(*a, "09:30", {{"EdNombre", QStringLiteral("LUIS")}, {"EdApp1", QStringLiteral("GIL")}});
    });
    EXPECT_TRUE(told(MessageKind::Warning, kSlotTaken)) << shownTexts();
    EXPECT_FALSE(toldAnError()) << shownTexts();
    EXPECT_EQ(stored(), QStringList({"14/12 09:00 ANA||", "14/12 09:30 LUIS||"}));
    EXPECT_EQ(shownAt(theirs, QStringLiteral("09:30")), QStringLiteral("GIL, LUIS"));
}

TEST_F(AppointmentTwoWorkstationsTest, AnAppointmentCutOnBothIsMovedOnceByTheFirstPaste) {
    // B pastes into a slot its stale view shows free, into the slot A pasted into, and back into the
    // appointment's own old line.
    for (const char* target : {"10:30", "10:00", "09:00"}) {
        SCOPED_TRACE(target);
        reset();
        const int ana = bookOn(*a, "09:00", QStringLiteral("ANA"));
        TfAgenda& mine = open(*a);
        TfAgenda& theirs = open(*b);
        cutAt(*a, "09:00");
        cutAt(*b, "09:00");
        ASSERT_EQ(a->buffer.Id, ana);
        ASSERT_EQ(b->buffer.Id, ana);

        pasteAt(*a, "10:00");
        ASSERT_EQ(stored(), QStringList({"14/12 10:00 ANA||"}));
        EXPECT_EQ(a->buffer.Id, 0);
        EXPECT_EQ(shownAt(mine, QStringLiteral("10:00")), QStringLiteral("ROS, ANA"));

        pasteAt(*b, target);
        EXPECT_TRUE(told(MessageKind::Warning, kChangedAfterCut)) << shownTexts();
        EXPECT_FALSE(toldAnError()) << shownTexts();
        EXPECT_EQ(stored(), QStringList({"14/12 10:00 ANA||"})) << "once, and where A put it";
        EXPECT_EQ(b->buffer.Id, 0) << "nothing left to paste";
        EXPECT_EQ(shownAt(theirs, QStringLiteral("09:00")), QString());
        EXPECT_EQ(shownAt(theirs, QStringLiteral("10:00")), QStringLiteral("ROS, ANA"));
        EXPECT_EQ(shownAt(theirs, QStringLiteral("10:30")), QString());
        EXPECT_TRUE(ui->scriptFinished());
    }
}

TEST_F(AppointmentTwoWorkstationsTest, AnAppointmentDeletedElsewhereIsNeverPastedAsACopy) {
    const int sol = addOwner(QStringLiteral("DR. SOL"));
    struct Case {
        const char* name;
        bool toAnotherAgenda; // asks whether to change the practitioner
        std::function<void(int ana)> deleteBeforePaste;
        std::function<void(int ana)> deleteWhileAsked;
    };
    const std::vector<Case> cases = {
        {"deleted by the other workstation before the paste",
         false,
         [&](int) {
             ui->thenAnswer(Answer::Yes);
             deleteAt(*b, "09:00");
         },
         {}},
        {"deleted while the change of practitioner is asked",
         true,
         {},
         [&](int ana) { sql(QStringLiteral("delete from apuntes where id=?"), {ana}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const int ana = bookOn(*a, "09:00", QStringLiteral("ANA"));
        TfAgenda& mine = open(*a);
        open(*b);
        cutAt(*a, "09:00");
        ASSERT_EQ(a->buffer.Id, ana);
        if (c.deleteBeforePaste)
            c.deleteBeforePaste(ana);
        if (c.toAnotherAgenda) {
            ASSERT_TRUE(mine.selectAgenda(sol, kToday));
            ui->thenAnswer(Answer::Yes);
            questions->whileAsking = [&] { c.deleteWhileAsked(ana); };
        }
        ui->clear();
        pasteAt(*a, "10:00");
        EXPECT_TRUE(ui->scriptFinished());
        EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 0) << "no copy";
        EXPECT_EQ(a->buffer.Id, 0);
        EXPECT_FALSE(toldAnError()) << shownTexts();
        EXPECT_EQ(shownAt(mine, QStringLiteral("10:00")), QString());
        if (c.toAnotherAgenda) {
            EXPECT_TRUE(told(MessageKind::Warning, kChangedAfterCut)) << shownTexts();
        }
    }
}

TEST_F(AppointmentTwoWorkstationsTest, ADeletionFromAStaleViewTakesNothingChangedOrGoneElsewhere) {
    struct Case {
        const char* name;
        std::function<void()> elsewhere;       // before B's "Eliminar"
        std::function<void()> whileConfirming; // while B's question is on the screen
        QStringList toldStarts;                // B's message, one of these; none: deleted
        QStringList after;
        QString shownAt0900; // B's list afterwards
    };
    const std::vector<Case> cases = {
        {"renamed by A",
         [&] {
             openAt(*a, "09:00", {{"EdNombre", QStringLiteral("ANABEL")}});
         },
         {},
         {kNotAsShown},
         {"14/12 09:00 ANABEL||"},
         QStringLiteral("ROS, ANABEL")},
        {"moved by A",
         [&] {
             cutAt(*a, "09:00");
             pasteAt(*a, "10:00");
         },
         {},
         {kNotAsShown},
         {"14/12 10:00 ANA||"},
         QString()},
        {"deleted by A",
         [&] {
             ui->thenAnswer(Answer::Yes);
             deleteAt(*a, "09:00");
         },
         {},
         {kGone},
         {},
         QString()},
        {"renamed while B confirms",
         {},
         [&] { sql(QStringLiteral("update apuntes set nombre='ANABEL'")); },
         {kNotAsShown},
         {"14/12 09:00 ANABEL||"},
         QStringLiteral("ROS, ANABEL")},
        {"deleted while B confirms",
         {},
         [&] { sql(QStringLiteral("delete from apuntes")); },
         {kNotAsShown, kGone},
         {},
         QString()},
        // What the list does not show is no reason to refuse.
        {"phone changed by A",
         [&] {
             openAt(*a, "09:00", {{"EdTelefono", QStringLiteral("600111222")}});
         },
         {},
         {},
         {},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bookOn(*a, "09:00", QStringLiteral("ANA"));
        open(*a);
        TfAgenda& theirs = open(*b);
        if (c.elsewhere)
            c.elsewhere();
        ASSERT_TRUE(ui->scriptFinished());
        const bool asked = c.toldStarts.isEmpty() || c.whileConfirming;
        if (asked)
            ui->thenAnswer(Answer::Yes);
        if (c.whileConfirming)
            questions->whileAsking = c.whileConfirming;
        ui->clear();
        deleteAt(*b, "09:00");
        EXPECT_TRUE(ui->scriptFinished()) << "asked only when the line is as shown";
        EXPECT_FALSE(toldAnError()) << shownTexts();
        const bool toldOne = std::any_of(c.toldStarts.begin(), c.toldStarts.end(),
                                         [&](const QString& s) { return told(MessageKind::Warning, s); });
        EXPECT_EQ(toldOne, !c.toldStarts.isEmpty()) << shownTexts();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(shownAt(theirs, QStringLiteral("09:00")), c.shownAt0900);
    }
}

// A receptionist (not the administrator) deletes on one workstation the appointment of a patient
// who asked for the cancellation of their data, as the list shows it to them ("Cancelación LOPD");
// what really changed elsewhere meanwhile is still reported and nothing is deleted, and the
// patient's names find nothing for the receptionist.
TEST_F(AppointmentTwoWorkstationsTest, AReceptionistDeletesACancelledPatientsAppointmentAsShown) {
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, lopdno) values (15, 'ANA', 'ROS', 'S')"));
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, lopdno) values (16, 'LUIS', 'PI', 'N')"));
    const int receptionist =
        pvtest::addAgendaOwner(run.PathDb, credentials(), QStringLiteral("LUISA"), QStringLiteral("A"));
    sql(QStringLiteral("insert into accesos (idagenda, idusuario) values (?, ?)"), {gil, receptionist});
    runState().CurrentUserId = receptionist;
    context.user = receptionist;
    context.userName = QStringLiteral("LUISA");
    struct Case {
        const char* name;
        std::function<void()> elsewhere; // after B read the day
        QString told;                    // B's warning; empty: asked and deleted
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"as shown", {}, {}, {}},
        // A change of a name the receptionist does not see is no reason to refuse.
        {"renamed elsewhere", [&] { sql(QStringLiteral("update apuntes set nombre='ANABEL'")); }, {}, {}},
        {"moved by A",
         [&] {
             cutAt(*a, "09:00");
             pasteAt(*a, "10:00");
         },
         kNotAsShown,
         {"14/12 10:00 ANA||"}},
        {"given to another patient elsewhere",
         [&] { sql(QStringLiteral("update apuntes set historia=16, nombre='LUIS', app1='PI'")); },
         kNotAsShown,
         {"14/12 09:00 LUIS||"}},
        {"deleted by A",
         [&] {
             ui->thenAnswer(Answer::Yes);
             deleteAt(*a, "09:00");
         },
         kGone,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bookOn(*a, "09:00", QStringLiteral("ANA"));
        open(*a);
        TfAgenda& theirs = open(*b);
        ASSERT_EQ(shownAt(theirs, QStringLiteral("09:00")), kCancelledName);
        if (c.elsewhere)
            c.elsewhere();
        ASSERT_TRUE(ui->scriptFinished());
        ui->clear();
        if (c.told.isEmpty())
            ui->thenAnswer(Answer::Yes);
        deleteAt(*b, "09:00");
        EXPECT_TRUE(ui->scriptFinished()) << "asked only when the line is as shown";
        EXPECT_FALSE(toldAnError()) << shownTexts();
        if (c.told.isEmpty())
            EXPECT_EQ(ui->texts(), QStringList({"¿ Seguro que quiere eliminar la cita de\n\nCancelación "
                                                "LOPD\n\na las 09:00 ?"}));
        else
            EXPECT_TRUE(told(MessageKind::Warning, c.told)) << shownTexts();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(shownAt(theirs, QStringLiteral("09:00")),
                  c.after == QStringList({"14/12 09:00 LUIS||"}) ? QStringLiteral("PI, LUIS") : QString());
    }

    bookOn(*a, "09:30", QStringLiteral("ANA"));
    AppointmentStore onB(b->dm);
    for (const char* word : {"ana", "ros"})
        EXPECT_TRUE(onB.search({gil}, 0, searchWords(QString::fromLatin1(word)), true, kToday).empty())
            << word;
    runState().CurrentUserId = -1;
    EXPECT_EQ(onB.search({gil}, 0, searchWords(QStringLiteral("ana ros")), true, kToday).size(), 1u)
        << "the administrator finds it";
}

TEST_F(AppointmentTwoWorkstationsTest, ChangesFromAStaleFormKeepTheOtherWorkstationsUnlessTheSameField) {
    struct Case {
        const char* name;
        std::function<void()> mine; // A, while B's form is open
        Typed theirs;
        QString refusal; // B's save refused with this; empty: saved
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"A the phone, B the reason",
         [&] {
             openAt(*a, "09:00", {{"EdTelefono", QStringLiteral("600111222")}});
         },
         {{"EdMotivo", QStringLiteral("dolor lumbar")}},
         QString(),
         {"14/12 09:00 ANA|600111222|dolor lumbar"}},
        {"both the phone",
         [&] {
             openAt(*a, "09:00", {{"EdTelefono", QStringLiteral("600111222")}});
         },
         {{"EdTelefono", QStringLiteral("699999999")}},
         kChangedMeanwhile,
         {"14/12 09:00 ANA|600111222|"}},
        {"A moves it, B the reason",
         [&] {
             cutAt(*a, "09:00");
             pasteAt(*a, "10:00");
         },
         {{"EdMotivo", QStringLiteral("revisión")}},
         QString(),
         {"14/12 10:00 ANA||revisión"}},
        {"A deletes it, B the reason",
         [&] {
             ui->thenAnswer(Answer::Yes);
             deleteAt(*a, "09:00");
         },
         {{"EdMotivo", QStringLiteral("revisión")}},
         kDeletedMeanwhile,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bookOn(*a, "09:00", QStringLiteral("ANA"));
        open(*a);
        open(*b);
        openAt(*b, "09:00", c.theirs, c.mine);
        EXPECT_TRUE(ui->scriptFinished());
        EXPECT_FALSE(toldAnError()) << shownTexts();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ui->shown().empty()) << shownTexts();
        } else {
            ASSERT_FALSE(ui->shown().empty());
            EXPECT_EQ(ui->shown().back().kind, MessageKind::Warning);
            EXPECT_TRUE(ui->shown().back().text.startsWith(c.refusal)) << shownTexts();
            EXPECT_TRUE(ui->shown().back().text.endsWith(kNotSaved)) << shownTexts();
        }
        EXPECT_EQ(stored(), c.after);
    }
}

TEST_F(AppointmentTwoWorkstationsTest, AFormSavesOnlyTheFieldsItsUserChanged) {
    // Rows the form did not write itself: a first-visit mark never set, an insurer taken off the
    // list since the booking. Saving a new reason must leave them, and so never clash with another
    // workstation's change of another field.
    sql(QStringLiteral("insert into seguros (id, nombre, agdias) values (7, 'MUTUA', 0)"));
    struct Case {
        const char* name;
        QString before; // run on the booked row
        std::function<void()> mine;
        QStringList after;
        int seguro;
    };
    const std::vector<Case> cases = {
        {"first-visit mark never set, A changes the phone",
         QStringLiteral("update apuntes set primera=null"),
         [&] {
             openAt(*a, "09:00", {{"EdTelefono", QStringLiteral("600111222")}});
         },
         {"14/12 09:00 ANA|600111222|dolor"},
         7},
        {"insurer taken off the list",
         QStringLiteral("delete from seguros where id=7"),
         {},
         {"14/12 09:00 ANA||dolor"},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bookOn(*a, "09:00", QStringLiteral("ANA"), 7);
        sql(c.before);
        open(*a);
        open(*b);
        openAt(*b, "09:00", {{"EdMotivo", QStringLiteral("dolor")}}, c.mine);
        EXPECT_TRUE(ui->shown().empty()) << shownTexts();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(count(QStringLiteral("select seguro from apuntes")), c.seguro);
    }
}

TEST_F(AppointmentTwoWorkstationsTest, AQueueRowThatCannotBeWrittenLeavesTheAppointmentAsItWas) {
    synchronise();
    // The server refuses queue rows while a row of its own says so. The trigger is there before
    // the workstation writes its first queue row: the program keeps that statement prepared, and a
    // prepared statement runs the triggers of the table as it was prepared.
    sql(QStringLiteral("create exception COLA_CERRADA 'La cola de la agenda web no admite filas'"));
    sql(QStringLiteral("create table cola_cerrada (x integer)"));
    sql(QStringLiteral("create trigger wagenda_cerrada for wagenda before insert as begin "
                       "if (exists (select 1 from cola_cerrada)) then exception COLA_CERRADA; end"));
    VisitPatient visit;
    struct Case {
        const char* name;
        std::function<void()> act; // on A's tab, answering its own questions
        QStringList afterRetry;    // once the queue takes rows again
    };
    const std::vector<Case> cases = {
        {"paste",
         [&] {
             cutAt(*a, "09:00");
             pasteAt(*a, "10:00");
         },
         {"14/12 10:00 ANA||"}},
        {"booking through the form",
         [&] {
             openAt(*a, "10:00", {{"EdNombre", QStringLiteral("EVA")}});
         },
         {"14/12 09:00 ANA||", "14/12 10:00 EVA||"}},
        {"change through the form",
         [&] {
             openAt(*a, "09:00", {{"EdTelefono", QStringLiteral("600111222")}});
         },
         {"14/12 09:00 ANA|600111222|"}},
        {"deletion",
         [&] {
             ui->thenAnswer(Answer::Yes);
             deleteAt(*a, "09:00");
         },
         {}},
        {"reservation from the visit screen",
         [&] {
             visit = VisitPatient{gil, 16, QStringLiteral("DR. GIL"), QStringLiteral("PI, LUIS")};
             a->tab->setVisitPatient(&visit);
             at(*a, "10:00");
             a->tab->ReservarCitaDesdeVisitas();
         },
         {"14/12 09:00 ANA||", "14/12 10:00 LUIS|911|"}},
    };
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, telefono) values (16, 'LUIS', 'PI', '911')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bookOn(*a, "09:00", QStringLiteral("ANA"));
        sql(QStringLiteral("insert into cola_cerrada (x) values (1)"));
        TfAgenda& mine = open(*a);
        ASSERT_TRUE(mine.book().swMedicoWagenda());
        const QStringList before = stored();
        c.act();
        EXPECT_TRUE(ui->scriptFinished());
        EXPECT_TRUE(std::any_of(ui->shown().begin(), ui->shown().end(),
                                [](const pvtest::ScriptedUi::Shown& s) {
                                    return s.kind == MessageKind::Error &&
                                           s.text.contains(
                                               QStringLiteral("La cola de la agenda web no admite filas"));
                                }))
            << shownTexts();
        EXPECT_EQ(stored(), before) << "nothing of the unit stays";
        EXPECT_EQ(count(QStringLiteral("select count(*) from wagenda")), 0);

        // Nothing was left held: the same action goes through once the queue takes rows.
        sql(QStringLiteral("delete from cola_cerrada"));
        ui->clear();
        c.act();
        EXPECT_FALSE(toldAnError()) << shownTexts();
        EXPECT_EQ(stored(), c.afterRetry);
        EXPECT_EQ(count(QStringLiteral("select count(*) from wagenda")), 1);
    }
}

// Two workstations give a surname nobody had yet to an appointment at the same moment: neither
// waits for nor is refused over the name the other is writing, and both searches find both.
TEST_F(AppointmentTwoWorkstationsTest, ANewSurnameBookedOnTwoWorkstationsAtOnceIsFoundByBoth) {
    AppointmentStore onA(a->dm);
    AppointmentStore onB(b->dm);
    fb::UnitOfWork writingOnA(a->dm.mainDatabase());
    fb::execute(writingOnA.main(),
                QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, nombre, app1) "
                               "values (gen_id(idapuntes,1), ?, ?, '09', '00', 'ANA', 'ZUBIRI')"),
                {gil, QDateTime(kToday, QTime(0, 0))});
    AppointmentRow onTheOther;
    onTheOther.idagenda = gil;
    onTheOther.fecha = kToday;
    onTheOther.horaini = QStringLiteral("09");
    onTheOther.minini = QStringLiteral("30");
    onTheOther.nombre = QStringLiteral("LUIS");
    onTheOther.app1 = QStringLiteral("ZUBIRI");
    onTheOther.tiempo = 30;
    EXPECT_GT(onB.insert(onTheOther, true, false), 0);
    writingOnA.commit();

    for (AppointmentStore* store : {&onA, &onB}) {
        QStringList found;
        for (const AppointmentHit& h :
             store->search({gil}, 0, searchWords(QStringLiteral("zubi")), true, kToday))
            found << h.paciente;
        EXPECT_EQ(found, QStringList({"ZUBIRI, ANA", "ZUBIRI, LUIS"}));
    }
}

TEST_F(AppointmentTwoWorkstationsTest, AVisitScreenPatientIsNeverBookedOverASlotTakenElsewhere) {
    sql(QStringLiteral("insert into pacientes (historia, nombre, app1) values (16, 'LUIS', 'PI')"));
    TfAgenda& mine = open(*a);
    open(*b);
    VisitPatient visit{gil, 16, QStringLiteral("DR. GIL"), QStringLiteral("PI, LUIS")};
    mine.setVisitPatient(&visit);
    bookOn(*b, "09:30", QStringLiteral("ANA")); // A still shows 09:30 free
    at(*a, "09:30");
    mine.ReservarCitaDesdeVisitas();
    EXPECT_EQ(ui->texts(), QStringList({kSlotTaken}));
    EXPECT_EQ(stored(), QStringList({"14/12 09:30 ANA||"}));
    EXPECT_EQ(shownAt(mine, QStringLiteral("09:30")), QStringLiteral("ROS, ANA")) << "read again";
    EXPECT_EQ(visit.historia, 16) << "still waiting to be booked";

    at(*a, "10:00");
    mine.ReservarCitaDesdeVisitas();
    EXPECT_EQ(stored(), QStringList({"14/12 09:30 ANA||", "14/12 10:00 LUIS||"}));
    EXPECT_EQ(visit.historia, 0);
}

TEST_F(AppointmentTwoWorkstationsTest, APasteWarnsOfAVisitTooSoonAfterTheLastOne) {
    sql(QStringLiteral("insert into seguros (id, nombre, agdias) values (7, 'MUTUA', 0)"));
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, seguro) values (15, 'ANA', 'ROS', 7)"));
    sql(QStringLiteral(
            "insert into visitas (id, historia, fecha, medico) values (gen_id(idvisitas,1), 15, ?, ?)"),
        {QDateTime(kToday.addDays(-10), QTime(10, 0)), gil});
    struct Case {
        int agdias;
        int daysOn;      // the day pasted on, after today
        QString warning; // what it says among the rest; empty: none
    };
    const std::vector<Case> cases = {
        {30, 0, QStringLiteral("Hay 10 dias entre las dos fechas.")},
        {0, 0, QString()},
        {12, 7, QString()}, // the day pasted on counts, not the day cut from
        {20, 7, QStringLiteral("Hay 17 dias entre las dos fechas.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "agdias " << c.agdias << ", pasted " << c.daysOn << " days on");
        reset();
        sql(QStringLiteral("update seguros set agdias=? where id=7"), {c.agdias});
        bookOn(*a, "09:00", QStringLiteral("ANA"), 7);
        TfAgenda& mine = open(*a);
        cutAt(*a, "09:00");
        const QDate target = kToday.addDays(c.daysOn);
        mine.showDay(target);
        ui->clear();
        pasteAt(*a, "10:00");
        EXPECT_EQ(stored(),
                  QStringList({target.toString(QStringLiteral("dd/MM")) + QStringLiteral(" 10:00 ANA||")}))
            << "moved, whatever the warning";
        EXPECT_TRUE(ui->scriptFinished()) << "a warning, not a question";
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(ui->shown().empty()) << shownTexts();
        } else {
            ASSERT_EQ(ui->shown().size(), 1u) << shownTexts();
            EXPECT_EQ(ui->shown().front().kind, MessageKind::Warning);
            EXPECT_TRUE(ui->shown().front().text.startsWith(
                QStringLiteral("Fecha de la última visita de este paciente : 04/12/2026")))
                << shownTexts();
            EXPECT_TRUE(ui->shown().front().text.contains(c.warning)) << shownTexts();
        }
    }
}

} // namespace
