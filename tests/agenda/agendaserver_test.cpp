// Two workstations on the agenda set-up, on the loopback server: edits of different parts of an
// agenda both survive, an edit of what the other workstation changed or deleted meanwhile is
// refused and writes nothing, the same click made on both leaves one result, and a failure at
// the last step of a unit of work leaves nothing of it.

#include "agendatestdata.h"
#include "support/serverdatabases.h"

#include "agenda/agendastore.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/fieldvalue.h"

#include <functional>
#include <optional>
#include <ostream>

namespace pv::fb {
// Failures name the kind of conflict.
inline void PrintTo(RowChangedElsewhere::Kind kind, std::ostream* out) {
    *out << (kind == RowChangedElsewhere::Kind::Changed ? "Changed" : "Deleted");
}
} // namespace pv::fb

using namespace pv;
using pvtest::hm;

namespace {

using Kind = fb::RowChangedElsewhere::Kind;

// What a write reports of another workstation: the kind of RowChangedElsewhere it throws,
// nothing when it writes. Any other error fails the test.
std::optional<Kind> conflictOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const fb::RowChangedElsewhere& e) {
        return e.kind();
    }
    return std::nullopt;
}

// One workstation: its data module and its agenda store.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials), store(dm) {}
    Tdm dm;
    AgendaStore store;
};

class AgendaTwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        if (HasFatalFailure())
            return;
        runState().CurrentUserId = -1; // the administrator
        gil = addOwner(QStringLiteral("DR. GIL"), QStringLiteral("M"));
        other = std::make_unique<Workstation>(run, credentials());
        mine = std::make_unique<Workstation>(run, credentials());
    }
    void TearDown() override {
        mine.reset();
        other.reset();
        ServerDatabasesTest::TearDown();
    }

    // A user of the practice, with its agenda unless it is an assistant ("A"), committed as a
    // third workstation would; its number.
    int addOwner(const QString& name, const QString& kind) {
        return pvtest::addAgendaOwner(run.PathDb, credentials(), name, kind);
    }
    int count(const QString& sqlText, const std::vector<QVariant>& params = {}) {
        return committed(sqlText, params).toInt();
    }
    // The agenda's fixed schedule as a store opened now reads it.
    FixedSchedule storedSchedule(int agenda) { return AgendaStore(mine->dm).fixedSchedule(agenda); }
    QString storedObservations(int agenda) { return AgendaStore(mine->dm).observations(agenda); }
    QSet<int> storedAccess(int agenda) { return AgendaStore(mine->dm).usersWithAccess(agenda); }
    // The exception rows of a date of the agenda, "VIENE d1mi-d1mf/d1mint" each, by id; a time
    // not stored shows as nothing.
    QStringList storedExceptions(int agenda, const QDate& date) {
        fb::Attachment db = fb::Attachment::attach(run.PathDb, credentials());
        fb::Transaction tr(db, fb::TransactionOptions::readOnlyCommitted());
        auto time = [](const QVariant& v) {
            return fb::value::isNull(v) ? QString()
                                        : fb::value::toDateTime(v).time().toString(QStringLiteral("HH:mm"));
        };
        QStringList out;
        for (const auto& row : fb::queryRows(
                 tr,
                 QStringLiteral("select viene, d1mi, d1mf, d1mint from horariosa where agenda=? and fecha=? "
                                "order by id"),
                 {agenda, date}))
            out << QStringLiteral("%1 %2-%3/%4")
                       .arg(fb::value::toString(row.at(0)).trimmed(), time(row.at(1)), time(row.at(2)),
                            fb::value::toString(row.at(3)).trimmed());
        return out;
    }

    int gil = 0;
    std::unique_ptr<Workstation> other, mine;
};

// ---------------------------------------------------------------------------------------------
// The fixed schedule: each workstation edits what it read; the second save meets the first.

struct ScheduleCase {
    const char* what;
    void (*theirs)(FixedSchedule&); // saved first, by the other workstation
    void (*ours)(FixedSchedule&);   // saved second, from the same reading
    bool conflict;                  // the second save is refused
};

