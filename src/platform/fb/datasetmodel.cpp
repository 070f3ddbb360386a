/*
 * Adapts a DataSet to Qt's item model so a grid can show and edit it. connectDataSet turns each of
 * the data set's paired before/after signals into the matching begin/end call of the model.
 * rebuildColumns maps each column to a data-set field index and to an upper-cased key, which the
 * formatters are looked up by. Edits from the view go through the data set's own edit, post,
 * append and remove, so its current row and state follow the grid. Columns are rebuilt on every
 * reset, which drops titles changed with setHeaderData.
 */
#include "platform/fb/datasetmodel.h"

#include "platform/fb/dataset.h"

#include <QColor>

namespace pv::fb {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    connectDataSet();
    // A data set that is not open yet leaves the model with no columns; they are built when it
    // next sends resetDone.
    rebuildColumns();
}

DataSet* DataSetModel::dataSet() const {
    return dataSet_;
}

void DataSetModel::connectDataSet() {
    connect(dataSet_, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    // The field list may differ from one open to the next, so columns are rebuilt inside the
    // reset, before endResetModel lets the view read them again.
    connect(dataSet_, &DataSet::resetDone, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    connect(dataSet_, &DataSet::aboutToAppendRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet_, &DataSet::rowAppended, this, [this](int) { endInsertRows(); });
    // Rows read from the cursor arrive at the end as one block, so the view inserts first..last in
    // a single begin/end pair.
    connect(dataSet_, &DataSet::aboutToFetchRows, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataSet_, &DataSet::rowsFetched, this, [this] { endInsertRows(); });
    connect(dataSet_, &DataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet_, &DataSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(dataSet_, &DataSet::rowChanged, this, [this](int row) {
        // A negative row or an empty column list would give invalid indexes; otherwise the whole
        // row, first column to last, is marked changed.
        if (row >= 0 && !fields_.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DataSetModel::setColumns(const QStringList& fields, const QStringList& titles) {
    beginResetModel();
    chosenFields_ = fields;
    chosenTitles_ = titles;
    rebuildColumns();
    endResetModel();
}

void DataSetModel::setFormatter(const QString& field, std::function<QString(const QVariant&)> format) {
    formatters_.insert(field.toUpper(), std::move(format));
}

void DataSetModel::setRowFormatter(const QString& field,
                                   std::function<QString(const RecordView&, const QVariant&)> format) {
    rowFormatters_.insert(field.toUpper(), std::move(format));
}

void DataSetModel::rebuildColumns() {
    fields_.clear();
    titles_.clear();
    keys_.clear();
    if (!dataSet_ || !dataSet_->isOpen())
        return;
    // With no columns chosen, every field is shown under its own name, calculated ones included.
    if (chosenFields_.isEmpty()) {
        for (int f = 0; f < dataSet_->fieldCount(); ++f) {
            fields_.push_back(f);
            keys_.push_back(dataSet_->field(f).name.toUpper());
            titles_ << dataSet_->field(f).name;
        }
        return;
    }
    // A chosen field the data set lacks is skipped, but titles still go by position in the chosen
    // list: fields A, X, B with titles a, x, b and no X give columns A and B titled a and b.
    for (int i = 0; i < chosenFields_.size(); ++i) {
        const int f = dataSet_->fieldIndex(chosenFields_[i]);
        if (f < 0)
            continue;
        fields_.push_back(f);
        keys_.push_back(dataSet_->field(f).name.toUpper());
        const QString title = i < chosenTitles_.size() ? chosenTitles_[i] : QString();
        titles_ << (title.isEmpty() ? dataSet_->field(f).name : title);
    }
}

int DataSetModel::fieldOfColumn(int column) const {
    return column >= 0 && column < static_cast<int>(fields_.size())
               ? fields_[static_cast<std::size_t>(column)]
               : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // recordCount counts only the rows read so far; the view learns of more through canFetchMore
    // and fetchMore, which read kFetchBatch (200) at a time.
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->recordCount();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && dataSet_ && dataSet_->isOpen() && dataSet_->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        dataSet_->fetchMore();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    const int f = fieldOfColumn(index.column());
    if (!dataSet_ || f < 0 || index.row() >= dataSet_->recordCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = dataSet_->valueAt(index.row(), f);
    const QString& key = keys_[static_cast<std::size_t>(index.column())];
    // A row formatter answers both the display and the edit role, so an editor gets its text too;
    // a plain formatter answers only the display role, and the edit role gets the raw value.
    const auto rowFormatter = rowFormatters_.constFind(key);
    if (rowFormatter != rowFormatters_.constEnd())
        return (*rowFormatter)(dataSet_->record(index.row()), v);
    if (role == Qt::EditRole)
        return v;
    const auto formatter = formatters_.constFind(key);
    return formatter != formatters_.constEnd() ? (*formatter)(v) : value::toString(v);
}

void DataSetModel::setHighlightedField(const QString& field) {
    highlightedField_ = field.toUpper();
    if (!fields_.empty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ForegroundRole && orientation == Qt::Horizontal) {
        const int f = fieldOfColumn(section);
        // Both the column key and highlightedField_ are upper-cased, so the match ignores case.
        if (f >= 0 && keys_[static_cast<std::size_t>(section)] == highlightedField_)
            return QColor(Qt::red);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < titles_.size() ? QVariant(titles_[section]) : QVariant();
}

bool DataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= titles_.size())
        return false;
    titles_[section] = value.toString();
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int field = fieldOfColumn(index.column());
    // Calculated fields are never editable, nor is any column while the model is read-only or
    // after the data set is gone.
    if (!readOnly_ && dataSet_ && field >= 0 && !dataSet_->field(field).calculated)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = fieldOfColumn(index.column());
    if (role != Qt::EditRole || !dataSet_ || f < 0 || readOnly_)
        return false;
    const DataSetState state = dataSet_->state();
    const bool editingThisRow = (state == DataSetState::Edit || state == DataSetState::Insert) &&
                                dataSet_->currentRow() == index.row();
    // Typing into a row that is not in edit posts any pending change first, then moves to that row
    // and puts it in edit; a post that throws stops there, before the value is set.
    if (!editingThisRow) {
        dataSet_->post(); // a pending change of another row goes first, as when a grid leaves a row
        dataSet_->moveTo(index.row());
        dataSet_->edit();
    }
    dataSet_->setValue(dataSet_->field(f).name, value);
    return true;
}

bool DataSetModel::insertRows(int row, int count, const QModelIndex& parent) {
    // Only a single row added at the end is accepted: with 10 rows, inserting at row 10 appends,
    // while inserting at row 5 returns false.
    if (parent.isValid() || !dataSet_ || readOnly_ || count != 1 || row != dataSet_->recordCount())
        return false;
    dataSet_->post();
    dataSet_->append();
    return true;
}

bool DataSetModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || !dataSet_ || readOnly_ || count != 1)
        return false;
    // Any pending change is posted before moving to the row and deleting it through the data set's
    // own transaction.
    dataSet_->post();
    dataSet_->moveTo(row);
    dataSet_->remove();
    return true;
}

bool DataSetModel::submit() {
    // submit always returns true; a failing post reports through its exception instead of a false
    // return.
    if (dataSet_)
        dataSet_->post();
    return true;
}

void DataSetModel::revert() {
    if (dataSet_)
        dataSet_->cancel();
}

} // namespace pv::fb
