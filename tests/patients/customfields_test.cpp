// Custom fields on a real database: columns added and dropped at run time, their numbering,
// options and the values of one owner.

#include "support/datamodulefixture.h"

#include "patients/customfields.h"
#include "platform/fb/error.h"

using namespace pv;

namespace {

// The store works on the main database and is destroyed in TearDown before the base fixture tears
// down.
class CustomFieldsTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        store = std::make_unique<CustomFieldStore>(dm->mainDatabase());
    }
    void TearDown() override {
        store.reset();
        DataModuleTest::TearDown();
    }
    // Sorted, so the check does not depend on the order fields() returns.
    QStringList columns(const QString& kind) {
        QStringList out;
        for (const CustomField& f : store->fields(kind))
            out << f.column;
        out.sort();
        return out;
    }
    // Searches both kinds; a missing column records a test failure and returns an empty field, so
    // the test goes on.
    CustomField field(const QString& column) {
        for (const QString& kind : {QStringLiteral("HIST"), QStringLiteral("PAX")})
            for (const CustomField& f : store->fields(kind))
                if (f.column == column)
                    return f;
        ADD_FAILURE() << "no field " << column.toStdString();
        return {};
    }
    std::unique_ptr<CustomFieldStore> store;
};

// Each field type has its own prefix (TEXTO, NUMERO, DESPLE) and three digits, and its numbering
// is kept apart, so the first list field is DESPLE001 although three text fields exist.
TEST_F(CustomFieldsTest, ColumnsAreNumberedPerTypeAndTheHighestNumberIsReused) {
    for (const char* name : {"Alergias", "Colegio", "Mutua"})
        ASSERT_TRUE(
            store->defineField(QStringLiteral("HIST"), QString::fromUtf8(name), CustomFieldType::Text));
    ASSERT_TRUE(store->defineField(QStringLiteral("PAX"), QStringLiteral("Peso"), CustomFieldType::Number));
    ASSERT_TRUE(store->defineField(QStringLiteral("HIST"), QStringLiteral("Zona"), CustomFieldType::List));
    EXPECT_EQ(columns(QStringLiteral("HIST")),
              (QStringList{"DESPLE001", "TEXTO001", "TEXTO002", "TEXTO003"}));
    EXPECT_EQ(columns(QStringLiteral("PAX")), (QStringList{"NUMERO001"}));

    // Once TEXTO003 is deleted, the highest remaining number is 002, so the next text field takes
    // 003 again.
    ASSERT_TRUE(store->deleteField(field(QStringLiteral("TEXTO003"))));
    ASSERT_TRUE(store->defineField(QStringLiteral("HIST"), QStringLiteral("Otro"), CustomFieldType::Text));
    EXPECT_EQ(field(QStringLiteral("TEXTO003")).name, QStringLiteral("Otro"))
        << "the last number is used again";

    // With TEXTO003 still there, deleting TEXTO002 leaves a gap and the next field takes 004; the
    // dropped column also leaves CPDATOS.
    ASSERT_TRUE(store->deleteField(field(QStringLiteral("TEXTO002"))));
    ASSERT_TRUE(store->defineField(QStringLiteral("HIST"), QStringLiteral("Nuevo"), CustomFieldType::Text));
    EXPECT_EQ(field(QStringLiteral("TEXTO004")).name, QStringLiteral("Nuevo")) << "a gap is never filled";
    EXPECT_FALSE(
        committed(QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name='CPDATOS' "
                                 "and rdb$field_name='TEXTO002'"))
            .isValid());
    EXPECT_TRUE(ui->texts().isEmpty());
}

// A TEXTO column without digits stops the definition with message (1), and no field is recorded.
TEST_F(CustomFieldsTest, AColumnNameWithoutANumberStopsTheDefinition) {
    sql(QStringLiteral("alter table cpdatos add TEXTOX varchar(10)"));
    EXPECT_FALSE(
        store->defineField(QStringLiteral("HIST"), QStringLiteral("Alergias"), CustomFieldType::Text));
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(
        ui->texts()[0].startsWith(QStringLiteral("Ha ocurrido un error al crear el campo programado (1) :")));
    EXPECT_TRUE(store->fields(QStringLiteral("HIST")).empty());
}

