#pragma once

#include <exception>

namespace pv {

// Tells the user why a write did not happen: another workstation's change or deletion (its
// message and "No se ha hecho nada."), the database's own explanation, or the error's text.
void reportWriteProblem(const std::exception& e);

} // namespace pv
