/*
 * Keeps an in-memory copy of a select's rows, reads them from the cursor in batches, and writes
 * edits back through caller-supplied SQL or SQL built from a TableDescription. A record moves from
 * Browse into Edit or Insert through edit() or append(); its changes go into buffer_, and old_
 * keeps the values as read. post() or remove() writes in a writer transaction, replaces the cached
 * row and registers an undo that runs if that transaction rolls back. PendingRows drains the
 * cursor before the read transaction closes it, and generation_ keeps undo closures from touching
 * rows that a later open() or close() replaced.
 */
#include "platform/fb/dataset.h"

#include "platform/codec/cp1252.h"
#include "platform/fb/blobio.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"
#include "platform/fb/namedsql.h"
#include "platform/fb/state.h"
#include "platform/fb/transaction.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace pv::fb {

QVariant RecordView::value(const QString& field) const {
    const int index = dataSet_->fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Field %1 not found in: %2").arg(field, dataSet_->selectSql()));
    return value(index);
}

QVariant RecordView::value(int field) const {
    return dataSet_->valueAt(row_, field);
}

// Deleted picks the deletion message; any other kind gives the changed-data message.
RowChangedElsewhere::RowChangedElsewhere(Kind kind)
    : Error(kind == Kind::Deleted
                ? QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.")
                : QStringLiteral("Otro puesto ha cambiado estos mismos datos mientras usted los tenía "
                                 "abiertos.")),
      kind_(kind) {}

DataSet::DataSet(Transaction& transaction, QObject* parent) : QObject(parent), transaction_(transaction) {}

DataSet::~DataSet() {
    // The cursor goes before what reads its rest at the transaction's end.
    stopFetching();
    pending_.reset();
}

void DataSet::setSelectSql(const QString& sql) {
    // The select cannot change during an edit; the new text takes effect at the next open().
    requireBrowse("change the select of");
    selectSql_ = sql;
}

void DataSet::setInsertSql(const QString& sql) {
    insertSql_ = sql;
}

void DataSet::setModifySql(const QString& sql) {
    modifySql_ = sql;
}

void DataSet::setDeleteSql(const QString& sql) {
    deleteSql_ = sql;
}

void DataSet::setRefreshSql(const QString& sql) {
    refreshSql_ = sql;
}

void DataSet::setTable(const TableDescription& table) {
    // Each name goes into generated SQL text, so each one passes checkedIdentifier first.
    table_.table = checkedIdentifier(table.table);
    table_.columns.clear();
    for (const QString& c : table.columns)
        table_.columns << checkedIdentifier(c);
    table_.key.clear();
    for (const QString& k : table.key)
        table_.key << checkedIdentifier(k);
    // Generated updates, deletes and refreshes find the row by key, so a table without a key is
    // refused.
    if (table_.key.isEmpty())
        throw Error(QStringLiteral("The table %1 needs a key to be written.").arg(table_.table));
    table_.unchecked.clear();
    for (const QString& c : table.unchecked)
        table_.unchecked << checkedIdentifier(c);
}

void DataSet::setParam(const QString& name, const QVariant& value) {
    // Parameters are keyed by their upper-cased name.
    params_.insert(name.toUpper(), value);
}

void DataSet::setKeyGenerator(const QString& field, const QString& generator, KeyTiming timing) {
    keyField_ = field;
    keyGenerator_ = checkedIdentifier(generator);
    // The timing decides where the value is drawn: append() draws it for OnNewRecord, and
    // otherwise post() fills a null key from the writer transaction.
    keyTiming_ = timing;
}

void DataSet::setBeforePost(std::function<void(DataSet&)> handler) {
    beforePost_ = std::move(handler);
}

void DataSet::setOnNewRecord(std::function<void(DataSet&)> handler) {
    onNewRecord_ = std::move(handler);
}

// When the set is already open, the field is appended after the existing fields at once; otherwise
// open() adds every calculated field after the select's columns.
void DataSet::addCalculatedField(const QString& name, std::function<QVariant(const RecordView&)> compute) {
    calculated_.push_back({name, std::move(compute)});
    if (isOpen()) {
        fields_.push_back({name, ColumnType::Null, 0, 0, true});
        fieldIndex_.insert(name.toUpper(), fieldCount() - 1);
    }
}

