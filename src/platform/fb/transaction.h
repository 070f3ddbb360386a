#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace pv::fb {

class Attachment;
namespace detail {
struct TransactionState;
}

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot, Consistency };
    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;
    bool wait = false;
    int lockTimeoutSeconds = 0; // with wait only; 0 waits as long as it takes
    bool readOnly = false;

    // The program's default: read committed, record versions, no wait, read-write. A statement
    // that meets a row another workstation changed and has not committed fails at once.
    static TransactionOptions readCommitted() { return {}; }
    static TransactionOptions readOnlyCommitted();
    // "write, consistency": the tables read are locked against other writers. It waits for the
    // locks other workstations hold, up to the timeout, then fails with the lock time-out.
    static TransactionOptions consistency(int lockTimeoutSeconds = kLockTimeoutSeconds);
    static constexpr int kLockTimeoutSeconds = 60;
    static TransactionOptions snapshot();
};

// A transaction on one attachment. It is started on demand (by the first statement that runs in
// it) or with start(), and can be committed and started again any number of times. Destroying an
// active transaction rolls it back, so an exception never leaves half a write committed.
class Transaction {
public:
    explicit Transaction(Attachment& attachment, const TransactionOptions& options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    bool isActive() const;
    void commit();
    // Commits and keeps the transaction's context and open cursors.
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Registers what must be undone outside the database if the transaction ends without
    // committing: rolled back, or destroyed after a failed commit.
    void onRollback(std::function<void()> undo);

    std::shared_ptr<detail::TransactionState> state() const { return state_; }

private:
    std::shared_ptr<detail::TransactionState> state_;
};

// A savepoint inside an active transaction: release() keeps its work, rollback() undoes it;
// leaving the scope without either undoes it too.
class Savepoint {
public:
    explicit Savepoint(Transaction& transaction);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    void run(const QString& sql);
    Transaction& transaction_;
    QString name_;
    bool done_ = false;
};

} // namespace pv::fb
