/*
 * Keeps the state that a connection and its transactions share. AttachmentState owns the server
 * attachment, the kept preparations and a list of its transactions, and encodes text for the
 * connection's character set. TransactionState begins its server transaction on first use, can be
 * joined with one on another database so that a leader drives both, closes its registered cursors
 * before ending, and runs the undo actions registered for a rollback. Detaching rolls back every
 * transaction still listed.
 */
#include "platform/fb/state.h"

#include "platform/codec/cp1252.h"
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

QString AttachmentState::unstorable(const QString& text) const {
    QString refused;
    // A UTF-8 connection, or text that encodes whole, refuses nothing; only otherwise is each
    // character checked.
    if (charset == ConnectionCharset::Utf8 || cp1252::canEncode(text))
        return refused;
    // Walked by code point, so a character outside the basic plane counts as one; each refused
    // character is listed once, in order of first appearance.
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!cp1252::canEncode(character) && !refused.contains(character))
            refused += character;
    }
    return refused;
}

QByteArray AttachmentState::encode(const QString& text) const {
    if (charset == ConnectionCharset::Utf8)
        return text.toUtf8();
    if (const QString refused = unstorable(text); !refused.isEmpty()) {
        // The message shows at most the first 60 characters of the text, with an ellipsis when it
        // is cut.
        const QString shown = text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
        throw Error(
            QStringLiteral("El texto \"%1\" tiene caracteres que esta base de datos no puede guardar: %2")
                .arg(shown, refused) +
            QStringLiteral("\nLa base de datos %1 guarda el texto en Windows-1252. Cambie esos "
                           "caracteres y vuelva a intentarlo.")
                .arg(database));
    }
    return cp1252::encode(text);
}

unsigned AttachmentState::charsetId() const {
    return charset == ConnectionCharset::Utf8 ? kCharsetUtf8 : kCharsetWin1252;
}

Firebird::IAttachment* AttachmentState::get() const {
    if (!handle)
        throw Error(QStringLiteral("The database %1 is not connected.").arg(database));
    return handle;
}

void AttachmentState::releaseKept() noexcept {
    // Swapped out under the lock and destroyed when this scope ends; a preparation a statement
    // still holds lives on through its shared pointer until that statement lets go.
    QHash<QString, std::shared_ptr<PreparedStatement>> released;
    {
        const std::lock_guard lock(keptLock);
        released.swap(kept);
    }
    // The preparations no statement holds any more are freed here, outside the lock.
}

void AttachmentState::detach() {
    releaseKept();
    if (!handle)
        return;
    // Walks a copy, so the loop does not depend on the list while transactions are being rolled
    // back.
    const std::vector<TransactionState*> open = transactions;
    for (TransactionState* t : open)
        t->rollbackQuietly();
    Firebird::IAttachment* h = handle;
    // Cleared before the detach, so after a failure a later detach, such as the destructor's,
    // returns at once instead of touching the released handle.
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
    // Registered with its attachment so that a detach can roll it back; the destructor takes it
    // off the list.
    attachment->transactions.push_back(this);
}