void DataSet::requireBrowse(const char* operation) const {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        throw Error(QStringLiteral("Cannot %1 a data set while a record is being edited.")
                        .arg(QLatin1String(operation)));
}

void DataSet::requireRow(const char* operation) const {
    if (state_ == DataSetState::Inactive)
        throw Error(QStringLiteral("Cannot %1: the data set is not open.").arg(QLatin1String(operation)));
    if (current_ < 0)
        throw Error(QStringLiteral("Cannot %1: the data set is empty.").arg(QLatin1String(operation)));
}

// Signals fire only when the value actually changes.
void DataSet::setState(DataSetState s) {
    if (state_ == s)
        return;
    state_ = s;
    Q_EMIT stateChanged(s);
}

void DataSet::setCurrent(int row) {
    if (current_ == row)
        return;
    current_ = row;
    Q_EMIT currentRowChanged(row);
}

// Reads the rows left in a data set's cursor when its transaction is about to end: a commit or a
// rollback closes every cursor, and the data set would otherwise end early. It is registered
// before the select's own cursor, so it runs while that cursor is still open.
class DataSet::PendingRows : public detail::CursorOwner {
public:
    PendingRows(DataSet& owner, std::shared_ptr<detail::TransactionState> transaction)
        : owner_(owner), transaction_(std::move(transaction)) {
        // Registration makes the transaction call closeCursor() before it closes its cursors.
        transaction_->addCursor(this);
    }
    ~PendingRows() override { transaction_->removeCursor(this); }
    PendingRows(const PendingRows&) = delete;
    PendingRows& operator=(const PendingRows&) = delete;

    void closeCursor() noexcept override {
        // fetchAll() reads through the still-open select, so every remaining row is cached before
        // the commit or rollback.
        try {
            owner_.fetchAll();
        } catch (...) {
            // The connection is gone: the rows read so far are what there is.
            owner_.stopFetching();
        }
    }

private:
    DataSet& owner_;
    std::shared_ptr<detail::TransactionState> transaction_;
};

void DataSet::open() {
    if (isOpen())
        return;
    const NamedSql named = NamedSql::parse(selectSql_);
    auto select = std::make_unique<Statement>(transaction_, named.sql);
    // Values are bound by position, in the order NamedSql found the names, and every name needs a
    // value from setParam().
    for (int i = 0; i < named.names.size(); ++i) {
        const QString& name = named.names[i];
        if (!params_.contains(name))
            throw Error(QStringLiteral("Parameter %1 has no value in: %2").arg(name, selectSql_));
        select->bind(i, params_.value(name));
    }
    // Created before execute(), so it is registered with the transaction ahead of the select's
    // cursor.
    auto pending = std::make_unique<PendingRows>(*this, transaction_.state());
    select->execute();

    // Nothing is cleared until the select has executed, so a select that fails leaves the data set
    // as it was.
    Q_EMIT aboutToReset();
    // Rollback closures that captured the previous generation now do nothing.
    ++generation_;
    fields_.clear();
    fieldIndex_.clear();
    rows_.clear();
    addedKeys_.clear();
    for (int i = 0; i < select->columnCount(); ++i) {
        const ColumnInfo& c = select->column(i);
        fields_.push_back({c.name, c.type, c.length, c.scale, false});
        fieldIndex_.insert(c.name.toUpper(), i);
    }
    // storedFields_ marks where the calculated fields begin; each Row holds only the stored
    // fields.
    storedFields_ = select->columnCount();
    for (const Calculated& c : calculated_) {
        fields_.push_back({c.name, ColumnType::Null, 0, 0, true});
        fieldIndex_.insert(c.name.toUpper(), fieldCount() - 1);
    }
    select_ = std::move(select);
    pending_ = std::move(pending);
    // Reads the first batch of up to kFetchBatch rows; an exhausted cursor is dropped, which also
    // ends the loop.
    while (recordCount() < kFetchBatch && select_) {
        if (select_->next())
            rows_.push_back(readRow(*select_));
        else
            stopFetching();
    }
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    state_ = DataSetState::Browse;
    Q_EMIT resetDone();
    Q_EMIT stateChanged(state_);
    Q_EMIT currentRowChanged(current_);
}

