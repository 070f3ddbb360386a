/*
 * Turns TransactionOptions into a Firebird transaction parameter buffer and wraps a shared
 * TransactionState, to which every lifecycle call of Transaction is forwarded. Savepoint works
 * through plain SQL: SAVEPOINT, RELEASE SAVEPOINT … ONLY and ROLLBACK TO SAVEPOINT, each run
 * through the attachment on the transaction's started handle. A savepoint that is left with
 * neither release() nor rollback() is rolled back by its destructor.
 */
#include "platform/fb/transaction.h"

#include "platform/fb/attachment.h"
#include "platform/fb/error.h"
#include "platform/fb/state.h"

#include <atomic>
#include <ibase.h>

namespace pv::fb {

namespace {

// Tags go in the order isolation, then wait mode, then access mode. Read committed also chooses
// between reading committed record versions and refusing rows that have uncommitted versions.
std::vector<unsigned char> buildTpb(const TransactionOptions& o) {
    detail::Xpb tpb(Firebird::IXpbBuilder::TPB);
    switch (o.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(o.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        break;
    case TransactionOptions::Isolation::Snapshot:
        tpb.tag(isc_tpb_concurrency);
        break;
    case TransactionOptions::Isolation::Consistency:
        tpb.tag(isc_tpb_consistency);
        break;
    }
    if (o.wait) {
        tpb.tag(isc_tpb_wait);
        // A time-out is sent only when it is positive, so 0 lets the server wait as long as it
        // takes.
        if (o.lockTimeoutSeconds > 0)
            tpb.integer(isc_tpb_lock_timeout, o.lockTimeoutSeconds);
    } else {
        tpb.tag(isc_tpb_nowait);
    }
    tpb.tag(o.readOnly ? isc_tpb_read : isc_tpb_write);
    const unsigned char* data = tpb.buffer();
    return std::vector<unsigned char>(data, data + tpb.length());
}

} // namespace

TransactionOptions TransactionOptions::readOnlyCommitted() {
    TransactionOptions o;
    o.readOnly = true;
    return o;
}

TransactionOptions TransactionOptions::consistency(int lockTimeoutSeconds) {
    TransactionOptions o;
    o.isolation = Isolation::Consistency;
    o.wait = true;
    o.lockTimeoutSeconds = lockTimeoutSeconds;
    return o;
}

TransactionOptions TransactionOptions::snapshot() {
    TransactionOptions o;
    o.isolation = Isolation::Snapshot;
    return o;
}

Transaction::Transaction(Attachment& attachment, const TransactionOptions& options) {
    if (!attachment.isConnected())
        throw Error(QStringLiteral("The database is not connected."));
    // The state keeps the attachment's state and the encoded buffer; the server transaction itself
    // starts later, on demand or through start().
    state_ = std::make_shared<detail::TransactionState>(attachment.state(), buildTpb(options));
}

Transaction::~Transaction() {
    // Every destruction goes through the state's rollbackQuietly. The wrapper keeps no committed
    // flag of its own.
    state_->rollbackQuietly();
}

void Transaction::start() {
    state_->start();
}
bool Transaction::isActive() const {
    return state_->active();
}
void Transaction::commit() {
    state_->commit();
}
void Transaction::commitRetaining() {
    state_->commitRetaining();
}
void Transaction::rollback() {
    state_->rollback();
}
void Transaction::rollbackRetaining() {
    state_->rollbackRetaining();
}
void Transaction::onRollback(std::function<void()> undo) {
    state_->onRollback(std::move(undo));
}

Savepoint::Savepoint(Transaction& transaction) : transaction_(transaction) {
    // The counter is atomic and shared by every savepoint in the process, so each name is unique.
    // For example, the third savepoint made is PV_SAVEPOINT_3, and nested savepoints never
    // collide.
    static std::atomic<unsigned> counter{0};
    name_ = QStringLiteral("PV_SAVEPOINT_%1").arg(++counter);
    run(QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint() {
    if (done_)
        return;
    try {
        rollback();
    } catch (const Error&) {
        // The transaction itself failed; whoever owns it rolls it back.
    }
}

void Savepoint::release() {
    // With ONLY, this savepoint alone is released and those made after it stay. done_ is set only
    // after the release succeeds, so a failed release is still rolled back by the destructor.
    run(QStringLiteral("RELEASE SAVEPOINT ") + name_ + QStringLiteral(" ONLY"));
    done_ = true;
}

void Savepoint::rollback() {
    // done_ is set before the rollback runs, so a rollback that throws is not attempted again by
    // the destructor.
    done_ = true;
    run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
}

void Savepoint::run(const QString& sql) {
    auto state = transaction_.state();
    Firebird::ITransaction* tra = state->started();
    detail::Status status;
    const QByteArray text = state->attachment->encode(sql);
    state->attachment->get()->execute(&status, tra, 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr,
                                      nullptr, nullptr);
}

} // namespace pv::fb
