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
    if (charset == ConnectionCharset::Utf8 || cp1252::canEncode(text))
        return refused;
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
