// Appointments: the rules of the book's actions as tables (owner lines, free minutes, durations,
// pasting, the second-visit warning, search words) and the store on a real database (booking,
// changing, moving, removing, with the web-agenda queue and the e-mail log).

#include "agendafixture.h"

#include "agenda/appointmentrules.h"
#include "agenda/appointmentstore.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/clock.h"

using namespace pv;
using pvtest::hm;

namespace {

// The clock's date, the date of every appointment booked below, and the appointment date in the
// second-visit cases.
const QDate kToday(2026, 12, 14); // a Monday

// Builds one line of a day as the rules read it: the defaults leave the text empty, id 0 as on the
// free lines, no duration and the morning period M.
DayLine line(const char* hora, int minutes, const char* text = "", int id = 0, int tiempo = 0,
             QChar period = u'M') {
    DayLine l;
    l.hora = QLatin1String(hora);
    l.intervalo = minutes;
    l.texto = QLatin1String(text);
    l.id = id;
    l.tiempo = tiempo;
    l.manTar = period;
    return l;
}

// 09:00 ANA (60 min, over 09:30), 10:00 free, 10:15 EVA out of schedule, 10:30 free, 11:00 LUIS,
// 11:30 free, the separator, 16:00 free.
DayList sampleDay() {
    DayList d;
    // Lines of one appointment share an id, so the 09:30 line with id 7 continues ANA's 60
    // minutes; interval 0 marks the out-of-schedule 10:15, id -1 with period X the separator, and
    // T the afternoon.
    d.lines = {line("09:00", 30, "ANA", 7, 60),
               line("09:30", 30, "* * * * *", 7),
               line("10:00", 30),
               line("10:15", 0, "EVA", 8, 1),
               line("10:30", 30),
               line("11:00", 30, "LUIS", 9, 30),
               line("11:30", 30),
               line("12:00", 0, "", -1, 0, u'X'),
               line("16:00", 30, "", 0, 0, u'T')};
    return d;
}

TEST(AppointmentRulesTest, OwnerLinesAndFreeMinutes) {
    const DayList d = sampleDay();
    EXPECT_EQ(appointmentOwnerLine(d, 1), 0) << "a continuation belongs to the line above";
    // A line that starts its own entry, here the free 10:30, owns itself.
    EXPECT_EQ(appointmentOwnerLine(d, 4), 4);
    // An index past the end has no owner.
    EXPECT_EQ(appointmentOwnerLine(d, 99), std::nullopt);
    DayList orphan;
    orphan.lines = {line("09:00", 30, "* * * * *", 7)};
    // A continuation with nothing above it has no owner either.
    EXPECT_EQ(appointmentOwnerLine(orphan, 0), std::nullopt);

    EXPECT_EQ(freeMinutes(d, 2), 60) << "10:00 and 10:30, passing the out-of-schedule 10:15";
    EXPECT_EQ(freeMinutes(d, 0), 120) << "its continuation and the free lines after it";
    EXPECT_EQ(freeMinutes(d, 6), 30) << "never across the separator";
    // EVA's line, with interval 0 and tiempo 1, counts 1.
    EXPECT_EQ(freeMinutes(d, 3), 1);
}

TEST(AppointmentRulesTest, DurationsFitTheFreeMinutes) {
    // The offers are multiples of the first argument up to the free minutes, and the third is
    // added when it is not among them; a zero first argument offers only the third, and the
    // 15-minute case stops at 60 even though 120 are free.
    EXPECT_EQ(durationsFor(30, 60, 30), (std::vector<int>{30, 60}));
    EXPECT_EQ(durationsFor(15, 120, 0), (std::vector<int>{15, 30, 45, 60}));
    EXPECT_EQ(durationsFor(30, 60, 45), (std::vector<int>{30, 60, 45})) << "its own duration is kept";
    EXPECT_EQ(durationsFor(0, 60, 20), (std::vector<int>{20}));
}

// line is the index in the day where the paste lands, and tiempo the cut appointment's duration.
struct PasteCase {
    const char* what;
    int line;
    int tiempo;
    PasteDuration expected;
};

class PasteDurationTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteDurationTest, GivesTheDurationOrTheQuestion) {
    const PasteCase& c = GetParam();
    // A 30-minute morning: 09:00 and 09:30 free, 10:00 booked, 10:30 to 11:30 free; the cut
    // appointment (12) on 11:00.
    DayList d;
    // Indexes 0 to 5 are 09:00 to 11:30; the cut appointment 12 sits at index 4, and its own place
    // counts as free, so from index 3 there are 90 free minutes.
    d.lines = {line("09:00", 30),
               line("09:30", 30),
               line("10:00", 30, "LUIS", 9, 30),
               line("10:30", 30),
               line("11:00", 30, "ANA", 12, 30),
               line("11:30", 30)};
    // The last argument is the cut appointment's id.
    EXPECT_EQ(pasteDuration(d, c.line, c.tiempo, 12), c.expected) << c.what;
}

