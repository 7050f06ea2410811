// The command line read into one value: the command, the run's settings, the
// -D releases and -T files, the paths. One table of option words does the
// reading and gives the usage and help texts, in its own order.
#pragma once

#include <string>
#include <vector>

#include "io/settings.hpp"

namespace morvad {

enum class Command { none, au, bu, ua, ub, ab, ba };

// What ends the reading before the last argument: the run then does that
// (after the -D and -T arguments read before it) and nothing else.
enum class Stop {
    none,
    second_command,  // a command word after another one
    missing_value,   // -D, -T or -c as the last argument
    tag_query,       // -c and its tag
    layout,          // -layout and the arguments after it
    cobol,           // -cobol and the arguments after it
};

// A -D release ('D') or a -T file ('T'): checked, and read, in the order given.
struct DirectoryArgument {
    char option;
    const char* value;
};

struct Options {
    Command command = Command::none;
    Settings settings;
    std::vector<DirectoryArgument> directory;
    // The arguments no option word took, in order: the last two are the input
    // and the output, the ones before them are not used.
    std::vector<const char*> paths;
    const char* in_path = nullptr;
    const char* out_path = nullptr;
    std::vector<const char*> unused;

    Stop stop = Stop::none;
    const char* missing = nullptr;     // missing_value: the usage line to write
    const char* tag = nullptr;         // tag_query: the tag
    const char* const* rest = nullptr; // layout, cobol: the arguments after the word
    int rest_count = 0;
};

// Read argv[1..argc) by the table of option words. Reads nothing else: no
// file is opened and no release looked up.
Options read_options(int argc, const char* const* argv);

// The separator set of the command (level B for -bu and -ub).
Seps command_seps(Command command);

// The usage text: a newline, the commands and the options of a conversion,
// an empty line.
const std::string& usage_text();

// The --help text before the list of releases: the usage text, then the
// further options and the other uses.
const std::string& help_text();

}  // namespace morvad
