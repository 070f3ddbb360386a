/*
 * Pairs the main transaction with an optional documents transaction that joins the main one's
 * state, so committing or rolling back main covers both. The destructor rolls everything back
 * unless commit() returned.
 */
#include "platform/fb/unitofwork.h"

#include "platform/fb/attachment.h"
#include "platform/fb/error.h"
#include "platform/fb/state.h"

namespace pv::fb {

UnitOfWork::UnitOfWork(Attachment& database) : main_(database) {}

UnitOfWork::UnitOfWork(Attachment& main, Attachment& documents)
    : main_(main), documents_(std::make_unique<Transaction>(documents)) {
    // After the join, main's commit and rollback include the documents transaction.
    main_.state()->join(*documents_->state());
}

UnitOfWork::~UnitOfWork() {
    try {
        if (!committed_)
            main_.rollback(); // both databases' parts
    } catch (const Error&) {
        // A lost connection took the transaction with it.
    }
}

Transaction& UnitOfWork::documents() {
    if (!documents_)
        throw Error(QStringLiteral("This unit of work does not write to the documents database."));
    return *documents_;
}

void UnitOfWork::commit() {
    main_.commit();
    // committed_ is set only after the commit returns, so a commit that fails is still rolled back
    // on destruction.
    committed_ = true;
}

} // namespace pv::fb