// From index 0 there are 60 free minutes before LUIS: 30 and 60 fit, a 1-minute out-of-schedule
// one takes the 30-minute slot, 20 asks to lengthen to 30, 90 asks to shorten to 60, and 45 offers
// 30 or 60; from index 5 only 30 remain.
INSTANTIATE_TEST_SUITE_P(
    Pastes, PasteDurationTest,
    ::testing::Values(
        PasteCase{"the slot's own length", 0, 30, {PasteDuration::Kind::Exact, 30}},
        PasteCase{"out of schedule takes the slot", 0, 1, {PasteDuration::Kind::Exact, 30}},
        PasteCase{"shorter than the slot: asked", 0, 20, {PasteDuration::Kind::AskLonger, 30}},
        PasteCase{"two slots exactly", 0, 60, {PasteDuration::Kind::Exact, 60}},
        PasteCase{"90 minutes where 60 are free", 0, 90, {PasteDuration::Kind::AskAvailable, 60}},
        PasteCase{"45 minutes: 30 or 60", 0, 45, {PasteDuration::Kind::ChooseShorterOrLonger, 0, 30, 60}},
        PasteCase{"over its own old place", 3, 90, {PasteDuration::Kind::Exact, 90}},
        PasteCase{"at the end of the day", 5, 60, {PasteDuration::Kind::AskAvailable, 30}}));

TEST(AppointmentRulesTest, PasteQuestionsReadAsTheBookAsks) {
    // The questions the paste asks, checked character for character, including spacing and the
    // closing blank lines.
    EXPECT_EQ(
        pasteAvailableQuestion(90, 60),
        QStringLiteral(
            "La cita que está pegando tiene una duración de 90 minutos.\n\nSin embargo la cita donde la "
            "esta pegando solo dispone de 60 minutos.\n\n¿ Desea continuar y cambiar la duración de la "
            "cita a 60 minutos ?\n\n"));
    EXPECT_EQ(pasteShorterOption(30),
              QStringLiteral("Pegamos y reducimos la duración de la cita a 30 minutos"));
    EXPECT_EQ(pasteLongerOption(60),
              QStringLiteral("Pegamos y ampliamos la duración de la cita a 60 minutos"));
}

// last is the patient's last visit, agdias the insurer's number of days, and warned whether a text
// comes back.
struct SecondVisitCase {
    const char* what;
    QDate last;
    int agdias;
    bool warned;
};

class SecondVisitTest : public ::testing::TestWithParam<SecondVisitCase> {};

TEST_P(SecondVisitTest, WarnsWithinTheInsurersDays) {
    const SecondVisitCase& c = GetParam();
    // secondVisitWarning takes the last visit, the appointment date and the days, and returns a
    // text only when it warns.
    const std::optional<QString> text = secondVisitWarning(c.last, kToday, c.agdias);
    EXPECT_EQ(text.has_value(), c.warned) << c.what;
}

// The limit is inclusive: 30 days before warns and 31 does not; zero days, no last visit or a
// visit after the appointment never warn.
INSTANTIATE_TEST_SUITE_P(
    Visits, SecondVisitTest,
    ::testing::Values(SecondVisitCase{"10 days, 30 asked", kToday.addDays(-10), 30, true},
                      SecondVisitCase{"on the limit", kToday.addDays(-30), 30, true},
                      SecondVisitCase{"past the limit", kToday.addDays(-31), 30, false},
                      SecondVisitCase{"the insurer asks nothing", kToday.addDays(-1), 0, false},
                      SecondVisitCase{"no visit", QDate(), 30, false},
                      SecondVisitCase{"a visit after the appointment", kToday.addDays(2), 30, false}));

