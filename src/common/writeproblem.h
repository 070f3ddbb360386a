#pragma once

#include <QString>
#include <stdexcept>

namespace pv {

// A write the practice's rules do not allow (a security period that is over, a right the user
// lacks): the store refused it before writing anything, and the message says why.
class WriteRefused : public std::runtime_error {
public:
    explicit WriteRefused(QString message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Tells the user why a write did not happen: a refusal of the practice's rules or another
// workstation's change or deletion (its message and "No se ha hecho nada."), the database's own
// explanation, or the error's text.
void reportWriteProblem(const std::exception& e);

// The same, then the question whether to let go of what was typed (No by default), so that a
// change that cannot be written never holds the user on it; true when they let it go. A change
// the rules refuse can never be written: it is let go without the question.
bool letGoAfterWriteProblem(const std::exception& e, const QString& question);

} // namespace pv
