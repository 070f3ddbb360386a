// The settings store over CONFIG2.

#include "support/datamodulefixture.h"

using namespace pv;

namespace {

class SettingsStoreTest : public pvtest::DataModuleTest {
protected:
    // Counts committed rows for the key across all users, so a duplicate row or an uncommitted
    // write would show.
    int rows(const QString& key) {
        return committed(QStringLiteral("select count(*) from config2 where opcion=?"), {key}).toInt();
    }
};

// The first read of a missing key inserts it with the default given and returns that default. Each
// later read returns the stored value whatever default it passes. This holds for text, integers,
// amounts and timestamps alike, and one row is left per key.
TEST_F(SettingsStoreTest, MissingKeyIsInsertedWithItsDefaultAndTheStoredValueWinsLater) {
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("EmailSSL"), QStringLiteral("N")), QStringLiteral("N"));
    EXPECT_EQ(rows(QStringLiteral("EmailSSL")), 1);
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("EmailSSL"), QStringLiteral("S")), QStringLiteral("N"));
    EXPECT_EQ(dm->LoadCfgInt(QStringLiteral("EmailPuerto"), 25), 25);
    EXPECT_EQ(dm->LoadCfgInt(QStringLiteral("EmailPuerto"), 587), 25);
    EXPECT_EQ(dm->LoadCfgNum(QStringLiteral("Tarifa"), Money::fromCents(1050)), Money::fromCents(1050));
    EXPECT_EQ(dm->LoadCfgNum(QStringLiteral("Tarifa"), Money()), Money::fromCents(1050));
    const QDateTime when(QDate(2026, 12, 13), QTime(8, 30));
    EXPECT_EQ(dm->LoadCfgDat(QStringLiteral("Cuando"), when), when);
    EXPECT_EQ(dm->LoadCfgDat(QStringLiteral("Cuando"), QDateTime()), when);
    EXPECT_EQ(rows(QStringLiteral("EmailPuerto")), 1);
}

// Each user number keeps its own value for the same key. User 0 has none saved, so that read
// inserts and returns its own default.
TEST_F(SettingsStoreTest, KeysAreKeptPerUser) {
    dm->SaveCfgStr(QStringLiteral("LastNewsTitle"), QStringLiteral("admin"), -1);
    dm->SaveCfgStr(QStringLiteral("LastNewsTitle"), QStringLiteral("usuario 7"), 7);
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("LastNewsTitle"), QString(), -1), QStringLiteral("admin"));
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("LastNewsTitle"), QString(), 7), QStringLiteral("usuario 7"));
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("LastNewsTitle"), QStringLiteral("nada"), 0),
              QStringLiteral("nada"));
}

// A key has one row with a column for each kind, and each writer sets only its own column. After
// four writes the four values are all readable, and emp is 0.
TEST_F(SettingsStoreTest, OneRowHoldsOneValueOfEachKindAndWritersLeaveTheOthers) {
    dm->SaveCfgStr(QStringLiteral("BorrarWagenda"), QStringLiteral("S"));
    dm->SaveCfgInt(QStringLiteral("BorrarWagenda"), 3);
    dm->SaveCfgDat(QStringLiteral("BorrarWagenda"), QDate(2026, 1, 31).startOfDay());
    dm->SaveCfgNum(QStringLiteral("BorrarWagenda"), Money::fromCents(-5));
    EXPECT_EQ(rows(QStringLiteral("BorrarWagenda")), 1);
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("BorrarWagenda"), QStringLiteral("N")), QStringLiteral("S"));
    EXPECT_EQ(dm->LoadCfgInt(QStringLiteral("BorrarWagenda"), 0), 3);
    EXPECT_EQ(dm->LoadCfgDat(QStringLiteral("BorrarWagenda"), QDateTime()).date(), QDate(2026, 1, 31));
    EXPECT_EQ(dm->LoadCfgNum(QStringLiteral("BorrarWagenda"), Money()), Money::fromCents(-5));
    EXPECT_EQ(committed(QStringLiteral("select emp from config2 where opcion='BorrarWagenda'")).toInt(), 0);
}

// Once the row exists, a null value column reads as the empty value of its kind: 0, an invalid
// timestamp, a zero Money, or an empty string. It does not read as the default passed in.
TEST_F(SettingsStoreTest, ANullValueColumnReadsEmptyNotAsTheDefault) {
    // The row exists (made by the text reader), its other value columns are null.
    dm->LoadCfgStr(QStringLiteral("BorrarWagenda"), QStringLiteral("N"));
    EXPECT_EQ(dm->LoadCfgInt(QStringLiteral("BorrarWagenda"), 12), 0);
    EXPECT_FALSE(dm->LoadCfgDat(QStringLiteral("BorrarWagenda"), QDateTime::currentDateTime()).isValid());
    EXPECT_EQ(dm->LoadCfgNum(QStringLiteral("BorrarWagenda"), Money::fromCents(1)), Money());
    dm->SaveCfgInt(QStringLiteral("Vacio"), 1);
    EXPECT_EQ(dm->LoadCfgStr(QStringLiteral("Vacio"), QStringLiteral("x")), QString());
}

// A leap-day timestamp with seconds is used so the committed value checks both the insert and full
// precision.
TEST_F(SettingsStoreTest, SaveCfgDatWithoutARowCreatesOne) {
    dm->SaveCfgDat(QStringLiteral("UltimaCopia"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    EXPECT_EQ(rows(QStringLiteral("UltimaCopia")), 1);
    EXPECT_EQ(committed(QStringLiteral("select valord from config2 where opcion='UltimaCopia'")).toDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
}

// A setting saved alone is a unit of work of its own; inside a caller's unit it commits with the
// rest of the unit, or not at all.
TEST_F(SettingsStoreTest, ASettingIsSavedOnItsOwnOrWithTheCallersUnit) {
    // The overload without a unit commits by itself.
    dm->SaveCfgStr(QStringLiteral("Solo"), QStringLiteral("x"));
    EXPECT_EQ(rows(QStringLiteral("Solo")), 1);
    {
        fb::UnitOfWork unit(dm->mainDatabase());
        dm->SaveCfgStr(unit.main(), QStringLiteral("ConOtros"), QStringLiteral("y"));
        // The write waits in the unit's transaction, and committed() cannot see it yet.
        EXPECT_EQ(rows(QStringLiteral("ConOtros")), 0) << "not before the unit commits";
    }
    // Leaving the scope without commit() throws the write away.
    EXPECT_EQ(rows(QStringLiteral("ConOtros")), 0) << "a unit left without committing wrote nothing";
    fb::UnitOfWork unit(dm->mainDatabase());
    dm->SaveCfgStr(unit.main(), QStringLiteral("ConOtros"), QStringLiteral("y"));
    unit.commit();
    EXPECT_EQ(rows(QStringLiteral("ConOtros")), 1);
}

// The key contains quotes and a comment marker, and the value contains single quotes. Both come
// back unchanged, which they could only do if sent as parameters.
TEST_F(SettingsStoreTest, KeysWithQuotesAndLongValuesAreBoundNotPasted) {
    const QString key = QStringLiteral("O'Brien\"; --");
    dm->SaveCfgStr(key, QStringLiteral("valor 'con' comillas"));
    EXPECT_EQ(dm->LoadCfgStr(key, QString()), QStringLiteral("valor 'con' comillas"));
}

} // namespace
