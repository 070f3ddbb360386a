// The rows the label templates print, filled from a patient as the database holds it.

#include "support/datamodulefixture.h"

#include "db/labeltables.h"
#include "platform/fb/dataset.h"

#include <QDate>

using namespace pv;

namespace {

// The fixture supplies dm, the database it opens, and the sql() helper that writes to it.
class LabelTablesTest : public pvtest::DataModuleTest {};

TEST_F(LabelTablesTest, APatientLabelTakesThePatientButNotPolicyInsurerOrProvince) {
    // Apostrophes are doubled inside the SQL literal. The birth date is a leap day so the date
    // survives the copy. Insurer, policy and province are filled so the test can show the label
    // leaves them out.
    sql(QStringLiteral("insert into pacientes (historia, nombre, app1, app2, apellidos, appnom, fnaci, "
                       "sexo, dni, cp, provincia, email, seguro, poliza) values (1043, 'María', "
                       "'D''ANGELO', 'NÚÑEZ', 'D''ANGELO NÚÑEZ', 'D''ANGELO NÚÑEZ, María', '1980-02-29', "
                       "'M', '12345678Z', '08001', 'Barcelona', 'm@example.org', 4, 'P-77')"));
    fb::DataSet patients(dm->reading());
    patients.setSelectSql(QStringLiteral("select * from pacientes"));
    patients.open();
    report::MemoryTable& labels = dm->CdsEtiPac();
    // A stale row is present before filling, so the single row expected afterwards shows that
    // fillPatientLabel clears the table before writing the patient's row.
    labels.append(); // a label left over from the patient before

    fillPatientLabel(labels, patients.record(0));

    ASSERT_EQ(labels.rowCount(), 1);
    EXPECT_EQ(labels.value(0, QStringLiteral("HISTORIA")).toInt(), 1043);
    EXPECT_EQ(labels.value(0, QStringLiteral("APELLIDOS")).toString(), QStringLiteral("D'ANGELO NÚÑEZ"));
    EXPECT_EQ(labels.value(0, QStringLiteral("APPNOM")).toString(), QStringLiteral("D'ANGELO NÚÑEZ, María"));
    EXPECT_EQ(labels.value(0, QStringLiteral("FNACI")).toDate(), QDate(1980, 2, 29));
    EXPECT_EQ(labels.value(0, QStringLiteral("CP")).toString(), QStringLiteral("08001"));
    EXPECT_EQ(labels.value(0, QStringLiteral("EMAIL")).toString(), QStringLiteral("m@example.org"));
    // These three columns are expected to be null (an invalid QVariant), not empty text, even
    // though the patient row has values for them.
    for (const char* empty : {"POLIZA", "SEGURO", "PROVINCIA"})
        EXPECT_FALSE(labels.value(0, QString::fromLatin1(empty)).isValid()) << empty;
}

} // namespace