// Blob columns keep only their BlobId, and resolve() reads the content on first access; a null
// blob becomes a null QVariant.
DataSet::Row DataSet::readRow(const Statement& select) const {
    Row row(static_cast<std::size_t>(storedFields_));
    for (int i = 0; i < storedFields_; ++i) {
        const ColumnType t = fields_[static_cast<std::size_t>(i)].type;
        if (t == ColumnType::Blob || t == ColumnType::TextBlob) {
            const std::optional<BlobId> id = select.blobId(i);
            row[static_cast<std::size_t>(i)] = id ? QVariant::fromValue(*id) : QVariant();
        } else {
            row[static_cast<std::size_t>(i)] = select.value(i);
        }
    }
    return row;
}

int DataSet::fetchMore(int count) {
    std::vector<Row> read;
    while (select_ && static_cast<int>(read.size()) < count) {
        if (!select_->next()) {
            stopFetching();
            break;
        }
        Row row = readRow(*select_);
        // Rows that post() inserted while the cursor was open are already in rows_ at the place
        // they were added, so a cursor row with the same key is skipped.
        if (!addedKeys_.isEmpty() && addedKeys_.contains(keyText(row)))
            continue; // shown already, where it was added
        read.push_back(std::move(row));
    }
    if (read.empty())
        return 0;
    const int first = recordCount();
    const int added = static_cast<int>(read.size());
    // The range is inclusive: with 200 rows cached and 50 read, the signal carries 200 and 249.
    Q_EMIT aboutToFetchRows(first, first + added - 1);
    for (Row& row : read)
        rows_.push_back(std::move(row));
    // A set that opened empty gets a current row once rows arrive.
    if (current_ < 0 && state_ == DataSetState::Browse)
        current_ = 0;
    Q_EMIT rowsFetched();
    return added;
}

void DataSet::fetchUntil(int wanted) {
    // Each round asks for at least kFetchBatch rows; the loop ends at the wanted count or when the
    // cursor is dropped.
    while (select_ && recordCount() < wanted)
        fetchMore(std::max(kFetchBatch, wanted - recordCount()));
}

void DataSet::fetchAll() {
    fetchUntil(std::numeric_limits<int>::max());
}

void DataSet::stopFetching() noexcept {
    // A null select_ is what every fetch loop checks to tell that the cursor has ended.
    select_.reset();
}

QString DataSet::keyText(const Row& row) const {
    QStringList parts;
    if (!table_.key.isEmpty()) {
        for (const QVariant& k : keyValues(row))
            parts << k.toString();
    } else if (!keyField_.isEmpty()) {
        parts << row.at(static_cast<std::size_t>(checkedField(keyField_))).toString();
    }
    // The 0x1f separator keeps compound keys apart: (1,"23") gives "1\x1f23" and (12,"3") gives
    // "12\x1f3".
    return parts.join(QChar(0x1f));
}

void DataSet::close() {
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    // Closures registered before close() now see a different generation_ and do nothing.
    ++generation_;
    stopFetching();
    pending_.reset();
    addedKeys_.clear();
    rows_.clear();
    buffer_.clear();
    old_.clear();
    current_ = -1;
    eof_ = true;
    state_ = DataSetState::Inactive;
    Q_EMIT resetDone();
    Q_EMIT stateChanged(state_);
}

// Returns to the same row index, fetching up to it; if the new result is shorter, for example
// position 120 with 100 rows, the current row becomes 99.
void DataSet::reopen() {
    requireBrowse("reopen");
    const int position = current_;
    close();
    open();
    if (position >= 0) {
        fetchUntil(position + 1);
        if (!rows_.empty())
            setCurrent(std::min(position, recordCount() - 1));
    }
}

int DataSet::fieldIndex(const QString& name) const {
    // Lookup is case-insensitive because every name is stored upper-cased.
    return fieldIndex_.value(name.toUpper(), -1);
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const FieldDef& f : fields_)
        names << f.name;
    return names;
}

int DataSet::checkedField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Field %1 not found in: %2").arg(name, selectSql_));
    return i;
}

bool DataSet::first() {
    return moveTo(0);
}

bool DataSet::last() {
    // Reads every remaining row first, so the last row is the real end of the result.
    fetchAll();
    return moveTo(recordCount() - 1);
}

bool DataSet::next() {
    // Fetching up to current_ + 2 loads the following row if there is one; at the end, eof_ is set
    // and the current row stays where it is.
    fetchUntil(current_ + 2);
    if (current_ + 1 >= recordCount()) {
        eof_ = true;
        return false;
    }
    return moveTo(current_ + 1);
}

