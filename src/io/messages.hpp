// Messages on standard error, and the one way a run ends early.
#pragma once

#include <cstdio>

namespace morvad {

// Where messages go: standard error, or a capture stream in tests.
extern std::FILE* ERR;

// printf-style message on ERR.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void say(const char* fmt, ...);

// Thrown by end_run and caught only by run(): unwinds one invocation.
struct RunEnd {
    int status;
};

// End the run with the given status: pending output is written first, then
// the invocation returns that status.
[[noreturn]] void end_run(int status);

// A fatal condition: the message (printf-style), then status 1.
[[noreturn]]
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void fatal(const char* fmt, ...);

}  // namespace morvad