TEST(AppointmentRulesTest, TheSecondVisitWarningSaysTheDates) {
    // From 4 to 14 December is 10 days, within 30; the dates show as dd/MM/yyyy.
    EXPECT_EQ(
        secondVisitWarning(QDate(2026, 12, 4), kToday, 30),
        QStringLiteral(
            "Fecha de la última visita de este paciente : 04/12/2026\nFecha de la cita : 14/12/2026\n"
            "Hay 10 dias entre las dos fechas.\n\nPara este seguro el programa debe avisarle si reserva "
            "una cita que esté dentro de los 30 dias posteriores a la fecha de la última visita."));
}

TEST(AppointmentRulesTest, SearchWordsAreUpperCaseAndTrimmed) {
    // Runs of spaces separate words and the leading or trailing ones add none, so blanks alone
    // give an empty list.
    EXPECT_EQ(searchWords(QStringLiteral("  garcia   ana ")), QStringList({"GARCIA", "ANA"}));
    EXPECT_TRUE(searchWords(QStringLiteral("   ")).isEmpty());
}

class AppointmentStoreTest : public pvtest::AgendaTest {
protected:
    // The fixed clock at 09:00 on kToday is installed before any booking, so the insertion stamps
    // read that exact time.
    void SetUp() override {
        AgendaTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
        appointments = std::make_unique<AppointmentStore>(*dm);
    }
    // appointments is reset first, while the dm it was built on is still in place, and the clock
    // is cleared before the base fixture tears down.
    void TearDown() override {
        appointments.reset();
        setClock(nullptr);
        AgendaTest::TearDown();
    }
    // "09:00" splits into horaini "09" and minini "00"; every row is 30 minutes in gil's agenda on
    // kToday with first surname GARCIA, so only the name differs unless a test changes more.
    AppointmentRow newRow(const char* hora, const char* name) {
        AppointmentRow r;
        r.idagenda = gil;
        r.fecha = kToday;
        r.horaini = QString::fromLatin1(hora).left(2);
        r.minini = QString::fromLatin1(hora).mid(3, 2);
        r.nombre = QString::fromLatin1(name);
        r.app1 = QStringLiteral("GARCIA");
        r.tiempo = 30;
        return r;
    }
    std::shared_ptr<FixedClock> clock;
    std::unique_ptr<AppointmentStore> appointments;
    int gil = 0;
};

TEST_F(AppointmentStoreTest, BookingStampsTheRowAndQueuesIt) {
    // With both flags true the booking is queued in wagenda with action A and its slot is checked;
    // with both false, a second booking in the same slot below is accepted.
    const int id = appointments->insert(newRow("09:00", "ANA"), true, true);
    const std::optional<AppointmentRow> row = appointments->read(id);
    ASSERT_TRUE(row);
    // usrins is stamped -1, the user that userName names as Administrador at the end of the file,
    // and fecins comes from the fixed clock.
    EXPECT_EQ(row->usrins, -1);
    EXPECT_EQ(row->fecins, QDateTime(kToday, QTime(9, 0)));
    // displayName puts the surname first, then a comma and the first name.
    EXPECT_EQ(row->displayName(), QStringLiteral("GARCIA, ANA"));
    EXPECT_EQ(committed(QStringLiteral("select accion from wagenda where idapu=?"), {id}).toString(),
              QStringLiteral("A"));
    EXPECT_FALSE(appointments->slotFree(gil, kToday, QStringLiteral("09:00")));
    EXPECT_THROW(appointments->insert(newRow("09:00", "EVA"), true, true), SlotTaken)
        << "never double-booked";
    EXPECT_NO_THROW(appointments->insert(newRow("09:00", "EVA"), false, false))
        << "out of schedule may share";
}