bool DataSet::prior() {
    // At the first row, it returns false without touching eof_.
    return current_ > 0 && moveTo(current_ - 1);
}

bool DataSet::moveTo(int row) {
    // A record under edit or insert cannot be left by moving.
    requireBrowse("move in");
    if (row >= recordCount())
        fetchUntil(row + 1);
    // An out-of-range move leaves the current row unchanged; eof_ ends up true only when the set
    // holds no rows.
    if (row < 0 || row >= recordCount()) {
        eof_ = rows_.empty();
        return false;
    }
    eof_ = false;
    setCurrent(row);
    return true;
}

bool DataSet::locate(const QString& field, const QVariant& value) {
    const int f = checkedField(field);
    // Scans from the first row and fetches as it goes; strings compare case-insensitively, and
    // other values compare by QVariant equality.
    for (int r = 0;; ++r) {
        if (r >= recordCount() && fetchMore() == 0)
            return false;
        const QVariant v = rawValue(r, f);
        const bool same = v.typeId() == QMetaType::QString && value.typeId() == QMetaType::QString
                              ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                              : v == value;
        if (same)
            return moveTo(r);
    }
}

const DataSet::Row& DataSet::rowData(int row) const {
    // During an edit, the current row reads from buffer_, so views and calculated fields see
    // values not yet posted.
    if ((state_ == DataSetState::Edit || state_ == DataSetState::Insert) && row == current_)
        return buffer_;
    return rows_.at(static_cast<std::size_t>(row));
}

QVariant DataSet::resolve(const QVariant& cell) const {
    if (cell.metaType() != QMetaType::fromType<BlobId>())
        return cell;
    const auto id = cell.value<BlobId>();
    ISC_QUAD quad;
    quad.gds_quad_high = static_cast<ISC_LONG>(id.high);
    quad.gds_quad_low = id.low;
    auto state = transaction_.state();
    // The blob is read in the data set's own transaction; text blobs are decoded as UTF-8 or
    // cp1252, and binary blobs come back as bytes.
    const QByteArray content = detail::readBlob(state->attachment->get(), state->started(), quad);
    return id.text ? QVariant(cp1252::decodeUtf8OrCp1252(content)) : QVariant(content);
}

QVariant DataSet::rawValue(int row, int field) const {
    // Calculated fields are computed again on each call, from a view of the row.
    if (field >= storedFields_)
        return calculated_.at(static_cast<std::size_t>(field - storedFields_))
            .compute(RecordView(*this, row));
    const Row& data = rowData(row);
    // The cached row is overwritten through a const reference so that later reads skip the blob
    // read; during an edit this cell is in buffer_.
    QVariant& cell = const_cast<QVariant&>(data.at(static_cast<std::size_t>(field)));
    if (cell.metaType() == QMetaType::fromType<BlobId>())
        cell = resolve(cell); // read once, then kept with the row
    return cell;
}

QVariant DataSet::valueAt(int row, int field) const {
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        throw Error(QStringLiteral("No value at row %1, field %2.").arg(row).arg(field));
    return rawValue(row, field);
}

QVariant DataSet::value(int field) const {
    // With no current row, the result is a null value rather than an error.
    if (current_ < 0)
        return QVariant();
    return valueAt(current_, field);
}

QVariant DataSet::value(const QString& field) const {
    return value(checkedField(field));
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error(QStringLiteral("The data set is not in edit mode; call edit() or append() first."));
    const int f = checkedField(field);
    // Calculated fields have no slot in buffer_, so they are refused.
    if (f >= storedFields_)
        throw Error(QStringLiteral("Field %1 is calculated and cannot be set.").arg(field));
    buffer_[static_cast<std::size_t>(f)] = value;
    Q_EMIT rowChanged(current_);
}

QVariant DataSet::oldValue(const QString& field) const {
    const int f = checkedField(field);
    if (f >= storedFields_ || current_ < 0)
        return QVariant();
    // During an edit, this returns the value as read before the edit, resolving a blob without
    // caching it; in Browse, it returns the current value.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return resolve(old_.at(static_cast<std::size_t>(f)));
    return rawValue(current_, f);
}

