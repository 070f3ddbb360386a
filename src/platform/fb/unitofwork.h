#pragma once

#include "platform/fb/transaction.h"

#include <memory>

namespace pv::fb {

class Attachment;

// One user action that writes (save, delete, issue, book): a write transaction (read committed,
// record versions, no wait) on the main database, and on the documents database as well when the
// action touches both; the two then run as one transaction and commit together in two phases.
// commit() makes the whole action durable; leaving the scope without it (an error, an early
// return) rolls all of it back, so nothing is ever half written.
class UnitOfWork {
public:
    explicit UnitOfWork(Attachment& database);
    UnitOfWork(Attachment& main, Attachment& documents);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    Transaction& main() { return main_; }
    // The documents database's part; an Error when the unit was made for one database.
    Transaction& documents();
    void commit();
    bool committed() const { return committed_; }

private:
    Transaction main_;
    std::unique_ptr<Transaction> documents_;
    bool committed_ = false;
};

} // namespace pv::fb
