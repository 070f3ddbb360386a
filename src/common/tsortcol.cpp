/*
 * Holds a grid's sort choice, builds the ORDER BY text from it, and marks the sorted column's
 * title.
 */
#include "common/tsortcol.h"

#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QRegularExpression>

namespace pv {

bool TSortCol::EsColOrdenable(const QString& field) const {
    return Columnas.contains(field, Qt::CaseInsensitive);
}

QString TSortCol::SortSql() const {
    static const QRegularExpression column(
        QStringLiteral("^([A-Za-z][A-Za-z0-9_$]*\\.)?[A-Za-z][A-Za-z0-9_$]*$"));
    if (!EsColOrdenable(ColActiva) || !column.match(ColActiva).hasMatch())
        return {};
    return QStringLiteral(" order by ") + ColActiva + (Desc ? QStringLiteral(" desc") : QString());
}

void TSortCol::ResaltaSortCol(fb::DataSetModel& model) const {
    // A qualified name keeps only its last part: "c.NOMBRE" gives "NOMBRE", compared
    // case-insensitively with field names.
    const QString active = ColActiva.section(u'.', -1);
    for (int column = 0; column < model.columnCount(); ++column) {
        QString title = model.headerData(column, Qt::Horizontal).toString();
        if (!title.isEmpty() && (title.back() == flechas[0] || title.back() == flechas[1]))
            title.chop(2);
        const int field = model.fieldOfColumn(column);
        const bool isActive = field >= 0 && model.dataSet() &&
                              model.dataSet()->field(field).name.compare(active, Qt::CaseInsensitive) == 0;
        if (isActive)
            title += u' ' + QString(flechas[Desc ? 1 : 0]);
        model.setHeaderData(column, Qt::Horizontal, title);
    }
    model.setHighlightedField(active);
}

} // namespace pv