TEST_F(AppointmentStoreTest, ChangesAreNarrowAndRefusedOverAnotherWorkstationsChange) {
    const int id = appointments->insert(newRow("09:00", "ANA"), true, false);
    const AppointmentRow read = *appointments->read(id);
    sql(QStringLiteral("update apuntes set telefono='911' where id=?"), {id}); // elsewhere
    AppointmentRow mine = read;
    mine.motivoc = QStringLiteral("Revisión");
    // update compares the row read with the edited one and writes only what differs, so the
    // telephone changed elsewhere is kept.
    appointments->update(read, mine, false);
    const AppointmentRow now = *appointments->read(id);
    EXPECT_EQ(now.telefono, QStringLiteral("911")) << "the other's change stays";
    EXPECT_EQ(now.motivoc, QStringLiteral("Revisión"));
    EXPECT_EQ(now.usrmod, -1);

    // This edit changes the telephone from the value read, but the database now holds 911, so it
    // is refused.
    AppointmentRow again = read;
    again.telefono = QStringLiteral("600");
    EXPECT_THROW(appointments->update(read, again, false), fb::RowChangedElsewhere);
    sql(QStringLiteral("delete from apuntes where id=?"), {id});
    // After the row is deleted, the refusal reports Kind::Deleted rather than a changed row.
    try {
        appointments->update(now, again, false);
        FAIL() << "saved over a deleted appointment";
    } catch (const fb::RowChangedElsewhere& e) {
        EXPECT_EQ(e.kind(), fb::RowChangedElsewhere::Kind::Deleted);
    }
}

TEST_F(AppointmentStoreTest, RemovingTakesTheEmailLogAndQueuesTheDeletion) {
    // stale differs from the stored row only in horaini.
    const int id = appointments->insert(newRow("09:00", "ANA"), true, false);
    sql(QStringLiteral("insert into emaillog (id, idapunte) values (gen_id(idemaillog,1), ?)"), {id});
    AppointmentRow shown = *appointments->read(id);
    AppointmentRow stale = shown;
    stale.horaini = QStringLiteral("10");
    EXPECT_THROW(appointments->remove(stale, true), fb::RowChangedElsewhere) << "not what the screen shows";
    // Removing the row as shown also deletes its emaillog row and queues a B action for the web
    // agenda.
    appointments->remove(shown, true);
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from emaillog")), 0);
    EXPECT_EQ(committed(QStringLiteral("select accion from wagenda where idapu=?"), {id}).toString(),
              QStringLiteral("B"));
    // The row is already gone, so removing it again is refused.
    EXPECT_THROW(appointments->remove(shown, true), fb::RowChangedElsewhere);
}

TEST_F(AppointmentStoreTest, MovingIsOneUnitWithBothAgendasQueues) {
    // The inserts below pass false as the third flag, so the only wagenda rows are the ones the
    // move writes.
    const int sala = store->createOtherAgenda(QStringLiteral("SALA"));
    const int id = appointments->insert(newRow("09:00", "ANA"), true, false);
    const AppointmentRow cut = *appointments->read(id);
    appointments->insert(newRow("10:00", "EVA"), true, false);
    // 10:00 in gil's agenda belongs to EVA, so the move is refused with SlotTaken before anything
    // changes.
    EXPECT_THROW(appointments->move(cut, gil, kToday, QStringLiteral("10:00"), 30, true, true), SlotTaken);
    // Moves to sala on the 15th at 11:30, lengthened to 60 minutes.
    appointments->move(cut, sala, kToday.addDays(1), QStringLiteral("11:30"), 60, true, true);
    const AppointmentRow moved = *appointments->read(id);
    EXPECT_EQ(moved.idagenda, sala);
    EXPECT_EQ(moved.fecha, kToday.addDays(1));
    EXPECT_EQ(moved.hora(), QStringLiteral("11:30"));
    EXPECT_EQ(moved.tiempo, 60);
    // The queue gets a B row for the agenda left and then an A row for the one reached, in id
    // order.
    EXPECT_EQ(
        committed(QStringLiteral("select list(idagenda || accion, ',') from (select idagenda, accion from "
                                 "wagenda order by id)"))
            .toString(),
        QStringLiteral("%1B,%2A").arg(gil).arg(sala));
    EXPECT_THROW(appointments->move(cut, gil, kToday, QStringLiteral("11:00"), 30, true, true),
                 fb::RowChangedElsewhere)
        << "a cut appointment that moved since is not pasted again";

    // A failure at the last step (the queue row) leaves the appointment where it was.
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
        "create trigger wagenda_nunca for wagenda before insert as begin exception NO_HOY; end"));
    // moved matches the stored row, but the wagenda trigger fails the final insert, and the
    // appointment stays in sala.
    EXPECT_THROW(appointments->move(moved, gil, kToday, QStringLiteral("12:00"), 30, true, true), fb::Error);
    EXPECT_EQ(appointments->read(id)->idagenda, sala);
}

