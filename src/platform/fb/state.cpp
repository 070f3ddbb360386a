#include "platform/fb/state.h"

#include "platform/fb/error.h"

#include <algorithm>

namespace pv::fb::detail {

AttachmentState::~AttachmentState() {
    try {
        detach();
    } catch (const Error&) {
        // A lost connection cannot be detached cleanly; the handle was released by detach().
    }
}

Firebird::IAttachment* AttachmentState::get() const {
    if (!handle)
        throw Error(QStringLiteral("The database %1 is not connected.").arg(database));
    return handle;
}

void AttachmentState::detach() {
    if (!handle)
        return;
    const std::vector<TransactionState*> open = transactions;
    for (TransactionState* t : open)
        t->rollbackQuietly();
    Firebird::IAttachment* h = handle;
    handle = nullptr;
    Status status;
    try {
        h->detach(&status); // releases the interface on success
    } catch (const Error&) {
        h->release();
        throw;
    }
}

TransactionState::TransactionState(std::shared_ptr<AttachmentState> att,
                                   std::vector<unsigned char> parameters)
    : attachment(std::move(att)), tpb(std::move(parameters)) {
    attachment->transactions.push_back(this);
}

TransactionState::~TransactionState() {
    rollbackQuietly();
    auto& list = attachment->transactions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TransactionState::start() {
    if (handle)
        throw Error(QStringLiteral("The transaction is already active."));
    Status status;
    handle = attachment->get()->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
    ++generation;
}

Firebird::ITransaction* TransactionState::started() {
    if (!handle)
        start();
    return handle;
}

void TransactionState::commit() {
    if (!handle)
        return;
    closeCursors();
    Status status;
    handle->commit(&status); // releases the interface on success
    handle = nullptr;
}

void TransactionState::commitRetaining() {
    if (!handle)
        return;
    Status status;
    handle->commitRetaining(&status);
}

void TransactionState::rollback() {
    if (!handle)
        return;
    closeCursors();
    Status status;
    try {
        handle->rollback(&status);
    } catch (const Error&) {
        // The server may be gone; the transaction is lost either way.
        handle->release();
        handle = nullptr;
        throw;
    }
    handle = nullptr;
}

void TransactionState::rollbackRetaining() {
    if (!handle)
        return;
    Status status;
    handle->rollbackRetaining(&status);
}

void TransactionState::rollbackQuietly() noexcept {
    try {
        rollback();
    } catch (const Error&) {
    }
}

void TransactionState::closeCursors() noexcept {
    const std::vector<CursorOwner*> open = cursors;
    for (CursorOwner* c : open)
        c->closeCursor();
    cursors.clear();
}

void TransactionState::addCursor(CursorOwner* owner) {
    cursors.push_back(owner);
}

void TransactionState::removeCursor(CursorOwner* owner) noexcept {
    cursors.erase(std::remove(cursors.begin(), cursors.end(), owner), cursors.end());
}

} // namespace pv::fb::detail