class FixedScheduleTwoWorkstationsTest : public AgendaTwoWorkstationsTest,
                                         public ::testing::WithParamInterface<ScheduleCase> {};

// Both read the schedule and edit it; without a conflict both edits are stored, with one the
// second is refused, the first's stays, and the second workstation, reading the schedule again,
// sees the first's edit and stores its own over it.
TEST_P(FixedScheduleTwoWorkstationsTest, TheSecondSaveKeepsTheFirstOrIsRefused) {
    const ScheduleCase& c = GetParam();
    const FixedSchedule original = other->store.fixedSchedule(gil);
    ASSERT_EQ(mine->store.fixedSchedule(gil), original);

    FixedSchedule theirs = original;
    c.theirs(theirs);
    other->store.saveFixedSchedule(gil, theirs);
    FixedSchedule ours = original;
    c.ours(ours);
    FixedSchedule both = theirs; // what the second edit makes of the first
    c.ours(both);

    if (!c.conflict) {
        EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, ours); }), std::nullopt) << c.what;
        EXPECT_EQ(storedSchedule(gil), both) << c.what;
        return;
    }
    EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, ours); }), Kind::Changed) << c.what;
    EXPECT_EQ(storedSchedule(gil), theirs) << c.what << ": the first save stays";

    FixedSchedule again = mine->store.fixedSchedule(gil);
    EXPECT_EQ(again, theirs) << c.what << ": read again, the other workstation's edit shows";
    c.ours(again);
    EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, again); }), std::nullopt) << c.what;
    EXPECT_EQ(storedSchedule(gil), both) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FixedScheduleTwoWorkstationsTest,
    ::testing::Values(
        ScheduleCase{
            "Monday and Tuesday",
            [](FixedSchedule& s) {
                s.weekday(1) = {true, {hm("09:00"), hm("13:00"), 20}, {hm("00:00"), hm("00:00"), 30}};
            },
            [](FixedSchedule& s) {
                s.weekday(2) = {true, {hm("00:00"), hm("00:00"), 30}, {hm("16:00"), hm("20:00"), 15}};
            },
            false},
        ScheduleCase{"Monday's morning and Monday's afternoon",
                     [](FixedSchedule& s) {
                         s.weekday(1).morning = {hm("09:00"), hm("13:00"), 20};
                     },
                     [](FixedSchedule& s) {
                         s.weekday(1).afternoon = {hm("16:00"), hm("19:00"), 30};
                     },
                     false},
        ScheduleCase{"Monday's morning start, differently",
                     [](FixedSchedule& s) { s.weekday(1).morning.start = hm("09:00"); },
                     [](FixedSchedule& s) { s.weekday(1).morning.start = hm("10:00"); }, true},
        ScheduleCase{"Friday's slot length, differently",
                     [](FixedSchedule& s) { s.weekday(5).afternoon.length = 20; },
                     [](FixedSchedule& s) { s.weekday(5).afternoon.length = 15; }, true},
        ScheduleCase{"Saturday ticked on both, with hours here",
                     [](FixedSchedule& s) { s.weekday(6).consults = true; },
                     [](FixedSchedule& s) {
                         s.weekday(6).consults = true;
                         s.weekday(6).morning = {hm("10:00"), hm("12:00"), 30};
                     },
                     true}));

TEST_F(AgendaTwoWorkstationsTest, TheScheduleOfAnAgendaDeletedElsewhereIsNeverSaved) {
    FixedSchedule schedule = mine->store.fixedSchedule(gil);
    sql(QStringLiteral("delete from agendas where id=?"), {gil});
    schedule.weekday(1) = {true, {hm("09:00"), hm("13:00"), 20}, {}};
    EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, schedule); }), Kind::Deleted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from agendas where id=?"), {gil}), 0);

    EXPECT_FALSE(mine->store.fixedSchedule(gil).any()) << "read again, there is no schedule";
    EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, schedule); }), Kind::Deleted)
        << "and saving again does not bring the agenda back";
    EXPECT_EQ(conflictOf([&] { mine->store.saveObservations(gil, QStringLiteral("Nada")); }), Kind::Deleted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from agendas where id=?"), {gil}), 0);
}