void DataSet::append() {
    if (!isOpen())
        throw Error(QStringLiteral("Cannot add a record: the data set is not open."));
    requireBrowse("add a record to");
    // Adds an empty placeholder row at the end and enters Insert before the key generator and
    // onNewRecord_ run; if either throws, cancel() removes the placeholder before the error is
    // rethrown.
    const int row = recordCount();
    Q_EMIT aboutToAppendRow(row);
    rows_.emplace_back(static_cast<std::size_t>(storedFields_));
    buffer_.assign(static_cast<std::size_t>(storedFields_), QVariant());
    old_ = buffer_;
    eof_ = false;
    current_ = row;
    state_ = DataSetState::Insert;
    Q_EMIT rowAppended(row);
    Q_EMIT currentRowChanged(row);
    Q_EMIT stateChanged(state_);
    try {
        if (!keyField_.isEmpty() && keyTiming_ == KeyTiming::OnNewRecord)
            setValue(keyField_, nextGeneratorValue(transaction_, keyGenerator_));
        if (onNewRecord_)
            onNewRecord_(*this);
    } catch (...) {
        cancel();
        throw;
    }
}

void DataSet::edit() {
    requireRow("edit");
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    Row& row = rows_.at(static_cast<std::size_t>(current_));
    // old_ supplies the OLD_ parameters and the values that the concurrency checks expect.
    buffer_ = row;
    old_ = row;
    setState(DataSetState::Edit);
}

void DataSet::post(Transaction& writer) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    // The snapshot is taken before any change, so a rollback can restore both the edit state and
    // the cached row.
    const BeforeWrite before = beforeWrite();
    // The handler may still change buffer_; if it throws, the record stays in edit.
    if (beforePost_)
        beforePost_(*this);
    if (state_ == DataSetState::Insert) {
        // An insert whose key is still null gets a generator value from the writer transaction.
        if (!keyField_.isEmpty() && value::isNull(buffer_[static_cast<std::size_t>(checkedField(keyField_))]))
            buffer_[static_cast<std::size_t>(checkedField(keyField_))] =
                nextGeneratorValue(writer, keyGenerator_);
        if (!insertSql_.isEmpty())
            runWrite(writer, insertSql_, buffer_, old_);
        else if (!table_.table.isEmpty())
            insertFromTable(writer);
        else
            throw Error(QStringLiteral("This data set cannot add records."));
    } else if (!modifySql_.isEmpty()) {
        // Zero affected rows means the statement's conditions no longer matched the stored row;
        // changedElsewhere() then throws.
        if (runWrite(writer, modifySql_, buffer_, old_) == 0)
            changedElsewhere(writer, old_);
    } else if (!table_.table.isEmpty()) {
        updateFromTable(writer);
    } else {
        throw Error(QStringLiteral("This data set cannot change records."));
    }
    Row written = buffer_;
    // Rereads the row through the writer, which can see its own uncommitted write; if no row comes
    // back, the posted values are kept.
    refreshRow(writer, written);
    // The key is noted only while the cursor is open, so fetchMore skips this row if the cursor
    // returns it later.
    if (before.state == DataSetState::Insert && select_)
        addedKeys_.insert(keyText(written));
    rows_[static_cast<std::size_t>(current_)] = std::move(written);
    buffer_.clear();
    old_.clear();
    setState(DataSetState::Browse);
    Q_EMIT rowChanged(current_);
    // If the writer rolls back, undoPost restores the row and the edit state; the QPointer makes
    // the closure do nothing once the data set is destroyed.
    writer.onRollback([self = QPointer<DataSet>(this), before] {
        if (self)
            self->undoPost(before);
    });
}

void DataSet::cancel() {
    // A cancelled insert removes its placeholder, and the current row moves to the same index or,
    // failing that, the last row; a cancelled edit only discards buffer_; in Browse nothing
    // happens.
    if (state_ == DataSetState::Insert) {
        const int row = current_;
        Q_EMIT aboutToRemoveRow(row);
        rows_.erase(rows_.begin() + row);
        buffer_.clear();
        old_.clear();
        state_ = DataSetState::Browse;
        current_ = rows_.empty() ? -1 : std::min(row, recordCount() - 1);
        eof_ = rows_.empty();
        Q_EMIT rowRemoved(row);
        Q_EMIT currentRowChanged(current_);
        Q_EMIT stateChanged(state_);
    } else if (state_ == DataSetState::Edit) {
        buffer_.clear();
        old_.clear();
        setState(DataSetState::Browse);
        Q_EMIT rowChanged(current_);
    }
}

