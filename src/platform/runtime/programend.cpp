/*
 * Ends the program by throwing ProgramEnd carrying the exit code.
 */
#include "platform/runtime/programend.h"

namespace pv {

void endProgram(int exitCode) {
    throw ProgramEnd{exitCode};
}

} // namespace pv
