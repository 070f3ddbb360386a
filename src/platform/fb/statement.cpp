/*
 * Prepares SQL on a transaction's attachment, binds QVariant values into an input message shaped
 * after each value, executes it, and reads the current row from an output buffer back into
 * QVariants. Preparations can be shared through the attachment's kept map under Reuse::Keep; the
 * inUse mark, set and cleared under keptLock, lets only one Statement use a kept preparation at a
 * time. A select opens a Cursor that registers with the transaction, so the transaction can close
 * it before ending. A statement that returns columns without a cursor fills the output buffer at
 * execute() and hands that one row to the first next(). The order of calls is: bind every
 * parameter, execute, then next() before value().
 */
#include "platform/fb/statement.h"

#include "platform/codec/cp1252.h"
#include "platform/fb/blobio.h"
#include "platform/fb/error.h"
#include "platform/fb/prepared.h"
#include "platform/fb/state.h"
#include "platform/fb/transaction.h"

#include <QRegularExpression>
#include <cstring>
#include <ibase.h>

namespace pv::fb {

namespace {

using detail::kCharsetNone;
using detail::kCharsetOctets;
using detail::kCharsetUnicodeFss;
using detail::kCharsetUtf8;
using detail::kCharsetWin1252;
// Longest text, in bytes, that buildInput sends as a VARYING parameter; longer text for a non-blob
// parameter throws before anything is sent.
constexpr unsigned kMaxVarchar = 32765;

// memcpy reads and writes at any byte offset of a message buffer, whatever its alignment.
template <class T> T readAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void writeAt(unsigned char* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

// Picks the decoder by the column's Firebird character set number; OCTETS never reaches here, as
// its callers return raw bytes for it first.
QString decodeText(const char* data, unsigned length, unsigned charset) {
    switch (charset) {
    case kCharsetUtf8:
    case kCharsetUnicodeFss:
        return QString::fromUtf8(data, length);
    case kCharsetWin1252:
        return cp1252::decode(QByteArray(data, length));
    default:
        // Text of a column without a character set (databases of the first installations): UTF-8
        // when it is, otherwise the Windows-1252 those workstations wrote.
        return cp1252::decodeUtf8OrCp1252(QByteArrayView(data, length));
    }
}

// The most bytes one character takes in the set, used to turn described byte lengths into
// characters: a UTF8 VARCHAR(10) is described as 40 bytes, and 40 / 4 gives 10.
int bytesPerChar(unsigned charset) {
    return charset == kCharsetUtf8 ? 4 : charset == kCharsetUnicodeFss ? 3 : 1;
}

// Inverse of the split done in blobId(): the high word goes back through the signed ISC_LONG type.
ISC_QUAD toQuad(const BlobId& id) {
    ISC_QUAD q;
    q.gds_quad_high = static_cast<ISC_LONG>(id.high);
    q.gds_quad_low = id.low;
    return q;
}

} // namespace

// The type, size and character set that a bound value is sent as.
struct Statement::Shape {
    // Compared whole through the defaulted ==, so a change in any field makes buildInput build new
    // input metadata.
    unsigned type = SQL_NULL;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    int subType = 0;
    bool operator==(const Shape&) const = default;
};

// Owns one open result set and registers with its transaction, which calls closeCursor() before a
// commit or rollback; holding the transaction's state keeps it alive as long as the cursor.
class Statement::Cursor : public detail::CursorOwner {
public:
    Cursor(std::shared_ptr<detail::TransactionState> tr, Firebird::IResultSet* rs)
        : transaction_(std::move(tr)), resultSet_(rs) {
        transaction_->addCursor(this);
    }
    // Closes first, then unregisters, so the transaction never sees a cursor that is half gone.
    ~Cursor() {
        closeCursor();
        transaction_->removeCursor(this);
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    void closeCursor() noexcept override {
        if (!resultSet_)
            return;
        // The pointer is cleared before closing, so a second call from the transaction or from the
        // destructor does nothing, even after a failed close.
        Firebird::IResultSet* rs = resultSet_;
        resultSet_ = nullptr;
        try {
            detail::Status status;
            rs->close(&status); // releases on success
        } catch (const Error&) {
            rs->release();
        }
    }
    Firebird::IResultSet* get() const { return resultSet_; }

private:
    std::shared_ptr<detail::TransactionState> transaction_;
    Firebird::IResultSet* resultSet_;
};

namespace detail {

// Each interface may still be null when prepareStatement threw part way, so each is released only
// if it was obtained.
PreparedStatement::~PreparedStatement() {
    if (inputMeta)
        inputMeta->release();
    if (outputMeta)
        outputMeta->release();
    if (handle)
        handle->release();
}

} // namespace detail

namespace {

// Exact integers with a negative scale are Numeric (a NUMERIC(9,2) comes as SQL_LONG with scale
// -2); blob subtype 1 is text; any type not listed maps to Null.
ColumnType columnTypeOf(unsigned type, int scale, int subType) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return ColumnType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? ColumnType::Numeric : ColumnType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Float;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    default:
        return ColumnType::Null;
    }
}

// Reads the output metadata once per preparation: layout keeps the offsets value() reads at,
// columns keeps what callers see, and columnIndex maps the upper-cased alias to its position; with
// duplicate aliases the later column wins.
void describeColumns(detail::PreparedStatement& p) {
    detail::Status status;
    Firebird::IMessageMetadata* meta = p.outputMeta;
    const unsigned count = meta->getCount(&status);
    p.outputLength = meta->getMessageLength(&status);
    for (unsigned i = 0; i < count; ++i) {
        const detail::ColumnLayout l{
            meta->getOffset(&status, i),  meta->getNullOffset(&status, i),
            meta->getType(&status, i),    meta->getLength(&status, i),
            meta->getCharSet(&status, i), static_cast<unsigned>(meta->getSubType(&status, i)),
            meta->getScale(&status, i)};
        ColumnInfo c;
        c.name = QString::fromUtf8(meta->getAlias(&status, i));
        c.field = QString::fromUtf8(meta->getField(&status, i));
        c.relation = QString::fromUtf8(meta->getRelation(&status, i));
        c.nullable = meta->isNullable(&status, i);
        c.scale = l.scale;
        c.type = columnTypeOf(l.type, l.scale, static_cast<int>(l.subType));
        // Text lengths are given in characters: CHAR(10) in UTF8 is described as 40 bytes and
        // reported as 10.
        c.length = c.type == ColumnType::Text ? static_cast<int>(l.length) / bytesPerChar(l.charset)
                                              : static_cast<int>(l.length);
        p.columnIndex.insert(c.name.toUpper(), static_cast<int>(i));
        p.columns.push_back(std::move(c));
        p.layout.push_back(l);
    }
}

// The engine prepares within a transaction, so one is started on demand; the SQL is encoded in the
// connection's character set first, so text it cannot store throws before preparing.
std::shared_ptr<detail::PreparedStatement> prepareStatement(detail::TransactionState& transaction,
                                                            const QString& sql) {
    detail::Status status;
    Firebird::IAttachment* att = transaction.attachment->get();
    Firebird::ITransaction* tra = transaction.started();
    const QByteArray text = transaction.attachment->encode(sql);
    auto p = std::make_shared<detail::PreparedStatement>();
    p->handle = att->prepare(&status, tra, static_cast<unsigned>(text.size()), text.constData(),
                             SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    p->type = p->handle->getType(&status);
    p->inputMeta = p->handle->getInputMetadata(&status);
    p->outputMeta = p->handle->getOutputMetadata(&status);
    p->inputCount = p->inputMeta->getCount(&status);
    describeColumns(*p);
    return p;
}

// A connection keeps at most this many preparations; past it, statements asked to be kept are
// prepared as any other.
constexpr qsizetype kMaxKept = 64;

} // namespace

// Under Reuse::Keep, a kept preparation with the same text is taken only when no other Statement
// is using it; otherwise this Statement prepares its own.
Statement::Statement(Transaction& transaction, const QString& sql, Reuse reuse)
    : sql_(sql), transaction_(transaction.state()) {
    detail::AttachmentState& attachment = *transaction_->attachment;
    if (reuse == Reuse::Keep) {
        const std::lock_guard lock(attachment.keptLock);
        const auto kept = attachment.kept.constFind(sql);
        if (kept != attachment.kept.cend() && !kept.value()->inUse) {
            prepared_ = kept.value();
            prepared_->inUse = true;
        }
    }
    if (!prepared_) {
        prepared_ = prepareStatement(*transaction_, sql);
        prepared_->inUse = true;
        // The second lock is taken anew, so another thread may have kept the same text meanwhile;
        // the contains check keeps the first one, and a preparation not kept dies with its
        // Statement.
        if (reuse == Reuse::Keep) {
            const std::lock_guard lock(attachment.keptLock);
            if (!attachment.kept.contains(sql) && attachment.kept.size() < kMaxKept)
                attachment.kept.insert(sql, prepared_);
        }
    }
    // Every parameter starts unbound, and buildInput refuses to run while any still is; the output
    // buffer is sized to the message, so value() can read at the layout's offsets.
    params_.assign(prepared_->inputCount, QVariant());
    bound_.assign(prepared_->inputCount, false);
    outputBuffer_.assign(prepared_->outputLength, 0);
}

// The cursor is closed while the preparation it came from is still held; clearing inUse under the
// lock lets the next Statement with this text take a kept preparation.
Statement::~Statement() {
    cursor_.reset();
    if (builtMeta_)
        builtMeta_->release();
    const std::lock_guard lock(transaction_->attachment->keptLock);
    prepared_->inUse = false;
}

int Statement::columnCount() const {
    return static_cast<int>(prepared_->columns.size());
}

const ColumnInfo& Statement::column(int index) const {
    return prepared_->columns.at(static_cast<std::size_t>(index));
}

int Statement::parameterCount() const {
    return static_cast<int>(params_.size());
}

// Only stores the value; conversion to the message happens in buildInput at execute time. Returns
// *this so that calls can be chained.
Statement& Statement::bind(int index, const QVariant& value) {
    if (index < 0 || index >= parameterCount())
        throw Error(QStringLiteral("Parameter %1 does not exist in: %2").arg(index).arg(sql_));
    params_[static_cast<std::size_t>(index)] = value;
    bound_[static_cast<std::size_t>(index)] = true;
    return *this;
}

Statement& Statement::bindAll(std::initializer_list<QVariant> values) {
    return bindAll(std::vector<QVariant>(values));
}

// The count must match exactly; the values then go through bind() one by one, by position.
Statement& Statement::bindAll(const std::vector<QVariant>& values) {
    if (static_cast<int>(values.size()) != parameterCount())
        throw Error(QStringLiteral("%1 values given for %2 parameters in: %3")
                        .arg(values.size())
                        .arg(parameterCount())
                        .arg(sql_));
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i), values[i]);
    return *this;
}