void DataSet::remove(Transaction& writer) {
    requireRow("delete");
    // An unposted insert has nothing stored, so deleting it just cancels it.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    const BeforeWrite before = beforeWrite();
    const Row& row = rows_.at(static_cast<std::size_t>(current_));
    if (!deleteSql_.isEmpty()) {
        // The row is passed as both the new and the old values, so OLD_ names bind the same
        // values.
        if (runWrite(writer, deleteSql_, row, row) == 0)
            throw RowChangedElsewhere(RowChangedElsewhere::Kind::Deleted);
    } else if (!table_.table.isEmpty()) {
        deleteFromTable(writer, row);
    } else {
        throw Error(QStringLiteral("This data set cannot delete records."));
    }
    const int removed = current_;
    Q_EMIT aboutToRemoveRow(removed);
    rows_.erase(rows_.begin() + removed);
    buffer_.clear();
    old_.clear();
    state_ = DataSetState::Browse;
    current_ = rows_.empty() ? -1 : std::min(removed, recordCount() - 1);
    eof_ = rows_.empty();
    Q_EMIT rowRemoved(removed);
    Q_EMIT currentRowChanged(current_);
    Q_EMIT stateChanged(state_);
    // If the writer rolls back, undoRemove puts the row back at its old index.
    writer.onRollback([self = QPointer<DataSet>(this), before] {
        if (self)
            self->undoRemove(before);
    });
}

DataSet::BeforeWrite DataSet::beforeWrite() const {
    // Uses rows_.at, so the current row must exist; it copies the row, buffer_ and old_ by value.
    return {generation_, state_, current_, rows_.at(static_cast<std::size_t>(current_)), buffer_, old_};
}

void DataSet::undoPost(const BeforeWrite& before) {
    // Only onto the rows it was taken from, and not over an edit begun since.
    if (before.generation != generation_ || state_ != DataSetState::Browse || before.current >= recordCount())
        return;
    rows_[static_cast<std::size_t>(before.current)] = before.row;
    buffer_ = before.buffer;
    old_ = before.old;
    current_ = before.current;
    state_ = before.state;
    Q_EMIT rowChanged(current_);
    Q_EMIT currentRowChanged(current_);
    Q_EMIT stateChanged(state_);
}

void DataSet::undoRemove(const BeforeWrite& before) {
    // before.current may equal recordCount() when the last row was removed; the row is then
    // reinserted at the end.
    if (before.generation != generation_ || state_ != DataSetState::Browse || before.current > recordCount())
        return;
    // The insertion is announced as a reset rather than as a change to one row.
    Q_EMIT aboutToReset();
    rows_.insert(rows_.begin() + before.current, before.row);
    buffer_ = before.buffer;
    old_ = before.old;
    current_ = before.current;
    eof_ = false;
    state_ = before.state;
    Q_EMIT resetDone();
    Q_EMIT currentRowChanged(current_);
    Q_EMIT stateChanged(state_);
}

// Rereads the current row in the data set's own transaction; it returns true when the row was
// reread or when there is no refresh source, and false after dropping a row that no longer exists.
bool DataSet::reloadCurrent() {
    requireRow("reload");
    requireBrowse("reload");
    Row& row = rows_.at(static_cast<std::size_t>(current_));
    Row fresh = row;
    if (refreshRow(transaction_, fresh)) {
        row = std::move(fresh);
        Q_EMIT rowChanged(current_);
        Q_EMIT currentRowChanged(current_); // what shows the current record shows it again
        return true;
    }
    const int removed = current_;
    Q_EMIT aboutToRemoveRow(removed);
    rows_.erase(rows_.begin() + removed);
    current_ = rows_.empty() ? -1 : std::min(removed, recordCount() - 1);
    eof_ = rows_.empty();
    Q_EMIT rowRemoved(removed);
    Q_EMIT currentRowChanged(current_);
    return false;
}

