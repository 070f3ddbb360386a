#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace pv::fb {
class DataSet;
}

namespace pv::report {

// Rows a report runs over, known to the report by a name ("Etiquetas").
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual bool hasField(const QString& field) const = 0;
    virtual QVariant value(int row, const QString& field) const = 0;
};

// A table kept in memory: the label rows, a day's appointments, subtotals.
class MemoryTable : public DataSource {
public:
    explicit MemoryTable(QStringList fields = {});

    void addField(const QString& field);
    void clear() { rows_.clear(); }
    // Appends an empty row and returns its index.
    int append();
    void setValue(int row, const QString& field, const QVariant& value);

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    QStringList fieldNames() const override { return fields_; }
    bool hasField(const QString& field) const override { return index(field) >= 0; }
    QVariant value(int row, const QString& field) const override;

private:
    int index(const QString& field) const; // case-insensitive
    QStringList fields_;
    std::vector<std::vector<QVariant>> rows_;
};

// A data set of the database layer as it stands (its rows, including calculated fields).
class DataSetSource : public DataSource {
public:
    // Reads the rest of the data set's rows: a report prints them all.
    explicit DataSetSource(fb::DataSet& dataSet);
    int rowCount() const override;
    QStringList fieldNames() const override;
    bool hasField(const QString& field) const override;
    QVariant value(int row, const QString& field) const override;

private:
    const fb::DataSet& dataSet_;
};

} // namespace pv::report