// Two passes: choose a Shape per value, rebuild the input metadata only when the shapes differ
// from the last build, then write every value into inputBuffer_. With no parameters nothing is
// built, and execute() passes no input message.
void Statement::buildInput() {
    const auto count = params_.size();
    if (count == 0)
        return;
    detail::Status status;
    Firebird::IAttachment* att = transaction_->attachment->get();
    Firebird::ITransaction* tra = transaction_->started();

    // Decide how each value travels: its own type, except NULL (the parameter's type) and text
    // or bytes for a blob parameter (written into a new blob).
    std::vector<Shape> shapes(count);
    std::vector<QByteArray> texts(count);
    for (unsigned i = 0; i < count; ++i) {
        if (!bound_[i])
            throw Error(QStringLiteral("Parameter %1 has no value in: %2").arg(i).arg(sql_));
        const QVariant& v = params_[i];
        Shape& s = shapes[i];
        // The type and length the parameter was prepared with, which NULL values and text for text
        // parameters follow.
        const unsigned described = prepared_->inputMeta->getType(&status, i);
        const unsigned describedLength = prepared_->inputMeta->getLength(&status, i);
        // A NULL takes the parameter's own shape, so only its null flag needs to be set later.
        if (value::isNull(v)) {
            s.type = described;
            s.length = describedLength;
            s.scale = prepared_->inputMeta->getScale(&status, i);
            s.charset = prepared_->inputMeta->getCharSet(&status, i);
            s.subType = prepared_->inputMeta->getSubType(&status, i);
            continue;
        }
        const int typeId = v.typeId();
        if (v.metaType() == QMetaType::fromType<BlobId>()) {
            if (described != SQL_BLOB)
                throw Error(QStringLiteral("Parameter %1 is not a blob in: %2").arg(i).arg(sql_));
            s = {SQL_BLOB, 8, 0, 0, prepared_->inputMeta->getSubType(&status, i)};
        } else if (v.metaType() == QMetaType::fromType<Money>()) {
            // Money goes as INT64 with scale -2, counted in cents; this scale is what the writing
            // pass tells it apart by.
            s = {SQL_INT64, 8, -2, 0, 0};
        } else if (typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt ||
                   typeId == QMetaType::Short || typeId == QMetaType::UShort ||
                   typeId == QMetaType::ULongLong) {
            // Every integer type goes as INT64; a ULongLong above INT64_MAX is refused when
            // written.
            s = {SQL_INT64, 8, 0, 0, 0};
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            s = {SQL_DOUBLE, 8, 0, 0, 0};
        } else if (typeId == QMetaType::QDate) {
            s = {SQL_TYPE_DATE, 4, 0, 0, 0};
        } else if (typeId == QMetaType::QTime) {
            s = {SQL_TYPE_TIME, 4, 0, 0, 0};
        } else if (typeId == QMetaType::QDateTime) {
            s = {SQL_TIMESTAMP, 8, 0, 0, 0};
        } else if (typeId == QMetaType::Bool) {
            s = {SQL_BOOLEAN, 1, 0, 0, 0};
        } else {
            // Any other value travels as text: a QByteArray as it is, under OCTETS; anything else
            // as its string in the connection's character set, where encode() throws for
            // characters that cannot be stored.
            const bool bytes = typeId == QMetaType::QByteArray;
            texts[i] = bytes ? v.toByteArray() : transaction_->attachment->encode(value::toString(v));
            // A blob parameter is sent a blob id; the text itself is written into a new blob in
            // the second pass.
            if (described == SQL_BLOB) {
                s = {SQL_BLOB, 8, 0, 0, prepared_->inputMeta->getSubType(&status, i)};
            } else {
                const auto size = static_cast<unsigned>(texts[i].size());
                if (size > kMaxVarchar)
                    throw Error(QStringLiteral("A text of %1 bytes is too long for parameter %2 of: %3")
                                    .arg(size)
                                    .arg(i)
                                    .arg(sql_));
                // The parameter's own size when the value fits, so that repeated executions keep
                // one message layout.
                const bool textParam = described == SQL_TEXT || described == SQL_VARYING;
                // For a VARCHAR(50) parameter, a 12-byte value is sent at length 50, and an
                // 80-byte value at length 80; a non-text parameter gets the value's own size, and
                // the engine converts it.
                const unsigned length = textParam && describedLength >= size ? describedLength : size;
                // At least one byte, so an empty string still has a valid length.
                s = {SQL_VARYING, std::max(length, 1u), 0,
                     bytes ? kCharsetOctets : transaction_->attachment->charsetId(), 0};
            }
        }
    }

    // Without a change of shapes, the metadata and buffer of the previous execution are reused as
    // they stand; the builder starts from the prepared input metadata.
    if (!builtMeta_ || shapes != builtShapes_) {
        Firebird::IMetadataBuilder* builder = prepared_->inputMeta->getBuilder(&status);
        // Releases the builder on every way out, including a throw from one of the set calls.
        struct Release {
            Firebird::IMetadataBuilder* b;
            ~Release() { b->release(); }
        } release{builder};
        for (unsigned i = 0; i < count; ++i) {
            const Shape& s = shapes[i];
            builder->setType(&status, i, s.type);
            builder->setLength(&status, i, s.length);
            builder->setScale(&status, i, s.scale);
            builder->setCharSet(&status, i, s.charset);
            builder->setSubType(&status, i, s.subType);
        }
        Firebird::IMessageMetadata* meta = builder->getMetadata(&status);
        // The old metadata is released only once the new one has been obtained.
        if (builtMeta_)
            builtMeta_->release();
        builtMeta_ = meta;
        builtShapes_ = shapes;
        // A new zeroed buffer of the new message length, as the offsets may have moved.
        inputBuffer_.assign(builtMeta_->getMessageLength(&status), 0);
    }

    Firebird::IUtil* util = detail::util();
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = params_[i];
        const Shape& s = shapes[i];
        // Offsets come from the built metadata, not the prepared one, as the shapes may differ.
        unsigned char* data = inputBuffer_.data() + builtMeta_->getOffset(&status, i);
        unsigned char* nullFlag = inputBuffer_.data() + builtMeta_->getNullOffset(&status, i);
        if (value::isNull(v)) {
            // -1 marks NULL; the value's bytes are not read then.
            writeAt<short>(nullFlag, -1);
            continue;
        }
        writeAt<short>(nullFlag, 0);
        switch (s.type) {
        case SQL_INT64:
            if (s.scale == -2) {
                writeAt<ISC_INT64>(data, v.value<Money>().cents());
            } else {
                // A ULongLong above INT64_MAX would turn negative through toLongLong, so it throws
                // instead.
                if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(INT64_MAX))
                    throw Error(
                        QStringLiteral("Integer out of range for parameter %1 of: %2").arg(i).arg(sql_));
                writeAt<ISC_INT64>(data, v.toLongLong());
            }
            break;
        case SQL_DOUBLE:
            writeAt<double>(data, v.toDouble());
            break;
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            if (!d.isValid())
                throw Error(QStringLiteral("Invalid date for parameter %1 of: %2").arg(i).arg(sql_));
            // An invalid date throws above rather than being encoded.
            writeAt<ISC_DATE>(data, util->encodeDate(static_cast<unsigned>(d.year()),
                                                     static_cast<unsigned>(d.month()),
                                                     static_cast<unsigned>(d.day())));
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = v.toTime();
            // Firebird counts time in tenths of a millisecond: 250 ms is encoded as 2500.
            writeAt<ISC_TIME>(data, util->encodeTime(static_cast<unsigned>(t.hour()),
                                                     static_cast<unsigned>(t.minute()),
                                                     static_cast<unsigned>(t.second()),
                                                     static_cast<unsigned>(t.msec()) * 10));
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                throw Error(QStringLiteral("Invalid date for parameter %1 of: %2").arg(i).arg(sql_));
            const QDate d = dt.date();
            const QTime t = dt.time();
            // Date and time are encoded separately into the two halves of the timestamp.
            ISC_TIMESTAMP ts;
            ts.timestamp_date =
                util->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                 static_cast<unsigned>(d.day()));
            ts.timestamp_time =
                util->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                 static_cast<unsigned>(t.second()), static_cast<unsigned>(t.msec()) * 10);
            writeAt<ISC_TIMESTAMP>(data, ts);
            break;
        }
        case SQL_BOOLEAN:
            *data = v.toBool() ? 1 : 0;
            break;
        case SQL_BLOB:
            // A BlobId is sent as it stands; text or bytes are first written into a new blob on
            // this attachment and transaction, and that blob's id is sent.
            if (v.metaType() == QMetaType::fromType<BlobId>())
                writeAt<ISC_QUAD>(data, toQuad(v.value<BlobId>()));
            else
                writeAt<ISC_QUAD>(data, detail::writeBlob(att, tra, texts[i]));
            break;
        case SQL_VARYING: {
            const QByteArray& t = texts[i];
            // Two-byte length, then the bytes: the size is at most kMaxVarchar, so it fits the
            // ISC_USHORT and the slot, whose length is at least the size.
            writeAt<ISC_USHORT>(data, static_cast<ISC_USHORT>(t.size()));
            std::memcpy(data + 2, t.constData(), static_cast<std::size_t>(t.size()));
            break;
        }
        default:
            throw Error(QStringLiteral("Unsupported value for parameter %1 of: %2").arg(i).arg(sql_));
        }
    }
}