// Each name is resolved in this order: a stored field, then "OLD_" plus a field name (which binds
// the value as read), then a parameter; so OLD_PRICE binds PRICE's old value unless a field named
// OLD_PRICE exists.
std::vector<QVariant> DataSet::bindValues(const QStringList& names, const Row& values, const Row& old) const {
    std::vector<QVariant> out;
    out.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        // Blob identifiers are bound as they are: the server copies the stored blob.
        const int own = fieldIndex(name);
        if (own >= 0 && own < storedFields_) {
            out.push_back(values.at(static_cast<std::size_t>(own)));
            continue;
        }
        const int previous = name.startsWith(QLatin1String("OLD_")) ? fieldIndex(name.mid(4)) : -1;
        if (previous >= 0 && previous < storedFields_)
            out.push_back(old.at(static_cast<std::size_t>(previous)));
        else if (params_.contains(name))
            out.push_back(params_.value(name));
        else
            throw Error(QStringLiteral("Parameter %1 matches no field of: %2").arg(name, selectSql_));
    }
    return out;
}

qint64 DataSet::runWrite(Transaction& writer, const QString& sql, const Row& values, const Row& old) {
    const NamedSql named = NamedSql::parse(sql);
    Statement statement(writer, named.sql);
    statement.bindAll(bindValues(named.names, values, old));
    statement.execute();
    // The caller treats a count of zero as a row that was changed or deleted elsewhere.
    return statement.affectedRows();
}

std::vector<QVariant> DataSet::keyValues(const Row& row) const {
    std::vector<QVariant> values;
    for (const QString& k : table_.key)
        values.push_back(row.at(static_cast<std::size_t>(checkedField(k))));
    return values;
}

// A key (ID, LINE) gives "ID = ? and LINE = ?", matching keyValues' order.
QString DataSet::keyCondition() const {
    QStringList parts;
    for (const QString& k : table_.key)
        parts << k + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" and "));
}

