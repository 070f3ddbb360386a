#pragma once

#include <QString>
#include <exception>

namespace pv {

// Tells the user why a write did not happen: another workstation's change or deletion (its
// message and "No se ha hecho nada."), the database's own explanation, or the error's text.
void reportWriteProblem(const std::exception& e);

// The same, then the question whether to let go of what was typed (No by default), so that a
// change that cannot be written never holds the user on it; true when they let it go.
bool letGoAfterWriteProblem(const std::exception& e, const QString& question);

} // namespace pv