// A select, with or without FOR UPDATE, opens a cursor; other statements do not.
bool Statement::isSelect() const {
    return prepared_->type == isc_info_sql_stmt_select || prepared_->type == isc_info_sql_stmt_select_for_upd;
}

// Closing first drops the cursor or pending row of the previous execution; the input is built
// before the kept preparations are released, and this Statement's own preparation stays alive
// through prepared_.
void Statement::execute() {
    close();
    buildInput();
    // The connection's own kept statements would stand in the way of its changes of structure.
    if (prepared_->type == isc_info_sql_stmt_ddl || prepared_->type == isc_info_sql_stmt_set_generator)
        transaction_->attachment->releaseKept();
    detail::Status status;
    Firebird::ITransaction* tra = transaction_->started();
    // Without parameters the engine is given no input message at all.
    Firebird::IMessageMetadata* in = params_.empty() ? nullptr : builtMeta_;
    void* inData = params_.empty() ? nullptr : inputBuffer_.data();
    if (isSelect()) {
        Firebird::IResultSet* rs =
            prepared_->handle->openCursor(&status, tra, in, inData, prepared_->outputMeta, 0);
        cursor_ = std::make_unique<Cursor>(transaction_, rs);
    } else if (!prepared_->columns.empty()) {
        prepared_->handle->execute(&status, tra, in, inData, prepared_->outputMeta, outputBuffer_.data());
        singletonPending_ = true;
    } else {
        prepared_->handle->execute(&status, tra, in, inData, nullptr, nullptr);
    }
}