TEST_F(AppointmentStoreTest, TheSearchFindsEveryWordAndTakesQuotesLiterally) {
    // Today: GARCIA LOPEZ ANA, GARCIA LUIS and D'ORS ANA; a week ago: GARCIA ANA.
    AppointmentRow a = newRow("09:00", "ANA");
    a.app2 = QStringLiteral("LOPEZ");
    appointments->insert(a, true, false);
    appointments->insert(newRow("09:30", "LUIS"), true, false);
    AppointmentRow quote = newRow("10:00", "ANA");
    quote.app1 = QStringLiteral("D'ORS");
    appointments->insert(quote, true, false);
    AppointmentRow old = newRow("10:00", "ANA");
    old.fecha = kToday.addDays(-7);
    appointments->insert(old, true, false);
    const auto names = [](const std::vector<AppointmentHit>& hits) {
        QStringList out;
        for (const AppointmentHit& h : hits)
            out << h.paciente;
        return out;
    };
    // Every word must be found; with the fourth argument true the week-old appointment is left
    // out, and with false it counts, giving two.
    EXPECT_EQ(names(appointments->search({gil}, 0, searchWords(QStringLiteral("garcia ana")), true, kToday)),
              QStringList({"GARCIA LOPEZ, ANA"}));
    EXPECT_EQ(names(appointments->search({gil}, 0, searchWords(QStringLiteral("garcia ana")), false, kToday))
                  .size(),
              2);
    // A non-zero second argument narrows the search to that agenda, and the apostrophe in D'ORS is
    // matched as typed.
    EXPECT_EQ(names(appointments->search({gil}, gil, searchWords(QStringLiteral("d'ors")), true, kToday)),
              QStringList({"D'ORS, ANA"}));
    EXPECT_TRUE(appointments->search({gil}, 0, searchWords(QStringLiteral("%")), true, kToday).empty())
        << "LIKE's own characters are taken literally";
    EXPECT_TRUE(appointments->search({}, 0, searchWords(QStringLiteral("ana")), true, kToday).empty())
        << "no agenda the user may see";
    // A hit carries the agenda's name and the time as HH:mm.
    const std::vector<AppointmentHit> hits =
        appointments->search({gil}, 0, searchWords(QStringLiteral("luis")), true, kToday);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().agenda, QStringLiteral("DR. GIL"));
    EXPECT_EQ(hits.front().hora, QStringLiteral("09:30"));
}

