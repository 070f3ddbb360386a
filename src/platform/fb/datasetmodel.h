#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace pv::fb {

class DataSet;
class RecordView;

// A grid's view of a data set: one column per field (or the fields chosen with setColumns), one
// row per record. Editing a cell puts the record in edit; the change is posted when the view
// submits or moves to another row. New rows append a record, removed rows delete it.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    // Shows these fields, in this order, with these titles (the field name when a title is empty).
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    // The text a column shows; the default is the value's plain text.
    void setFormatter(const QString& field, std::function<QString(const QVariant&)> format);
    // The same with the whole row at hand (a cell that depends on other fields of its row). It
    // gives the cell's edit value too, so nothing hidden by it reaches the view.
    void setRowFormatter(const QString& field,
                         std::function<QString(const RecordView&, const QVariant&)> format);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The title of this field's column is shown in red (the column the grid is sorted by).
    void setHighlightedField(const QString& field);
    int fieldOfColumn(int column) const;
    DataSet* dataSet() const;

    // The rows the data set has read; the view asks for more as it scrolls to the end.
    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Changes a column's title (until the data set opens again).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool submit() override;
    void revert() override;

private:
    void connectDataSet();
    void rebuildColumns();

    QPointer<DataSet> dataSet_;
    QStringList chosenFields_;
    QStringList chosenTitles_;
    std::vector<int> fields_;   // data-set field index per column
    std::vector<QString> keys_; // the field's name in capitals per column, for the formatters
    QStringList titles_;
    QHash<QString, std::function<QString(const QVariant&)>> formatters_;
    QHash<QString, std::function<QString(const RecordView&, const QVariant&)>> rowFormatters_;
    QString highlightedField_;
    bool readOnly_ = false;
};

} // namespace pv::fb