void DataSet::insertFromTable(Transaction& writer) {
    QStringList columns, marks;
    std::vector<QVariant> values;
    for (const QString& c : table_.columns) {
        const int f = fieldIndex(c);
        // Only columns that are among the select's stored fields are written; the rest of
        // table_.columns is skipped.
        if (f < 0 || f >= storedFields_)
            continue;
        columns << c;
        marks << QStringLiteral("?");
        values.push_back(buffer_.at(static_cast<std::size_t>(f)));
    }
    Statement insert(
        writer, QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table_.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    insert.bindAll(values);
    insert.execute();
}

// Compares after converting both sides to the column's type, so a difference only in
// representation does not count as a change; two BlobIds are equal only if they are the same id,
// and a blob against a plain value is compared as bytes.
bool DataSet::sameValue(int field, const QVariant& now, const QVariant& before) const {
    const bool nowBlob = now.metaType() == QMetaType::fromType<BlobId>();
    const bool beforeBlob = before.metaType() == QMetaType::fromType<BlobId>();
    if (nowBlob || beforeBlob) {
        if (nowBlob && beforeBlob)
            return now.value<BlobId>() == before.value<BlobId>();
        const QVariant stored = beforeBlob ? resolve(before) : before;
        const QVariant typed = nowBlob ? resolve(now) : now;
        if (value::isNull(stored) || value::isNull(typed))
            return value::isNull(stored) == value::isNull(typed);
        return value::toBytes(stored) == value::toBytes(typed);
    }
    if (value::isNull(now) || value::isNull(before))
        return value::isNull(now) == value::isNull(before);
    switch (fields_.at(static_cast<std::size_t>(field)).type) {
    case ColumnType::Integer:
        return value::toInt64(now) == value::toInt64(before);
    case ColumnType::Numeric:
        // Scales down to -2 are compared as money, and finer scales as doubles.
        return fields_.at(static_cast<std::size_t>(field)).scale >= -2
                   ? value::toMoney(now) == value::toMoney(before)
                   : value::toDouble(now) == value::toDouble(before);
    case ColumnType::Float:
        return value::toDouble(now) == value::toDouble(before);
    case ColumnType::Date:
        return value::toDate(now) == value::toDate(before);
    case ColumnType::Timestamp:
        return value::toDateTime(now) == value::toDateTime(before);
    case ColumnType::Time:
        return value::toTime(now) == value::toTime(before);
    default:
        return value::toString(now) == value::toString(before);
    }
}

// Builds the update from changed columns only, and each changed column that is not in unchecked
// must still hold its old value; a key ID with changed A, and with B changed and unchecked, gives
// "update T set A = ?, B = ? where ID = ? and A is not distinct from ?".
void DataSet::updateFromTable(Transaction& writer) {
    QStringList assignments, checks;
    std::vector<QVariant> values, expected;
    for (const QString& c : table_.columns) {
        const int f = fieldIndex(c);
        if (f < 0 || f >= storedFields_)
            continue;
        const QVariant& now = buffer_.at(static_cast<std::size_t>(f));
        const QVariant& before = old_.at(static_cast<std::size_t>(f));
        if (sameValue(f, now, before))
            continue;
        assignments << c + QStringLiteral(" = ?");
        values.push_back(now);
        if (table_.unchecked.contains(c, Qt::CaseInsensitive))
            continue;
        // The column must still hold what was read: otherwise someone changed it meanwhile.
        checks << c + QStringLiteral(" is not distinct from ?");
        // The check compares with the stored content, so a blob's old id is resolved to its bytes.
        expected.push_back(before.metaType() == QMetaType::fromType<BlobId>() ? resolve(before) : before);
    }
    if (assignments.isEmpty())
        return; // nothing changed, nothing to write
    // The bind order follows the markers: the new values, then the key from old_, then the
    // expected old values.
    for (const QVariant& k : keyValues(old_))
        values.push_back(k);
    values.insert(values.end(), expected.begin(), expected.end());
    QString condition = keyCondition();
    if (!checks.isEmpty())
        condition += QStringLiteral(" and ") + checks.join(QStringLiteral(" and "));
    Statement update(writer, QStringLiteral("update %1 set %2 where %3")
                                 .arg(table_.table, assignments.join(QStringLiteral(", ")), condition));
    update.bindAll(values);
    update.execute();
    if (update.affectedRows() == 0)
        changedElsewhere(writer, old_);
}

void DataSet::deleteFromTable(Transaction& writer, const Row& row) {
    Statement remove(writer, QStringLiteral("delete from %1 where %2").arg(table_.table, keyCondition()));
    remove.bindAll(keyValues(row));
    remove.execute();
    if (remove.affectedRows() == 0)
        throw RowChangedElsewhere(RowChangedElsewhere::Kind::Deleted);
}

void DataSet::changedElsewhere(Transaction& writer, const Row& row) const {
    // Always throws; when a table is set, it looks the row up by key to tell a deletion from a
    // change, and without a table it reports a change.
    bool stillThere = true;
    if (!table_.table.isEmpty()) {
        Statement look(writer, QStringLiteral("select 1 from %1 where %2").arg(table_.table, keyCondition()));
        look.bindAll(keyValues(row));
        stillThere = look.executeAndFetch();
    }
    throw RowChangedElsewhere(stillThere ? RowChangedElsewhere::Kind::Changed
                                         : RowChangedElsewhere::Kind::Deleted);
}

// Prefers refreshSql_, binding the same row for both plain and OLD_ names; without it, it selects
// by key from the table; with neither, it leaves the row as it is and returns true.
bool DataSet::refreshRow(Transaction& reader, Row& values) {
    std::unique_ptr<Statement> refresh;
    if (!refreshSql_.isEmpty()) {
        const NamedSql named = NamedSql::parse(refreshSql_);
        refresh = std::make_unique<Statement>(reader, named.sql);
        refresh->bindAll(bindValues(named.names, values, values));
    } else if (!table_.table.isEmpty()) {
        refresh = std::make_unique<Statement>(
            reader, QStringLiteral("select * from %1 where %2").arg(table_.table, keyCondition()));
        refresh->bindAll(keyValues(values));
    } else {
        return true;
    }
    // No row back means the record is gone, and the caller decides what to do.
    if (!refresh->executeAndFetch())
        return false;
    for (int i = 0; i < refresh->columnCount(); ++i) {
        // Only columns that match stored fields overwrite the row, and blob columns again keep
        // only their ids.
        const int f = fieldIndex(refresh->column(i).name);
        if (f < 0 || f >= storedFields_)
            continue;
        const ColumnType t = refresh->column(i).type;
        if (t == ColumnType::Blob || t == ColumnType::TextBlob) {
            const std::optional<BlobId> id = refresh->blobId(i);
            values[static_cast<std::size_t>(f)] = id ? QVariant::fromValue(*id) : QVariant();
        } else {
            values[static_cast<std::size_t>(f)] = refresh->value(i);
        }
    }
    return true;
}

} // namespace pv::fb