TEST_F(AgendaTwoWorkstationsTest, ObservationsChangedByBothAreRefusedToTheSecond) {
    other->store.saveObservations(gil, QStringLiteral("Lunes en la clínica"));
    ASSERT_EQ(other->store.observations(gil), QStringLiteral("Lunes en la clínica"));
    ASSERT_EQ(mine->store.observations(gil), QStringLiteral("Lunes en la clínica"));

    other->store.saveObservations(gil, QStringLiteral("Lunes y martes en la clínica"));
    EXPECT_EQ(conflictOf([&] { mine->store.saveObservations(gil, QStringLiteral("Solo lunes")); }),
              Kind::Changed);
    EXPECT_EQ(storedObservations(gil), QStringLiteral("Lunes y martes en la clínica"));
}

// Reading the observations again shows what the other workstation saved, and a save from there
// goes through: a refusal is never repeated for ever.
TEST_F(AgendaTwoWorkstationsTest, ObservationsReadAgainShowWhatTheOtherSavedAndCanBeStoredOverIt) {
    ASSERT_TRUE(mine->store.observations(gil).isEmpty());
    other->store.saveObservations(gil, QStringLiteral("Lunes en la clínica"));
    EXPECT_EQ(mine->store.observations(gil), QStringLiteral("Lunes en la clínica"));

    other->store.saveObservations(gil, QStringLiteral("Lunes y martes en la clínica"));
    EXPECT_EQ(conflictOf([&] { mine->store.saveObservations(gil, QStringLiteral("Solo lunes")); }),
              Kind::Changed);
    EXPECT_EQ(mine->store.observations(gil), QStringLiteral("Lunes y martes en la clínica"));
    EXPECT_EQ(conflictOf([&] { mine->store.saveObservations(gil, QStringLiteral("Solo lunes")); }),
              std::nullopt);
    EXPECT_EQ(storedObservations(gil), QStringLiteral("Solo lunes"));
}

// The store reads the agenda's row again for other purposes too: the month beside the schedule,
// the schedule of the same agenda. What another workstation saved meanwhile is not what this
// one's user saw and edited, so it may not become the starting point of this one's save.
//
// The schedule's save starts from what its own read returned: a month drawn in between does not
// make the other workstation's edit look like this one's starting point.
TEST_F(AgendaTwoWorkstationsTest, TheMonthDrawnMeanwhileDoesNotUndoTheOthersSchedule) {
    FixedSchedule ours = mine->store.fixedSchedule(gil);
    FixedSchedule theirs = other->store.fixedSchedule(gil);
    theirs.weekday(1) = {true, {hm("09:00"), hm("13:00"), 20}, {hm("00:00"), hm("00:00"), 30}};
    other->store.saveFixedSchedule(gil, theirs);
    mine->store.month(gil, 2026, 12); // the calendar beside the schedule is drawn again
    ours.weekday(2) = {true, {hm("10:00"), hm("12:00"), 15}, {hm("00:00"), hm("00:00"), 30}};
    EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, ours); }), std::nullopt);
    EXPECT_EQ(storedSchedule(gil).weekday(1), theirs.weekday(1)) << "the other workstation's Monday stays";
    EXPECT_EQ(storedSchedule(gil).weekday(2), ours.weekday(2));
}

// Likewise the observations' save starts from the observations' own read.
TEST_F(AgendaTwoWorkstationsTest, TheScheduleReadMeanwhileDoesNotLetTheOthersObservationsBeOverwritten) {
    ASSERT_TRUE(mine->store.observations(gil).isEmpty());
    other->store.saveObservations(gil, QStringLiteral("Lunes en la clínica"));
    mine->store.fixedSchedule(gil); // another tab of the same agenda
    EXPECT_EQ(conflictOf([&] { mine->store.saveObservations(gil, QStringLiteral("Solo martes")); }),
              Kind::Changed);
    EXPECT_EQ(storedObservations(gil), QStringLiteral("Lunes en la clínica"));
}

// ---------------------------------------------------------------------------------------------
// Users with access: each workstation writes only what its user changed.

