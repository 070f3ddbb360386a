#pragma once

#include <QString>
#include <QStringList>

namespace pv {

namespace fb {
class DataSetModel;
}

// The sort state of one grid: which of its sortable columns orders the rows, and which way.
class TSortCol {
public:
    // Index 0: the arrow shown for ascending order (↓), index 1: for descending (↑).
    const QChar flechas[2] = {QChar(0x2193), QChar(0x2191)};
    QString ColActiva;
    bool Desc = false;
    QStringList Columnas;

    bool EsColOrdenable(const QString& field) const;
    // " order by <column>[ desc]"; empty when the active column is not one of Columnas (only
    // those names ever reach the SQL text).
    QString SortSql() const;
    // The active column's title red with its arrow; every other title plain.
    void ResaltaSortCol(fb::DataSetModel& model) const;
};

} // namespace pv
