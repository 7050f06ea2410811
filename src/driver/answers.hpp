// The invocations that read no input and answer on standard output:
// --help, --version, -c, -layout and -cobol.
#pragma once

#include <string>

#include "driver/environment.hpp"
#include "io/settings.hpp"

namespace morvad {

// When --help or --version is among the arguments (the first of them wins),
// writes the help text (`help`, then the supported directories) or the
// version line to standard output, sets `status` and returns true.
bool help_or_version(int argc, const char* const* argv, const Environment& env, const std::string& help,
                     int& status);

// -c: the tag (at least three bytes) and its tag index, "TAG=index".
int tag_index_command(const char* tag, const Environment& env);

// -layout with the arguments after it: the release name and any tags.
// The settings read before it count: -X admits the later releases, -g puts
// the context's columns first. Returns the exit status.
int layout_command(int n, const char* const* args, const Settings& settings, const Environment& env);

// -cobol with the arguments after it, as -layout takes them: the same
// columns as a COBOL copybook.
int cobol_command(int n, const char* const* args, const Settings& settings, const Environment& env);

}  // namespace morvad
