#pragma once

namespace pv {

// Thrown by endProgram: the one way the program ends on purpose. main() and the application's
// event handler catch it and leave with its code, so destructors run and open transactions are
// dealt with; tests catch it to check that a step ends the run.
struct ProgramEnd {
    int exitCode = 0;
};

[[noreturn]] void endProgram(int exitCode);

} // namespace pv
