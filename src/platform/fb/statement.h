#pragma once

#include "platform/fb/fieldvalue.h"
#include "platform/money/money.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace Firebird {
class IStatement;
class IMessageMetadata;
class IResultSet;
} // namespace Firebird

namespace pv::fb {

class Transaction;
namespace detail {
struct TransactionState;
class CursorOwner;
struct PreparedStatement;
} // namespace detail

enum class ColumnType { Text, Integer, Numeric, Float, Date, Time, Timestamp, TextBlob, Blob, Boolean, Null };

struct ColumnInfo {
    QString name;     // the alias, as FieldByName looks it up
    QString field;    // the underlying column, when there is one
    QString relation; // its table
    ColumnType type = ColumnType::Null;
    int length = 0; // characters for text, bytes otherwise
    int scale = 0;  // 0 or negative, for Numeric
    bool nullable = true;
};

// Whether a statement's preparation is kept on its connection for the next statement of the same
// text. Keeping saves the server's parse and plan on hot paths (statements run for every invoice,
// say), but a kept statement goes on with the structure it was prepared against: a column or a
// sequence that another workstation drops, or drops and creates again, is not looked up again,
// and a trigger another workstation adds to its table does not fire for it. Keep only statements
// of fixed text on tables and sequences whose structure the program never changes while it runs.
// The connection's own DDL lets every kept statement go before it runs.
enum class Reuse { Prepare, Keep };

// A prepared statement in a transaction. Values are bound by position (0-based) and by type;
// a value is never pasted into the SQL text. A select's rows are read with next() and typed
// access by column name; a statement that returns one row (INSERT … RETURNING, EXECUTE
// PROCEDURE) gives it to the first next(). The transaction is started on demand.
class Statement : public FieldAccess<Statement> {
public:
    Statement(Transaction& transaction, const QString& sql, Reuse reuse = Reuse::Prepare);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return sql_; }
    int parameterCount() const;

    // QVariant() binds NULL; qint64/int, Money, double, QString, QByteArray, QDate, QTime,
    // QDateTime and bool bind their own types and the server converts them to the parameter's.
    // A QString or QByteArray bound to a blob parameter is written as the blob's content.
    Statement& bind(int index, const QVariant& value);
    Statement& bindNull(int index) { return bind(index, QVariant()); }
    Statement& bind(int index, const Money& value) { return bind(index, QVariant::fromValue(value)); }
    Statement& bind(int index, const QString& value) { return bind(index, QVariant(value)); }
    Statement& bind(int index, const char* value) { return bind(index, QVariant(QString::fromUtf8(value))); }
    Statement& bind(int index, qint64 value) { return bind(index, QVariant(static_cast<qlonglong>(value))); }
    Statement& bind(int index, int value) { return bind(index, QVariant(value)); }
    // Binds every parameter in order.
    Statement& bindAll(std::initializer_list<QVariant> values);
    Statement& bindAll(const std::vector<QVariant>& values);

    // Runs the statement with the bound values; a select is then positioned before its first row.
    void execute();
    void execute(std::initializer_list<QVariant> values) {
        bindAll(values);
        execute();
    }
    // Moves to the next row; false when there is none (the cursor is then closed).
    bool next();
    // Executes and moves to the first row: true when the statement produced one.
    bool executeAndFetch();
    void close();

    bool isSelect() const;
    qint64 affectedRows();

    int columnCount() const;
    const ColumnInfo& column(int index) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    // Case-insensitive; -1 when absent.
    int columnIndex(const QString& name) const;
    bool hasRow() const { return hasRow_; }

    // The current row's value; blobs are read whole (text blobs as QString).
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    QVariant value(const char* name) const { return value(QString::fromUtf8(name)); }
    // A blob column's identifier (for data sets that read blobs later); nullopt for NULL.
    std::optional<BlobId> blobId(int index) const;
    // A blob column's content as stored, not decoded (an RTF text is read as the bytes its reader
    // takes); empty for NULL.
    QByteArray blobBytes(int index) const;
    // The bytes of a blob selected through inlinedBlobColumns, whose two columns start at `first`.
    QByteArray inlinedBlobBytes(int first) const;

private:
    class Cursor;
    struct Shape;
    void buildInput();
    int checkedColumn(const QString& name) const;

    QString sql_;
    std::shared_ptr<detail::TransactionState> transaction_;
    // The server's statement with its description; shared with the connection when kept.
    std::shared_ptr<detail::PreparedStatement> prepared_;
    std::vector<QVariant> params_;
    std::vector<bool> bound_;
    std::unique_ptr<Cursor> cursor_;
    Firebird::IMessageMetadata* builtMeta_ = nullptr;
    std::vector<Shape> builtShapes_;
    std::vector<unsigned char> inputBuffer_;
    std::vector<unsigned char> outputBuffer_;
    bool hasRow_ = false;
    bool singletonPending_ = false;
};

// A blob read inside its row when it is at most `maxBytes` long (a row's text may hold 32,765 bytes),
// which spares opening it on its own: the two select-list columns to put in place of `column` (a
// column or expression of the program's own SQL), its bytes when they fit and the blob otherwise,
// read back with Statement::inlinedBlobBytes.
QString inlinedBlobColumns(const QString& column, int maxBytes = 32000);

// Identifiers that vary at run time (generator names, custom columns, sort columns) pass this
// check before they go into SQL text: a letter, then letters, digits, "_" or "$", 31 at most.
bool isValidIdentifier(const QString& name);
// The identifier in upper case; throws Error when it is not valid.
QString checkedIdentifier(const QString& name);

} // namespace pv::fb