TEST_F(CustomFieldsTest, AFailedDefinitionLeavesNeitherColumnNorField) {
    // A column the numbering will choose, made by hand in a way the definition cannot repeat.
    sql(QStringLiteral("alter table cpdatos add NUMERO001 integer"));
    sql(QStringLiteral("alter table cpdatos add NUMERO01 integer"));
    // NUMERO01 sorts after NUMERO001 and reads as 1, so the next name is NUMERO002; taking it
    // first makes the ALTER fail.
    sql(QStringLiteral("alter table cpdatos add NUMERO002 integer"));
    // The failed ALTER shows message (2), and the field row that was written first goes with the
    // rollback.
    EXPECT_FALSE(store->defineField(QStringLiteral("HIST"), QStringLiteral("Peso"), CustomFieldType::Number));
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(
        ui->texts()[0].startsWith(QStringLiteral("Ha ocurrido un error al crear el campo programado (2) :")));
    EXPECT_TRUE(store->fields(QStringLiteral("HIST")).empty()) << "the field row went with the rollback";
}

TEST_F(CustomFieldsTest, ValuesOfAnOwnerAreSavedBoundAndUpdatedInPlace) {
    store->defineField(QStringLiteral("HIST"), QStringLiteral("Apodo"), CustomFieldType::Text);
    store->defineField(QStringLiteral("HIST"), QStringLiteral("Hijos"), CustomFieldType::Number);
    const int zona =
        *store->defineField(QStringLiteral("HIST"), QStringLiteral("Zona"), CustomFieldType::List);
    // options() lists options alphabetically, so "Centro" comes before "Norte", which was added
    // first.
    store->addOption(zona, QStringLiteral("Norte"));
    store->addOption(zona, QStringLiteral("Centro"));
    ASSERT_EQ(store->options(zona).size(), 2u);
    EXPECT_EQ(store->options(zona)[0].text, QStringLiteral("Centro")) << "options in alphabetical order";
    sql(QStringLiteral("insert into pacientes (historia) values (40)"));
    EXPECT_TRUE(store->values(QStringLiteral("HIST"), 40).empty());

    // A text full of quotes and statement syntax is stored and read back exactly, a blank number
    // is stored as 0, and the empty last argument makes this the owner's first save.
    store->saveValues(
        QStringLiteral("HIST"), 40,
        {{"TEXTO001", "D'ANGELO'); drop table pacientes; --"}, {"NUMERO001", " "}, {"DESPLE001", "Norte"}},
        {});
    auto v = store->values(QStringLiteral("HIST"), 40);
    EXPECT_EQ(v["TEXTO001"].toString(), QStringLiteral("D'ANGELO'); drop table pacientes; --"));
    EXPECT_EQ(v["NUMERO001"].toInt(), 0) << "an empty number is stored as 0";
    EXPECT_EQ(v["DESPLE001"].toString(), QStringLiteral("Norte"));

    // Passing the values just read makes this save update the owner's single CPDATOS row rather
    // than add a second one.
    store->saveValues(QStringLiteral("HIST"), 40,
                      {{"TEXTO001", "Pepe"}, {"NUMERO001", "3"}, {"DESPLE001", ""}}, v);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from cpdatos where tabla='HIST' and id1=40")).toInt(),
              1);
    v = store->values(QStringLiteral("HIST"), 40);
    EXPECT_EQ(v["NUMERO001"].toInt(), 3);

    // 99999999999 does not fit the number column, and the error undoes the whole save, so TEXTO001
    // keeps "Pepe".
    EXPECT_THROW(store->saveValues(QStringLiteral("HIST"), 40,
                                   {{"TEXTO001", "Otro"}, {"NUMERO001", "99999999999"}}, v),
                 fb::Error);
    EXPECT_EQ(store->values(QStringLiteral("HIST"), 40)["TEXTO001"].toString(), QStringLiteral("Pepe"))
        << "a refused value changes nothing";

    store->removeOption(store->options(zona)[0].id);
    EXPECT_EQ(store->options(zona).size(), 1u);
    // Deleting a list field removes its options from cpm2 and its value from the owner's values.
    ASSERT_TRUE(store->deleteField(field(QStringLiteral("DESPLE001"))));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from cpm2")).toInt(), 0) << "its options go with it";
    EXPECT_FALSE(store->values(QStringLiteral("HIST"), 40).count(QStringLiteral("DESPLE001")));
}

// isCustomColumn accepts only an uppercase TEXTO, NUMERO or DESPLE prefix followed by exactly
// three digits.
TEST(CustomColumns, OnlyOurNamesReachAStatement) {
    for (const char* good : {"TEXTO001", "NUMERO014", "DESPLE999"})
        EXPECT_TRUE(isCustomColumn(QString::fromLatin1(good))) << good;
    for (const char* bad : {"TEXTO01", "texto001", "NOMBRE", "TEXTO001;DROP", "DESPLE0001", ""})
        EXPECT_FALSE(isCustomColumn(QString::fromLatin1(bad))) << bad;
}

} // namespace