// Each fetch overwrites the previous row in outputBuffer_; at the end the cursor is closed at
// once. A cursor already closed by its transaction falls through to the checks below and gives no
// row.
bool Statement::next() {
    if (cursor_ && cursor_->get()) {
        detail::Status status;
        if (cursor_->get()->fetchNext(&status, outputBuffer_.data()) == Firebird::IStatus::RESULT_OK) {
            hasRow_ = true;
            return true;
        }
        close();
        return false;
    }
    if (singletonPending_) {
        singletonPending_ = false;
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    return false;
}

// True when the first row exists, which is then current for value().
bool Statement::executeAndFetch() {
    execute();
    return next();
}

// Leaves the preparation and the bound values in place, so execute() can run again.
void Statement::close() {
    cursor_.reset();
    hasRow_ = false;
    singletonPending_ = false;
}

// Asks the engine for the records touched by the last execution.
qint64 Statement::affectedRows() {
    detail::Status status;
    return static_cast<qint64>(prepared_->handle->getAffectedRecords(&status));
}

// Case-insensitive through the upper-cased keys; -1 when no column has that alias.
int Statement::columnIndex(const QString& name) const {
    return prepared_->columnIndex.value(name.toUpper(), -1);
}

int Statement::checkedColumn(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Column %1 not found in: %2").arg(name, sql_));
    return i;
}

QVariant Statement::value(const QString& name) const {
    return value(checkedColumn(name));
}

// No row or a NULL column gives nullopt; the type is checked by blobBytes, not here. The text flag
// follows the column's subtype.
std::optional<BlobId> Statement::blobId(int index) const {
    const detail::ColumnLayout& l = prepared_->layout.at(static_cast<std::size_t>(index));
    const unsigned char* buffer = outputBuffer_.data();
    if (!hasRow_ || readAt<short>(buffer + l.nullOffset) != 0)
        return std::nullopt;
    const auto quad = readAt<ISC_QUAD>(buffer + l.offset);
    return BlobId{static_cast<std::uint32_t>(quad.gds_quad_high), quad.gds_quad_low, l.subType == 1};
}

// Reads the whole blob within this transaction, started on demand; a NULL blob gives an empty
// array.
QByteArray Statement::blobBytes(int index) const {
    if (index < 0 || index >= columnCount() ||
        prepared_->layout[static_cast<std::size_t>(index)].type != SQL_BLOB)
        throw Error(QStringLiteral("Column %1 is not a blob in: %2").arg(index).arg(sql_));
    const std::optional<BlobId> id = blobId(index);
    if (!id)
        return {};
    return detail::readBlob(transaction_->attachment->get(), transaction_->started(), toQuad(*id));
}

// Reads a pair of columns made by inlinedBlobColumns: when the first is NULL the content was
// longer and lies in the blob at first + 1; when both are NULL the result is empty.
QByteArray Statement::inlinedBlobBytes(int first) const {
    return isNull(first) ? blobBytes(first + 1) : value(first).toByteArray();
}

// With column NOTE and 1000, the first expression gives NOTE as OCTETS bytes when it is at most
// 1000 bytes, else NULL, and the second gives NOTE itself only when longer, so short content
// arrives within the row.
QString inlinedBlobColumns(const QString& column, int maxBytes) {
    return QStringLiteral("iif(octet_length(%1) <= %2, cast(%1 as varchar(%2) character set octets), null), "
                          "iif(octet_length(%1) > %2, %1, null)")
        .arg(column)
        .arg(maxBytes);
}

// Checks the index, then that a row is current; a set null flag gives an invalid QVariant.
QVariant Statement::value(int index) const {
    if (index < 0 || index >= columnCount())
        throw Error(QStringLiteral("Column %1 does not exist in: %2").arg(index).arg(sql_));
    if (!hasRow_)
        throw Error(QStringLiteral("There is no current row in: %1").arg(sql_));
    const detail::ColumnLayout& l = prepared_->layout[static_cast<std::size_t>(index)];
    const unsigned char* buffer = outputBuffer_.data();
    if (readAt<short>(buffer + l.nullOffset) != 0)
        return QVariant();
    const unsigned char* data = buffer + l.offset;
    const unsigned type = l.type;
    const int scale = l.scale;
    const unsigned charset = l.charset;
    Firebird::IUtil* util = detail::util();

    // Scale 0 gives an integer, -1 and -2 give Money, deeper scales a double: raw 12345 at scale
    // -4 divides by 10000 into 1.2345.
    auto scaled = [&](qint64 raw) -> QVariant {
        if (scale == 0)
            return QVariant(static_cast<qlonglong>(raw));
        if (scale >= -2)
            return QVariant::fromValue(Money::fromScaled(raw, scale));
        // One division by an exact power of ten gives the double nearest the decimal value.
        double divisor = 1.0;
        for (int s = scale; s < 0; ++s)
            divisor *= 10.0;
        return QVariant(static_cast<double>(raw) / divisor);
    };

    switch (type) {
    case SQL_TEXT: {
        const unsigned length = l.length;
        // OCTETS text comes back as bytes, undecoded.
        if (charset == kCharsetOctets)
            return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
        QString s = decodeText(reinterpret_cast<const char*>(data), length, charset);
        // A UTF8 CHAR(n) arrives padded to 4n bytes; keep the n characters the column declares.
        const int chars = static_cast<int>(length) / bytesPerChar(charset);
        // Only padding past the declared count goes: a UTF8 CHAR(3) holding "ab" arrives as 12
        // bytes and is cut to "ab ", three characters; one-byte sets are not cut at all.
        while (s.size() > chars && s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    case SQL_VARYING: {
        // A two-byte length, then the bytes.
        const auto length = readAt<ISC_USHORT>(data);
        if (charset == kCharsetOctets)
            return QByteArray(reinterpret_cast<const char*>(data + 2), length);
        return decodeText(reinterpret_cast<const char*>(data + 2), length, charset);
    }
    case SQL_SHORT:
        return scaled(readAt<ISC_SHORT>(data));
    case SQL_LONG:
        return scaled(readAt<ISC_LONG>(data));
    case SQL_INT64:
        return scaled(readAt<ISC_INT64>(data));
    case SQL_FLOAT:
        return QVariant(static_cast<double>(readAt<float>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(readAt<double>(data));
    case SQL_TYPE_DATE: {
        unsigned y, m, d;
        util->decodeDate(readAt<ISC_DATE>(data), &y, &m, &d);
        return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
    }
    case SQL_TYPE_TIME: {
        unsigned h, mi, s, f;
        util->decodeTime(readAt<ISC_TIME>(data), &h, &mi, &s, &f);
        // Tenths of a millisecond back to milliseconds: 2500 becomes 250.
        return QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s),
                     static_cast<int>(f / 10));
    }
    case SQL_TIMESTAMP: {
        const auto ts = readAt<ISC_TIMESTAMP>(data);
        unsigned y, m, d, h, mi, s, f;
        util->decodeDate(ts.timestamp_date, &y, &m, &d);
        util->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
        return QDateTime(
            QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)),
            QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(f / 10)));
    }
    case SQL_BOOLEAN:
        return QVariant(*data != 0);
    // The whole content is read; text blobs decode as UTF-8 when they are, else as Windows-1252,
    // whatever the column's character set.
    case SQL_BLOB: {
        const QByteArray content = blobBytes(index);
        if (l.subType == 1)
            return cp1252::decodeUtf8OrCp1252(content);
        return content;
    }
    case SQL_NULL:
        return QVariant();
    default:
        throw Error(
            QStringLiteral("Column %1 has a type this program does not read.").arg(column(index).name));
    }
}

// A letter, then up to 30 letters, digits, underscores or dollar signs: 1 to 31 characters in all.
bool isValidIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return pattern.match(name).hasMatch();
}

// Returns the name upper-cased, or throws for a name the pattern refuses.
QString checkedIdentifier(const QString& name) {
    if (!isValidIdentifier(name))
        throw Error(QStringLiteral("'%1' is not a valid name for a database object.").arg(name));
    return name.toUpper();
}

} // namespace pv::fb
