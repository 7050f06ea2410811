// One whole invocation of the program: arguments in, status out.
#pragma once

#include "driver/environment.hpp"

namespace morvad {

// Run one invocation: every piece of global state is reset first, so any
// number of invocations can run in one process. Returns the exit status.
int run(int argc, const char* const* argv, const Environment& env);

}  // namespace morvad
