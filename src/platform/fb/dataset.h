#pragma once

#include "platform/fb/error.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/statement.h"
#include "platform/fb/tabledescription.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pv::fb {

class Transaction;
class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class KeyTiming { OnNewRecord, OnPost };

struct FieldDef {
    QString name;
    ColumnType type = ColumnType::Null;
    int length = 0;
    int scale = 0;
    bool calculated = false;
};

// One row of a data set as calculated fields and grids see it.
class RecordView : public FieldAccess<RecordView> {
public:
    RecordView(const DataSet& dataSet, int row) : dataSet_(&dataSet), row_(row) {}
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    QVariant value(const char* field) const { return value(QString::fromUtf8(field)); }
    int row() const { return row_; }

private:
    const DataSet* dataSet_;
    int row_;
};

// Another workstation changed (or deleted) the row this one was saving or deleting, since it was
// read: nothing was written, and the record keeps what the user typed.
class RowChangedElsewhere : public Error {
public:
    enum class Kind { Changed, Deleted };
    explicit RowChangedElsewhere(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// An editable data set over a select statement. It reads through the transaction it is made
// with (browsing lists use a read-only one) and writes through the transaction a post or a
// remove is given: the unit of work of the user's action. The select may take named parameters
// set with setParam. Every value is bound, never pasted into SQL.
//
// Its writes come from the table's description (setTable): an insert of every column, a delete by
// the key, a refresh by the key, and an update that is narrow and optimistic: it writes only the
// columns that changed, and only where they still hold the values that were read. So two
// workstations editing different columns of a row both keep their changes, and one that changed
// what this one was changing, or deleted the row, makes the post throw RowChangedElsewhere
// instead of being overwritten. Explicit statements (setInsertSql and the rest, values named
// ":FIELD" and ":OLD_FIELD") may stand in for the description's.
//
// Rows are read as they are needed: open() reads the first batch and keeps the cursor; moving
// past the rows read (next, moveTo, locate, last) reads on, and a grid reads more as it scrolls
// (fetchMore). recordCount() counts the rows read so far; fetchAll() reads the rest, for whatever
// needs every row (exports, prints, totals). Before the data set's transaction ends, which closes
// every cursor, the rest is read too. Blobs are read when first used. A new record starts with
// append(), a change with edit(); post() writes it at once (and re-reads the row), cancel()
// forgets it. When posting fails the exception goes to the caller and the record stays in edit
// with what the user typed.
class DataSet : public QObject, public FieldAccess<DataSet> {
    Q_OBJECT
public:
    explicit DataSet(Transaction& transaction, QObject* parent = nullptr);
    ~DataSet() override;

    Transaction& transaction() const { return transaction_; }
    // The table the data set writes, and its columns and key.
    void setTable(const TableDescription& table);
    const TableDescription& table() const { return table_; }
    void setSelectSql(const QString& sql);
    void setInsertSql(const QString& sql);
    void setModifySql(const QString& sql);
    void setDeleteSql(const QString& sql);
    void setRefreshSql(const QString& sql);
    const QString& selectSql() const { return selectSql_; }
    void setParam(const QString& name, const QVariant& value);

    // The key field takes the generator's next value when a record is started, or when it is
    // first posted if it is still empty.
    void setKeyGenerator(const QString& field, const QString& generator,
                         KeyTiming timing = KeyTiming::OnNewRecord);
    // Runs after append() and the generator, to give a new record its starting values.
    void setOnNewRecord(std::function<void(DataSet&)> handler);
    // Runs at the start of every post, while the record is still in edit, to derive values.
    void setBeforePost(std::function<void(DataSet&)> handler);
    void addCalculatedField(const QString& name, std::function<QVariant(const RecordView&)> compute);

    void open();
    void close();
    // Runs the select again and returns to the same row position where there still is one.
    void reopen();
    bool isOpen() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldDef& field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    int fieldIndex(const QString& name) const; // -1 when absent
    QStringList fieldNames() const;

    // The rows read so far.
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // How many rows open() reads, and a grid's scrolling reads at a time.
    static constexpr int kFetchBatch = 200;
    bool canFetchMore() const { return select_ != nullptr; }
    // Reads up to `count` more rows; how many were read.
    int fetchMore(int count = kFetchBatch);
    void fetchAll();
    int currentRow() const { return current_; } // -1 when empty
    bool eof() const { return eof_; }
    bool first();
    bool last();
    // false at the end (eof() then turns true).
    bool next();
    bool prior();
    bool moveTo(int row);
    // Moves to the first row whose field equals the value; text compares case-insensitively.
    bool locate(const QString& field, const QVariant& value);

    void append();
    void edit();
    // Writes the record in edit through `writer` (the unit of work's transaction); post() writes
    // through the data set's own transaction. Until `writer` commits, its rollback puts the record
    // back in edit with what was typed, so a save that fails later in the unit can be tried again.
    void post(Transaction& writer);
    void post() { post(transaction_); }
    void cancel();
    // Deletes the current row in the database and from the data set; RowChangedElsewhere when
    // another workstation deleted it first. The rollback of `writer` brings the row back.
    void remove(Transaction& writer);
    void remove() { remove(transaction_); }
    // Reads the current row again (another workstation may have changed it); a row that is no
    // longer there leaves the data set. False in that case.
    bool reloadCurrent();

    // The current record (the edit buffer while editing).
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    QVariant value(const char* field) const { return value(QString::fromUtf8(field)); }
    void setValue(const QString& field, const QVariant& value);
    QVariant oldValue(const QString& field) const;
    // The value of any row, including calculated fields; the edit buffer for the row in edit.
    QVariant valueAt(int row, int field) const;
    RecordView record(int row) const { return RecordView(*this, row); }

Q_SIGNALS:
    void aboutToReset();
    void resetDone();
    void aboutToAppendRow(int row);
    void rowAppended(int row);
    // Rows read from the cursor, added at the end.
    void aboutToFetchRows(int first, int last);
    void rowsFetched();
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(pv::fb::DataSetState state);

private:
    using Row = std::vector<QVariant>;
    // The data set as it was before a write, to go back to when the write is rolled back.
    struct BeforeWrite {
        std::uint64_t generation = 0;
        DataSetState state = DataSetState::Browse;
        int current = -1;
        Row row, buffer, old;
    };
    struct Calculated {
        QString name;
        std::function<QVariant(const RecordView&)> compute;
    };
    class PendingRows;

    void requireBrowse(const char* operation) const;
    void requireRow(const char* operation) const;
    int checkedField(const QString& name) const;
    const Row& rowData(int row) const;
    QVariant resolve(const QVariant& cell) const;
    QVariant rawValue(int row, int field) const;
    // Runs one of the explicit write statements with the current record's values; rows changed.
    qint64 runWrite(Transaction& writer, const QString& sql, const Row& values, const Row& old);
    std::vector<QVariant> bindValues(const QStringList& names, const Row& values, const Row& old) const;
    void insertFromTable(Transaction& writer);
    void updateFromTable(Transaction& writer);
    void deleteFromTable(Transaction& writer, const Row& row);
    bool sameValue(int field, const QVariant& now, const QVariant& before) const;
    std::vector<QVariant> keyValues(const Row& row) const;
    QString keyCondition() const;
    [[noreturn]] void changedElsewhere(Transaction& writer, const Row& row) const;
    // Re-reads a row by its key through `reader`; false when it is no longer there.
    bool refreshRow(Transaction& reader, Row& values);
    void setState(DataSetState s);
    void setCurrent(int row);
    // Reads rows from the open cursor until `wanted` are read (or the cursor ends).
    void fetchUntil(int wanted);
    Row readRow(const Statement& select) const;
    void stopFetching() noexcept;
    QString keyText(const Row& row) const;
    BeforeWrite beforeWrite() const;
    void undoPost(const BeforeWrite& before);
    void undoRemove(const BeforeWrite& before);

    Transaction& transaction_;
    QString selectSql_, insertSql_, modifySql_, deleteSql_, refreshSql_;
    QHash<QString, QVariant> params_;
    QString keyField_, keyGenerator_;
    KeyTiming keyTiming_ = KeyTiming::OnNewRecord;
    std::function<void(DataSet&)> onNewRecord_;
    std::function<void(DataSet&)> beforePost_;
    std::vector<Calculated> calculated_;
    TableDescription table_;

    std::vector<FieldDef> fields_;
    QHash<QString, int> fieldIndex_;
    int storedFields_ = 0; // fields read from the database; calculated ones follow
    mutable std::vector<Row> rows_;
    Row buffer_;
    Row old_;
    int current_ = -1;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    std::uint64_t generation_ = 0; // grows at every open and close: older undos no longer apply
    // The select while it has rows left to read, and what reads them before the transaction ends.
    std::unique_ptr<Statement> select_;
    std::unique_ptr<PendingRows> pending_;
    // Keys of the rows this data set added while rows were left to read: the cursor may still
    // bring them, and they are not shown twice.
    QSet<QString> addedKeys_;
};

} // namespace pv::fb
