#pragma once

// Shared state behind Attachment, Transaction and Statement. Statements and transactions hold
// the state of what they run on, so none of them can outlive the handles it needs; detaching
// rolls back whatever transactions are still open.

#include "platform/fb/api.h"
#include "platform/fb/attachment.h"
#include "platform/fb/credentials.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pv::fb::detail {

struct TransactionState;
struct PreparedStatement;

// Firebird's numbers of the character sets this layer meets.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1252 = 53;

// The character set a connection talks: UTF8 for the program's own databases, WIN1252 for the
// databases of the Windows installations before it (default character set NONE or WIN1252, whose
// text is Windows-1252).
enum class ConnectionCharset { Utf8, Win1252 };

struct AttachmentState {
    Firebird::IAttachment* handle = nullptr;
    QString database;
    ConnectionCharset charset = ConnectionCharset::Utf8;
    // What it was opened with, so that it can be opened again after a lost connection.
    Credentials credentials;
    ConnectOptions options;
    std::vector<TransactionState*> transactions;
    // Preparations kept for statements asked to be reused, by their text (see Reuse), with their
    // in-use marks; the lock guards both, as the engine lets a connection be used from several
    // threads. Let go before the connection ends, and before the connection's own DDL runs.
    QHash<QString, std::shared_ptr<PreparedStatement>> kept;
    std::mutex keptLock;

    ~AttachmentState();
    Firebird::IAttachment* get() const;
    void detach();
    void releaseKept() noexcept;

    // Text as the connection sends it. On a WIN1252 connection a character outside Windows-1252
    // cannot be stored: that throws an Error that names it, before anything is sent.
    QByteArray encode(const QString& text) const;
    // The characters of `text` the connection cannot send, each once; empty when all can go.
    QString unstorable(const QString& text) const;
    // The Firebird character set number of what encode() gives.
    unsigned charsetId() const;
};

// Something that keeps a cursor open in a transaction and must close it before the transaction
// ends (a hard commit or rollback invalidates every cursor).
class CursorOwner {
public:
    virtual void closeCursor() noexcept = 0;

protected:
    virtual ~CursorOwner() = default;
};

// A transaction on one attachment. Two of them can be joined into one transaction over two
// databases (the engine's distributed transaction, committed in two phases): the leader owns the
// joined handle, the follower lends it for its own database's statements, and a commit or
// rollback of either ends both.
struct TransactionState {
    std::shared_ptr<AttachmentState> attachment;
    Firebird::ITransaction* handle = nullptr;
    std::vector<unsigned char> tpb;
    std::vector<CursorOwner*> cursors;
    std::uint64_t generation = 0; // grows at every start
    TransactionState* leader = nullptr;
    TransactionState* follower = nullptr;
    // What stands outside the database for the transaction's writes (a data set's row shown as
    // written): undone, last first, when the transaction ends without committing them.
    std::vector<std::function<void()>> undoOnRollback;

    explicit TransactionState(std::shared_ptr<AttachmentState> att, std::vector<unsigned char> parameters);
    ~TransactionState();

    bool active() const { return leader ? leader->active() : handle != nullptr; }
    void start();
    Firebird::ITransaction* started(); // starts on demand
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    void rollbackQuietly() noexcept;
    void closeCursors() noexcept;

    void onRollback(std::function<void()> undo);
    void runUndo() noexcept;

    void addCursor(CursorOwner* owner);
    void removeCursor(CursorOwner* owner) noexcept;

    // Makes `second` follow this transaction: both then run as one over the two databases.
    void join(TransactionState& second);
};

} // namespace pv::fb::detail
