#pragma once

// Shared state behind Attachment, Transaction and Statement. Statements and transactions hold
// the state of what they run on, so none of them can outlive the handles it needs; detaching
// rolls back whatever transactions are still open.

#include "platform/fb/api.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace pv::fb::detail {

struct TransactionState;

struct AttachmentState {
    Firebird::IAttachment* handle = nullptr;
    QString database;
    std::vector<TransactionState*> transactions;

    ~AttachmentState();
    Firebird::IAttachment* get() const;
    void detach();
};

// Something that keeps a cursor open in a transaction and must close it before the transaction
// ends (a hard commit or rollback invalidates every cursor).
class CursorOwner {
public:
    virtual void closeCursor() noexcept = 0;

protected:
    virtual ~CursorOwner() = default;
};

struct TransactionState {
    std::shared_ptr<AttachmentState> attachment;
    Firebird::ITransaction* handle = nullptr;
    std::vector<unsigned char> tpb;
    std::vector<CursorOwner*> cursors;
    std::uint64_t generation = 0; // grows at every start

    explicit TransactionState(std::shared_ptr<AttachmentState> att, std::vector<unsigned char> parameters);
    ~TransactionState();

    bool active() const { return handle != nullptr; }
    void start();
    Firebird::ITransaction* started(); // starts on demand
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    void rollbackQuietly() noexcept;
    void closeCursors() noexcept;

    void addCursor(CursorOwner* owner);
    void removeCursor(CursorOwner* owner) noexcept;
};

} // namespace pv::fb::detail
