// The standard streams of one invocation.
#pragma once

#include <cstdio>
#include <string>

namespace morvad {

// Where an invocation's standard streams are. The program uses the process's
// own; tests and fuzzers hand in memory instead.
struct Environment {
    // Standard input: a file descriptor, or bytes in memory when mem is set.
    int stdin_fd = 0;
    const std::string* stdin_mem = nullptr;
    // Standard output: a stream, or a string when mem is set.
    std::FILE* stdout_file = stdout;
    std::string* stdout_mem = nullptr;
    // Standard error, and the stream the Enter prompts read from.
    std::FILE* err = stderr;
    std::FILE* prompt = stdin;
};

}  // namespace morvad
