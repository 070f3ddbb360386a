/*
 * Checks the combo box that pairs each shown text with an integer or string key. It covers lookup
 * by key, what an empty selection reads as, and filling the box from a data set's rows with an
 * optional leading entry.
 */
#include "common/tpvcombobox.h"
#include "platform/fb/dataset.h"
#include "support/datamodulefixture.h"

using namespace pv;

namespace {

TEST(TpvComboBoxTest, KeysOfTheItems) {
    TpvComboBox combo;
    // With nothing loaded and nothing chosen, the key reads as 0 and "0", the same values the 0
    // entry gives further down.
    EXPECT_EQ(combo.GetKeyInt(), 0);
    EXPECT_EQ(combo.GetKeyStr(), QStringLiteral("0"));
    EXPECT_FALSE(combo.Selected());
    combo.LoadInt(QStringLiteral("TODOS"), 0);
    combo.LoadInt(QStringLiteral("Administrador"), -1);
    combo.LoadStr(QStringLiteral("Privado"), QStringLiteral("P"));
    combo.setCurrentIndex(-1);
    // A key that no item carries returns false and leaves the selection where it was, at -1.
    EXPECT_FALSE(combo.SetKeyInt(7));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.SetKeyInt(-1));
    EXPECT_EQ(combo.GetKeyInt(), -1);
    // True here because the chosen item is the second one; choosing the first entry below makes it
    // false.
    EXPECT_TRUE(combo.SelectedNoPrimero());
    combo.setCurrentIndex(2);
    // Integer and string keys share one list; index 2 was loaded with LoadStr, so its key reads
    // back as "P".
    EXPECT_EQ(combo.GetKeyStr(), QStringLiteral("P"));
    combo.SetKeyInt(0);
    EXPECT_EQ(combo.GetKeyInt(), 0) << "the all entry and no choice both give 0";
    EXPECT_FALSE(combo.SelectedNoPrimero());
    combo.Zap();
    EXPECT_EQ(combo.count(), 0);
}

class TpvComboBoxData : public pvtest::DataModuleTest {};

TEST_F(TpvComboBoxData, LoadsTheRowsOfADataSet) {
    sql(QStringLiteral("insert into medicos (id, nombre, tipo) values (4, 'DRA. RUIZ', 'M')"));
    sql(QStringLiteral("insert into medicos (id, nombre, tipo) values (2, 'DR. ALBA', 'M')"));
    fb::DataSet users(dm->reading());
    OpenDataSetSql(users, QStringLiteral("select id, nombre from medicos order by nombre"));
    TpvComboBox combo;
    combo.LoadAll(users, QStringLiteral("NOMBRE"), QStringLiteral("TODOS"), QStringLiteral("ID"));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("DR. ALBA"));
    combo.setCurrentIndex(2);
    EXPECT_EQ(combo.GetKeyInt(), 4);
    // Loading again replaces the items rather than appending to them: an empty all text adds no
    // leading entry, which leaves 2 items.
    combo.LoadAll(users, QStringLiteral("NOMBRE"), QString(), QStringLiteral("ID"));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), -1) << "without an all entry nothing is selected";
}

} // namespace