struct AccessCase {
    const char* what;
    const char* theirs; // who has access after the other workstation's change, by initial
    const char* ours;   // the same after this one's, from the same reading
    const char* stored; // who has access in the end
};

class AccessTwoWorkstationsTest : public AgendaTwoWorkstationsTest,
                                  public ::testing::WithParamInterface<AccessCase> {
protected:
    void SetUp() override {
        AgendaTwoWorkstationsTest::SetUp();
        if (HasFatalFailure())
            return;
        users = {{u'a', addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"))},
                 {u'e', addOwner(QStringLiteral("EVA PI"), QStringLiteral("A"))},
                 {u'l', addOwner(QStringLiteral("LEO SANZ"), QStringLiteral("A"))}};
    }
    QSet<int> of(const char* initials) const {
        QSet<int> out;
        for (const char* i = initials; *i; ++i)
            out.insert(users.at(QChar::fromLatin1(*i)));
        return out;
    }
    std::map<QChar, int> users;
};

// Both start from Ana alone.
TEST_P(AccessTwoWorkstationsTest, BothWorkstationsChangesStay) {
    const AccessCase& c = GetParam();
    sql(QStringLiteral("insert into accesos (idagenda, idusuario) values (?, ?)"), {gil, users.at(u'a')});
    const QSet<int> theirBefore = other->store.usersWithAccess(gil);
    const QSet<int> ourBefore = mine->store.usersWithAccess(gil);
    ASSERT_EQ(theirBefore, of("a"));
    ASSERT_EQ(ourBefore, of("a"));

    other->store.saveUsers(gil, theirBefore, of(c.theirs));
    EXPECT_NO_THROW(mine->store.saveUsers(gil, ourBefore, of(c.ours))) << c.what;
    EXPECT_EQ(storedAccess(gil), of(c.stored)) << c.what;
    EXPECT_EQ(mine->store.usersWithAccess(gil), of(c.stored)) << c.what << ": as the workstation reads it";
}

INSTANTIATE_TEST_SUITE_P(Changes, AccessTwoWorkstationsTest,
                         ::testing::Values(AccessCase{"each adds another user", "ae", "al", "ael"},
                                           AccessCase{"both add the same user", "ae", "ae", "ae"},
                                           AccessCase{"both remove the same user", "", "", ""},
                                           AccessCase{"one removes, the other adds", "", "al", "l"},
                                           AccessCase{"one replaces, the other adds", "e", "al", "el"}));

// ---------------------------------------------------------------------------------------------
// Exceptions: a row shown on one workstation and changed or deleted on the other.

struct ExceptionCase {
    const char* what;
    bool theyDelete;  // the other workstation deletes the row, or gives it other times
    bool weDelete;    // this one then deletes the row it shows, or gives it other times
    Kind kind;        // what this one is told
    const char* left; // the date's rows afterwards
};

class ExceptionTwoWorkstationsTest : public AgendaTwoWorkstationsTest,
                                     public ::testing::WithParamInterface<ExceptionCase> {};

TEST_P(ExceptionTwoWorkstationsTest, ARowChangedOrDeletedElsewhereIsLeftAsTheOtherLeftIt) {
    const ExceptionCase& c = GetParam();
    const QDate date(2026, 12, 15);
    other->store.saveExceptionRange(gil, date, date, {true, true, true, true, true, true, true}, true,
                                    {hm("09:00"), hm("11:00"), 30}, {}, false);
    const ScheduleException theirs = other->store.exceptions(gil, 2026, 12).at(date);
    const ScheduleException ours = mine->store.exceptions(gil, 2026, 12).at(date);
    ASSERT_EQ(ours.id, theirs.id);

    if (c.theyDelete)
        other->store.deleteException(theirs);
    else
        other->store.updateException(theirs, {hm("10:00"), hm("12:00"), 15}, {});
    EXPECT_EQ(conflictOf([&] {
                  if (c.weDelete)
                      mine->store.deleteException(ours);
                  else
                      mine->store.updateException(ours, {hm("08:00"), hm("09:00"), 20}, {});
              }),
              c.kind)
        << c.what;
    EXPECT_EQ(storedExceptions(gil, date).join(u'|'), QLatin1String(c.left)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExceptionTwoWorkstationsTest,
    ::testing::Values(ExceptionCase{"deleted there, deleted here", true, true, Kind::Deleted, ""},
                      ExceptionCase{"deleted there, new times here", true, false, Kind::Deleted, ""},
                      ExceptionCase{"new times there, other times here", false, false, Kind::Changed,
                                    "S 10:00-12:00/15"}));

TEST_F(AgendaTwoWorkstationsTest, ANoConsultationOnADateThatGotARowMeanwhileIsRefused) {
    const QDate date(2026, 12, 16);
    ASSERT_TRUE(mine->store.exceptions(gil, 2026, 12).empty());
    other->store.saveExceptionRange(gil, date, date, {true, true, true, true, true, true, true}, true,
                                    {hm("09:00"), hm("11:00"), 30}, {}, false);
    EXPECT_EQ(conflictOf([&] { mine->store.addNoConsultation(gil, date); }), Kind::Changed);
    EXPECT_EQ(storedExceptions(gil, date), QStringList({"S 09:00-11:00/30"}));

    other->store.addNoConsultation(gil, date.addDays(1));
    EXPECT_EQ(conflictOf([&] { mine->store.addNoConsultation(gil, date.addDays(1)); }), Kind::Changed);
    EXPECT_EQ(storedExceptions(gil, date.addDays(1)), QStringList({"N -/"})) << "still one row";
}

// ---------------------------------------------------------------------------------------------
// Holidays and agendas.

TEST_F(AgendaTwoWorkstationsTest, AHolidayMarkedOrRemovedOnBothIsOneRowOrNone) {
    const QDate date(2026, 12, 8);
    ASSERT_TRUE(mine->store.holidays(2026, 12).isEmpty());
    other->store.setHoliday(date, true);
    EXPECT_NO_THROW(mine->store.setHoliday(date, true));
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=0 and fecha=?"), {date}), 1);
    EXPECT_EQ(mine->store.holidays(2026, 12), Holidays({date}));

    other->store.setHoliday(date, false);
    EXPECT_NO_THROW(mine->store.setHoliday(date, false));
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa")), 0);
    EXPECT_TRUE(other->store.holidays(2026, 12).isEmpty());
}

QStringList names(const std::vector<AgendaEntry>& agendas) {
    QStringList out;
    for (const AgendaEntry& a : agendas)
        out << a.name;
    return out;
}

TEST_F(AgendaTwoWorkstationsTest, AnAgendaRenamedOrDeletedElsewhereIsLeftAsTheOtherLeftIt) {
    const int sala = other->store.createOtherAgenda(QStringLiteral("SALA 1"));
    EXPECT_EQ(names(mine->store.agendasOf(-1)), QStringList({"DR. GIL", "SALA 1"}))
        << "the list shows what the other workstation created";

    other->store.renameAgenda(sala, QStringLiteral("SALA 1"), QStringLiteral("SALA ECOGRAFIA"));
    EXPECT_EQ(conflictOf([&] {
                  mine->store.renameAgenda(sala, QStringLiteral("SALA 1"), QStringLiteral("SALA DOPPLER"));
              }),
              Kind::Changed);
    EXPECT_EQ(committed(QStringLiteral("select nombre from medicos where id=?"), {sala}).toString(),
              QStringLiteral("SALA ECOGRAFIA"));
    EXPECT_EQ(names(mine->store.agendasOf(-1)), QStringList({"DR. GIL", "SALA ECOGRAFIA"}));

    other->store.deleteAgenda(sala, QStringLiteral("SALA ECOGRAFIA"));
    EXPECT_EQ(conflictOf([&] {
                  mine->store.renameAgenda(sala, QStringLiteral("SALA ECOGRAFIA"), QStringLiteral("SALA 2"));
              }),
              Kind::Deleted);
    EXPECT_EQ(conflictOf([&] { mine->store.deleteAgenda(sala, QStringLiteral("SALA ECOGRAFIA")); }),
              Kind::Deleted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from medicos where id=?"), {sala}), 0);
    EXPECT_EQ(names(mine->store.agendasOf(-1)), QStringList({"DR. GIL"}));
}

// ---------------------------------------------------------------------------------------------
// A failure at the last step of a unit of work (a trigger of the server's refuses it) leaves
// nothing of it written, on either workstation's view.

class AgendaFailureTest : public AgendaTwoWorkstationsTest {
protected:
    void SetUp() override {
        AgendaTwoWorkstationsTest::SetUp();
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    }
};

// Monday the 14th has a row already, which the range turns into a consultation day, the 15th
// gets one, and the 16th, the last date, is refused.
TEST_F(AgendaFailureTest, ARangeRefusedAtItsLastDateLeavesEveryDateAsItWas) {
    other->store.addNoConsultation(gil, QDate(2026, 12, 14));
    sql(QStringLiteral("create trigger horariosa_fin for horariosa before insert as begin "
                       "if (new.fecha = '2026-12-16') then exception NO_HOY; end"));
    EXPECT_THROW(mine->store.saveExceptionRange(gil, QDate(2026, 12, 14), QDate(2026, 12, 16),
                                                {true, true, true, true, true, true, true}, true,
                                                {hm("09:00"), hm("10:00"), 20}, {}, false),
                 fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=?"), {gil}), 1);
    const ExceptionsByDate rows = other->store.exceptions(gil, 2026, 12);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows.at(QDate(2026, 12, 14)).viene) << "the existing row keeps its N";

    sql(QStringLiteral("drop trigger horariosa_fin"));
    EXPECT_EQ(mine->store.saveExceptionRange(gil, QDate(2026, 12, 14), QDate(2026, 12, 16),
                                             {true, true, true, true, true, true, true}, true,
                                             {hm("09:00"), hm("10:00"), 20}, {}, false),
              3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from horariosa where agenda=? and viene='S'"), {gil}), 3);
}

// The users lose their access first and the new one is given it last: refused, nobody loses it.
TEST_F(AgendaFailureTest, AccessRefusedAtTheLastUserKeepsTheUsersThatHadIt) {
    const int ana = addOwner(QStringLiteral("ANA ROS"), QStringLiteral("A"));
    const int eva = addOwner(QStringLiteral("EVA PI"), QStringLiteral("A"));
    const int leo = addOwner(QStringLiteral("LEO SANZ"), QStringLiteral("A"));
    other->store.saveUsers(gil, {}, {ana, eva});
    const QSet<int> before = mine->store.usersWithAccess(gil);
    ASSERT_EQ(before, QSet<int>({ana, eva}));
    sql(QStringLiteral(
        "create trigger accesos_nunca for accesos before insert as begin exception NO_HOY; end"));
    EXPECT_THROW(mine->store.saveUsers(gil, before, {leo}), fb::Error);
    EXPECT_EQ(storedAccess(gil), QSet<int>({ana, eva}));

    sql(QStringLiteral("drop trigger accesos_nunca"));
    mine->store.saveUsers(gil, before, {leo});
    EXPECT_EQ(other->store.usersWithAccess(gil), QSet<int>({leo}));
}

// A schedule refused by the server is not half stored, and the workstation keeps what it read:
// the same schedule is stored once the server takes it.
TEST_F(AgendaFailureTest, ARefusedScheduleIsStoredWhenSavedAgain) {
    FixedSchedule schedule = mine->store.fixedSchedule(gil);
    const FixedSchedule original = schedule;
    schedule.weekday(1) = {true, {hm("09:00"), hm("13:00"), 20}, {hm("16:00"), hm("18:00"), 30}};
    schedule.weekday(4).consults = true;
    sql(QStringLiteral(
        "create trigger agendas_nunca for agendas before update as begin exception NO_HOY; end"));
    EXPECT_THROW(mine->store.saveFixedSchedule(gil, schedule), fb::Error);
    EXPECT_EQ(storedSchedule(gil), original);

    sql(QStringLiteral("drop trigger agendas_nunca"));
    EXPECT_EQ(conflictOf([&] { mine->store.saveFixedSchedule(gil, schedule); }), std::nullopt);
    EXPECT_EQ(storedSchedule(gil), schedule);
}

} // namespace