// The search reaches appointments through the names they were given when a word is held by a
// few surnames only, and reads them in date order otherwise; either way it finds the same, and it
// finds names written by any program and names changed after booking.
TEST_F(AppointmentStoreTest, TheSearchFindsTheSameWhicheverWayItReachesTheAppointments) {
    // The rows here differ from the previous test, so LUIS at 09:30 is not booked.
    AppointmentRow booked = newRow("09:00", "ANA");
    booked.app2 = QStringLiteral("LOPEZ");
    appointments->insert(booked, true, false);
    AppointmentRow renamed = newRow("09:30", "EVA");
    renamed.app1 = QStringLiteral("SANZ");
    const int renamedId = appointments->insert(renamed, true, false);
    // EVA is booked as SANZ and renamed SANCHEZ through update, so the search must see only the
    // current name.
    AppointmentRow after = *appointments->read(renamedId);
    after.app1 = QStringLiteral("SANCHEZ");
    appointments->update(*appointments->read(renamedId), after, false);
    // Written by another program, straight into the table: a first name that holds a surname, a
    // blocking text, and 201 surnames that all hold "ZA".
    sql(QStringLiteral(
            "insert into apuntes (id, idagenda, fecha, horaini, minini, nombre, app1, app2) values "
            "(9001, ?, ?, '10', '00', 'MARTINA', 'PONS', '')"),
        {gil, QDateTime(kToday, QTime(0, 0))});
    // 9002 holds MARTIN as first surname and is found with MARTINA for "martin"; 9003 holds only a
    // first name, REUNION, and is found by it.
    sql(QStringLiteral(
            "insert into apuntes (id, idagenda, fecha, horaini, minini, nombre, app1, app2) values "
            "(9002, ?, ?, '10', '30', 'LUIS', 'MARTIN', 'GARCIA')"),
        {gil, QDateTime(kToday, QTime(0, 0))});
    sql(QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, nombre) values "
                       "(9003, ?, ?, '11', '00', 'REUNION')"),
        {gil, QDateTime(kToday, QTime(0, 0))});
    // Ids 9101 to 9301, all tomorrow, with surnames ZA001 to ZA201 zero-padded to three digits.
    for (int i = 1; i <= 201; ++i)
        sql(QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, nombre, app1) values "
                           "(?, ?, ?, '12', '00', 'PEPE', ?)"),
            {9100 + i, gil, QDateTime(kToday.addDays(1), QTime(0, 0)),
             QStringLiteral("ZA%1").arg(i, 3, 10, QChar(u'0'))});

    struct Case {
        const char* typed;
        QStringList found;
    };
    // A word may appear anywhere in a name, so "za2" matches only ZA200 and ZA201; MARTINA at
    // 10:00 is listed before LUIS at 10:30.
    const std::vector<Case> cases = {
        {"garcia", {"GARCIA LOPEZ, ANA", "MARTIN GARCIA, LUIS"}}, // surnames only
        {"lopez garcia", {"GARCIA LOPEZ, ANA"}},                  // the rarer word leads
        {"martin", {"PONS, MARTINA", "MARTIN GARCIA, LUIS"}},     // a first name holds it
        {"sanchez", {"SANCHEZ, EVA"}},                            // changed after booking
        {"sanz", {}},                                             // its name before
        {"reunion", {"REUNION"}},                                 // a blocking text
        {"za2", {"ZA200, PEPE", "ZA201, PEPE"}},                  // two surnames
        {"za20 pepe", {"ZA200, PEPE", "ZA201, PEPE"}},            // and a first name
        {"xyz", {}},                                              // held by no name
    };
    for (const Case& c : cases) {
        // Names the typed text in any failure inside the loop.
        SCOPED_TRACE(c.typed);
        QStringList found;
        for (const AppointmentHit& h :
             appointments->search({gil}, 0, searchWords(QString::fromLatin1(c.typed)), true, kToday))
            found << h.paciente;
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(appointments->search({gil}, 0, searchWords(QStringLiteral("za")), true, kToday).size(), 201u)
        << "more surnames than are looked up one by one";
}