TransactionState::~TransactionState() {
    // A follower has no handle of its own and only unlinks; a leader rolls back, covering both
    // databases, and leaves its follower without a leader.
    if (leader) {
        leader->follower = nullptr;
    } else {
        rollbackQuietly();
        if (follower)
            follower->leader = nullptr;
    }
    auto& list = attachment->transactions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TransactionState::join(TransactionState& second) {
    // Both sides must be unstarted and unlinked, so a leader has at most one follower and no chain
    // can form.
    if (active() || second.active() || leader || follower || second.leader || second.follower)
        throw Error(QStringLiteral("Only two transactions not yet started can be joined."));
    follower = &second;
    second.leader = this;
}

void TransactionState::start() {
    if (leader) {
        leader->start();
        return;
    }
    if (handle)
        throw Error(QStringLiteral("The transaction is already active."));
    Status status;
    Firebird::ITransaction* own =
        attachment->get()->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
    // The follower's transaction is started on its own attachment and joined with the leader's
    // into one handle that spans both databases, held only by the leader.
    if (follower) {
        Firebird::ITransaction* other = nullptr;
        try {
            other = follower->attachment->get()->startTransaction(
                &status, static_cast<unsigned>(follower->tpb.size()), follower->tpb.data());
            // One transaction over both databases; the two parts are released by the join.
            own = own->join(&status, other);
        } catch (const Error&) {
            // On failure, each part started so far is rolled back, or released if even that fails,
            // before the error is passed on.
            Status quiet;
            try {
                own->rollback(&quiet);
            } catch (const Error&) {
                own->release();
            }
            if (other) {
                try {
                    other->rollback(&quiet);
                } catch (const Error&) {
                    other->release();
                }
            }
            throw;
        }
        ++follower->generation;
    }
    handle = own;
    ++generation;
}

// Starts on first use; a follower goes through its leader.
Firebird::ITransaction* TransactionState::started() {
    if (leader)
        return leader->started();
    if (!handle)
        start();
    return handle;
}

void TransactionState::commit() {
    if (leader) {
        leader->commit();
        return;
    }
    if (!handle)
        return;
    // Cursors on both databases are closed before the commit ends the transaction they read in.
    closeCursors();
    if (follower)
        follower->closeCursors();
    Status status;
    handle->commit(&status); // two phases when it spans two databases; releases on success
    handle = nullptr;
    // Committed work is permanent, so the undo actions registered for a rollback are dropped; if
    // the commit throws, the handle and the undo list are kept.
    undoOnRollback.clear();
}

void TransactionState::commitRetaining() {
    if (leader) {
        leader->commitRetaining();
        return;
    }
    if (!handle)
        return;
    Status status;
    handle->commitRetaining(&status);
    undoOnRollback.clear();
}

void TransactionState::rollback() {
    if (leader) {
        leader->rollback();
        return;
    }
    // Even with no server transaction the undo actions run, so registered changes are still
    // reverted.
    if (!handle) {
        runUndo();
        return;
    }
    closeCursors();
    if (follower)
        follower->closeCursors();
    Status status;
    try {
        handle->rollback(&status);
    } catch (const Error&) {
        // The server may be gone; the transaction is lost either way.
        handle->release();
        handle = nullptr;
        runUndo();
        throw;
    }
    handle = nullptr;
    runUndo();
}

void TransactionState::rollbackRetaining() {
    if (leader) {
        leader->rollbackRetaining();
        return;
    }
    if (!handle)
        return;
    Status status;
    handle->rollbackRetaining(&status);
    runUndo();
}

void TransactionState::rollbackQuietly() noexcept {
    try {
        rollback();
    } catch (const Error&) {
    }
}

void TransactionState::onRollback(std::function<void()> undo) {
    // A unit over two databases commits or rolls back as one, through its leader.
    TransactionState& owner = leader ? *leader : *this;
    owner.undoOnRollback.push_back(std::move(undo));
}

void TransactionState::runUndo() noexcept {
    std::vector<std::function<void()>> undo;
    // Swapped out first, so an action that registers a new one cannot change the list being
    // walked, and the list is empty afterwards; actions run newest first.
    undo.swap(undoOnRollback);
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // An undo that fails leaves that one thing as it was; the others still run.
        }
    }
}

void TransactionState::closeCursors() noexcept {
    // In the order they were opened, each taken off the list first: closing one may close or
    // read others (a data set reads the rest of its cursor before the cursor goes).
    while (!cursors.empty()) {
        CursorOwner* c = cursors.front();
        cursors.erase(cursors.begin());
        c->closeCursor();
    }
}

void TransactionState::addCursor(CursorOwner* owner) {
    cursors.push_back(owner);
}

void TransactionState::removeCursor(CursorOwner* owner) noexcept {
    cursors.erase(std::remove(cursors.begin(), cursors.end(), owner), cursors.end());
}

} // namespace pv::fb::detail
