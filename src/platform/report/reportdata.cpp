/*
 * Supplies rows to reports from two sources. MemoryTable keeps each row as a vector of QVariant
 * that runs parallel to fields_ and finds fields case-insensitively. DataSetSource wraps a
 * database data set: it fetches all rows when constructed, then reads values by row number, trying
 * the field name as given and then in upper case.
 */
#include "platform/report/reportdata.h"

#include "platform/fb/dataset.h"

#include <stdexcept>

namespace pv::report {

MemoryTable::MemoryTable(QStringList fields) : fields_(std::move(fields)) {}

void MemoryTable::addField(const QString& field) {
    if (hasField(field))
        return;
    // Every existing row gets a null value for the new field, so each row stays as long as
    // fields_.
    fields_ << field;
    for (auto& row : rows_)
        row.emplace_back();
}

int MemoryTable::append() {
    // The row holds one null QVariant per field until setValue fills it.
    rows_.emplace_back(static_cast<std::size_t>(fields_.size()));
    return rowCount() - 1;
}

int MemoryTable::index(const QString& field) const {
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void MemoryTable::setValue(int row, const QString& field, const QVariant& value) {
    const int f = index(field);
    // Throws where value() returns a null QVariant for the same unknown row or field.
    if (f < 0 || row < 0 || row >= rowCount())
        throw std::out_of_range("no such row or field in the in-memory table");
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(f)] = value;
}

QVariant MemoryTable::value(int row, const QString& field) const {
    const int f = index(field);
    if (f < 0 || row < 0 || row >= rowCount())
        return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(f)];
}

DataSetSource::DataSetSource(fb::DataSet& dataSet) : dataSet_(dataSet) {
    // Only an open data set is fetched; a closed one reports 0 rows.
    if (dataSet_.isOpen())
        dataSet.fetchAll();
}

int DataSetSource::rowCount() const {
    return dataSet_.isOpen() ? dataSet_.recordCount() : 0;
}

QStringList DataSetSource::fieldNames() const {
    return dataSet_.fieldNames();
}

bool DataSetSource::hasField(const QString& field) const {
    // The upper-case form is tried too, so "nombre" also finds a field named "NOMBRE".
    return dataSet_.fieldIndex(field.toUpper()) >= 0 || dataSet_.fieldIndex(field) >= 0;
}

QVariant DataSetSource::value(int row, const QString& field) const {
    int f = dataSet_.fieldIndex(field);
    if (f < 0)
        f = dataSet_.fieldIndex(field.toUpper());
    if (f < 0 || row < 0 || row >= rowCount())
        return {};
    return dataSet_.valueAt(row, f);
}

} // namespace pv::report