// The search folds accents and case as the patients' look-up does, whichever way it reaches the
// appointments (through the few surnames that hold a word, or testing every name).
TEST_F(AppointmentStoreTest, TheSearchFindsNamesWhateverTheirAccentsAndCase) {
    // Accented names booked through the store, plus one whose surname is in small letters.
    const struct {
        const char* hora;
        const char* nombre;
        const char* app1;
        const char* app2;
    } rows[] = {
        {"09:00", "JOSÉ", "MARTÍNEZ", "RUIZ"},
        {"09:30", "ANA", "MARTINEZ", ""},
        {"10:00", "MARÍA", "NÚÑEZ", "PEÑA"},
        {"10:30", "ÁLVARO", "Lopez", ""}, // typed in small letters by another program
    };
    // newRow's empty first name is replaced by the row's own, read as UTF-8.
    for (const auto& r : rows) {
        AppointmentRow a = newRow(r.hora, "");
        a.nombre = QString::fromUtf8(r.nombre);
        a.app1 = QString::fromUtf8(r.app1);
        a.app2 = QString::fromUtf8(r.app2);
        appointments->insert(a, true, false);
    }
    struct Case {
        const char* typed;
        QStringList found;
    };
    // Accents and case fold in both the typed words and the stored names; "martines" is a near
    // miss and finds nothing, and a word longer than any name finds nothing.
    const std::vector<Case> cases = {
        {"martinez", {"MARTÍNEZ RUIZ, JOSÉ", "MARTINEZ, ANA"}},
        {"martínez", {"MARTÍNEZ RUIZ, JOSÉ", "MARTINEZ, ANA"}},
        {"MARTÍNEZ ruiz", {"MARTÍNEZ RUIZ, JOSÉ"}},
        {"jose", {"MARTÍNEZ RUIZ, JOSÉ"}}, // a first name
        {"nunez pena", {"NÚÑEZ PEÑA, MARÍA"}},
        {"maria", {"NÚÑEZ PEÑA, MARÍA"}},
        {"alvaro lópez", {"Lopez, ÁLVARO"}},
        {"martines", {}},
        {"martinezmartinezmartinezmartinez", {}}, // longer than any name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList found;
        for (const AppointmentHit& h :
             appointments->search({gil}, 0, searchWords(QString::fromUtf8(c.typed)), true, kToday))
            found << h.paciente;
        EXPECT_EQ(found, c.found);
    }
    // Held by more names than are looked up one by one: every appointment's names are folded.
    for (int i = 1; i <= 201; ++i)
        sql(QStringLiteral("insert into apuntes (id, idagenda, fecha, horaini, minini, nombre, app1) values "
                           "(?, ?, ?, '12', '00', 'PEPE', ?)"),
            {9100 + i, gil, QDateTime(kToday.addDays(1), QTime(0, 0)),
             QStringLiteral("ÑA%1").arg(i, 3, 10, QChar(u'0'))});
    // 201 more rows tomorrow, with surnames ÑA001 to ÑA201, so this search compares against every
    // name.
    QStringList found;
    for (const AppointmentHit& h :
         appointments->search({gil}, 0, searchWords(QStringLiteral("na")), true, kToday))
        found << h.paciente;
    // 203 hits: the 201 ÑA rows, PEÑA folded to PENA, and ANA; MARTINEZ holds NE rather than NA,
    // and neither JOSÉ's row nor ÁLVARO's holds NA.
    EXPECT_EQ(found.size(), 203);
    EXPECT_TRUE(found.contains(QStringLiteral("NÚÑEZ PEÑA, MARÍA")));
    EXPECT_TRUE(found.contains(QStringLiteral("MARTINEZ, ANA")));
    EXPECT_TRUE(found.contains(QStringLiteral("ÑA201, PEPE")));
}

TEST_F(AppointmentStoreTest, PatientsAndVisitsForTheForm) {
    // Insurer 3 asks to be warned within 15 days.
    sql(QStringLiteral("insert into seguros (id, nombre, agdias) values (3, 'MUTUA', 15)"));
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, movil, seguro, desactivado, lopdno, email) "
        "values (15, 'ANA', 'GIL', '600', 3, 'N', 'N', 'ana@example.org')"));
    const std::optional<PatientForAppointment> p = appointments->patient(15);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nombre, QStringLiteral("ANA"));
    EXPECT_EQ(p->seguro, 3);
    // A history number with no patient gives nothing.
    EXPECT_FALSE(appointments->patient(16));
    EXPECT_EQ(appointments->agdias(3), 15);
    // An unknown insurer gives 0, which secondVisitWarning treats as asking nothing.
    EXPECT_EQ(appointments->agdias(99), 0);
    // With no visit recorded, lastVisit returns an invalid date.
    EXPECT_FALSE(appointments->lastVisit(15, gil).isValid());
    EXPECT_EQ(appointments->userName(-1), QStringLiteral("Administrador"));
    EXPECT_EQ(appointments->userName(gil), QStringLiteral("DR. GIL"));
    // An unknown user number comes back in words, with the number in brackets.
    EXPECT_EQ(appointments->userName(555), QStringLiteral("usuario desconocido (555)"));
}

} // namespace
