// The daily purge of the web-agenda history.

#include "app/wagendapurge.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/runtime/clock.h"
#include "support/datamodulefixture.h"

#include <chrono>
#include <thread>

using namespace pv;

namespace {

// Each test starts with the clock fixed at 13 December 2026, 09:00, so every cut-off the purge
// works out can be traced by hand from that instant.
class WagendaPurgeTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        setClock(clock);
    }
    void TearDown() override {
        // Cleared before the base teardown so the clock fixed in SetUp stays confined to this
        // test.
        setClock(nullptr);
        DataModuleTest::TearDown();
    }
    // Only id and fecha vary; fecha is the date the purge compares against its cut-off.
    void queue(int id, const QDateTime& when) {
        sql(QStringLiteral("insert into wagenda (id, idagenda, idapu, accion, fecha, status) "
                           "values (?, 1, 1, 'A', ?, 1)"),
            {id, when});
    }
    // Ids still in the table as an ascending comma-separated list, e.g. "2,3", so expectations are
    // fixed strings.
    QString remaining() {
        return committed(QStringLiteral("select list(id, ',') from (select id from wagenda order by id)"))
            .toString();
    }
    std::shared_ptr<FixedClock> clock;
};

TEST_F(WagendaPurgeTest, OffUnlessThePracticeTurnsItOn) {
    queue(1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // BorrarWagenda was never saved, so nothing is deleted, not even a row from 2020.
    EXPECT_FALSE(PurgeWagendaHistory(*dm));
    EXPECT_EQ(remaining(), QStringLiteral("1"));
    EXPECT_EQ(committed(QStringLiteral("select valorc from config2 where opcion='BorrarWagenda'")).toString(),
              QStringLiteral("N"))
        << "the key is created with its default";
}

TEST_F(WagendaPurgeTest, DeletesWhatIsOlderThanTheKeptMonthsPlusOneOnceADay) {
    dm->SaveCfgStr(QStringLiteral("BorrarWagenda"), QStringLiteral("S"));
    dm->SaveCfgInt(QStringLiteral("BorrarWagenda"), 1);
    // One kept month plus one gives a cut-off of 13 October 2026 00:00: row 1, one second earlier,
    // goes; row 2, exactly at the cut-off, stays.
    queue(1, QDateTime(QDate(2026, 10, 12), QTime(23, 59, 59)));
    queue(2, QDateTime(QDate(2026, 10, 13), QTime(0, 0)));
    queue(3, QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
    EXPECT_TRUE(PurgeWagendaHistory(*dm));
    EXPECT_EQ(remaining(), QStringLiteral("2,3")) << "cut-off: today minus two months";
    EXPECT_EQ(
        committed(QStringLiteral("select valord from config2 where opcion='BorrarWagenda'")).toDateTime(),
        QDate(2026, 12, 13).startOfDay());

    queue(4, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // valord already holds today, so this call returns false and even the 2020 row survives.
    EXPECT_FALSE(PurgeWagendaHistory(*dm)) << "at most once a day";
    EXPECT_EQ(remaining(), QStringLiteral("2,3,4"));

    // On 14 December the cut-off becomes 14 October, so rows 2 and 4 go.
    clock->set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    EXPECT_TRUE(PurgeWagendaHistory(*dm));
    EXPECT_EQ(remaining(), QStringLiteral("3")) << "the next day the cut-off moves on a day";
}

TEST_F(WagendaPurgeTest, MonthArithmeticKeepsToTheMonthsEnd) {
    // With zero kept months the cut-off is one month before 31 March 2024, which lands on 29
    // February, so row 1 (28 February) goes and row 2 (29 February, 00:00) stays.
    clock->set(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    dm->SaveCfgStr(QStringLiteral("BorrarWagenda"), QStringLiteral("S"));
    dm->SaveCfgInt(QStringLiteral("BorrarWagenda"), 0);
    queue(1, QDateTime(QDate(2024, 2, 28), QTime(23, 0)));
    queue(2, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_TRUE(PurgeWagendaHistory(*dm));
    EXPECT_EQ(remaining(), QStringLiteral("2")) << "one month before 31 March 2024 is 29 February";
}

// Another workstation using the table makes the purge wait; one that does not let go in time
// makes it fail, and the day stays unmarked so that the next start purges.
TEST_F(WagendaPurgeTest, WaitsForAnotherWorkstationAndLeavesTheDayUnmarkedWhenItCannot) {
    dm->SaveCfgStr(QStringLiteral("BorrarWagenda"), QStringLiteral("S"));
    dm->SaveCfgInt(QStringLiteral("BorrarWagenda"), 0);
    // A last purge on 1 December makes today's purge due.
    dm->SaveCfgDat(QStringLiteral("BorrarWagenda"), QDate(2026, 12, 1).startOfDay());
    queue(1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    queue(2, QDateTime(QDate(2026, 12, 13), QTime(8, 0)));

    fb::Attachment other = fb::Attachment::attach(run.PathDb);
    auto holding = std::make_unique<fb::Transaction>(other);
    // The uncommitted update keeps row 2 locked until holding commits, which blocks the purge's
    // delete.
    fb::Statement(*holding, QStringLiteral("update wagenda set status=2 where id=2")).execute();
    try {
        // With a wait of 1 the purge gives up on the lock and throws fb::Error, deleting nothing
        // and leaving valord unchanged.
        PurgeWagendaHistory(*dm, 1);
        ADD_FAILURE() << "the purge went through a table another workstation holds";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("lock time-out"))) << e.message().toStdString();
    }
    EXPECT_EQ(remaining(), QStringLiteral("1,2"));
    EXPECT_EQ(
        committed(QStringLiteral("select valord from config2 where opcion='BorrarWagenda'")).toDateTime(),
        QDate(2026, 12, 1).startOfDay())
        << "a purge that failed is not marked as done";

    // Commits from another thread after half a second, since the purge below blocks this one.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        holding->commit();
    });
    // A wait of 30 outlasts the half second, so the purge gets the table, deletes the 2020 row and
    // marks today.
    EXPECT_TRUE(PurgeWagendaHistory(*dm, 30)) << "it waits for the other workstation";
    release.join();
    EXPECT_EQ(remaining(), QStringLiteral("2"));
    EXPECT_EQ(
        committed(QStringLiteral("select valord from config2 where opcion='BorrarWagenda'")).toDateTime(),
        QDate(2026, 12, 13).startOfDay());
}

} // namespace
