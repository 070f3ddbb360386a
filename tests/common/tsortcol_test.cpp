/*
 * Checks the sort-column helper. SortSql builds an order-by clause only for a column listed in
 * Columnas. ResaltaSortCol marks the active column's header in a data-set model with an arrow and
 * red text. The second test uses the shared database fixture because the model is fed by an open
 * data set.
 */
#include "common/tsortcol.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "support/datamodulefixture.h"

#include <QColor>

using namespace pv;

namespace {

TEST(TSortColTest, OnlySortableColumnsReachTheSql) {
    TSortCol sort;
    sort.Columnas = {QStringLiteral("NOMBRE"), QStringLiteral("p.FNACI")};
    sort.ColActiva = QStringLiteral("NOMBRE");
    EXPECT_EQ(sort.SortSql(), QStringLiteral(" order by NOMBRE"));
    sort.Desc = true;
    EXPECT_EQ(sort.SortSql(), QStringLiteral(" order by NOMBRE desc"));
    sort.ColActiva = QStringLiteral("p.FNACI");
    EXPECT_EQ(sort.SortSql(), QStringLiteral(" order by p.FNACI desc"));
    // A value that is not in Columnas, such as one carrying a second statement, yields an empty
    // clause instead of reaching the SQL.
    sort.ColActiva = QStringLiteral("NOMBRE; delete from pacientes");
    EXPECT_EQ(sort.SortSql(), QString());
    // The lookup ignores case, so "nombre" matches the listed "NOMBRE".
    EXPECT_TRUE(sort.EsColOrdenable(QStringLiteral("nombre")));
    EXPECT_FALSE(sort.EsColOrdenable(QStringLiteral("DNI")));
}

class TSortColTitles : public pvtest::DataModuleTest {};

TEST_F(TSortColTitles, TheActiveColumnIsRedWithItsArrow) {
    fb::DataSet ds(dm->reading());
    ds.setSelectSql(QStringLiteral("select id, nombre from medicos"));
    ds.open();
    fb::DataSetModel model(&ds);
    model.setColumns({QStringLiteral("ID"), QStringLiteral("NOMBRE")},
                     {QStringLiteral("Nº"), QStringLiteral("Nombre")});
    TSortCol sort;
    sort.Columnas = {QStringLiteral("ID"), QStringLiteral("NOMBRE")};
    sort.ColActiva = QStringLiteral("NOMBRE");
    sort.ResaltaSortCol(model);
    // Ascending puts "↓" after the title, and descending puts "↑" there instead.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre ↓"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
    sort.Desc = true;
    sort.ResaltaSortCol(model);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre ↑"))
        << "one arrow, not two";
    // Moving the active column returns the old title to its plain text. Desc is still true, so the
    // new active title gets "↑".
    sort.ColActiva = QStringLiteral("ID");
    sort.ResaltaSortCol(model);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nº ↑"));
}

} // namespace
