// Messages on standard error, and the one way a run ends early.
#pragma once

#include <cstdio>

namespace morvad {

// Where messages go: standard error, or a capture stream in tests.
extern std::FILE* ERR;

// printf-style message on ERR. A message whose format begins with
// "Warning:" is a finding about the input.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void say(const char* fmt, ...);

// An information line: as say(), but not written under -q (QUIET).
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void inform(const char* fmt, ...);

// Counts a finding about the input that is said without "Warning:".
void note_finding();

// The findings of this invocation so far (under -strict they make status 2).
int findings();

// A new invocation: messages go to `err`, no findings yet.
void reset_messages(std::FILE* err);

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
