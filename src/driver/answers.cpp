#include "driver/answers.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/layout_csv.hpp"
#include "directory/registry.hpp"
#include "io/messages.hpp"

#ifndef MORVAD_BUILD_STAMP
#define MORVAD_BUILD_STAMP __DATE__ " " __TIME__
#endif
#ifndef MORVAD_VERSION
#define MORVAD_VERSION "11.1"
#endif

namespace morvad {

namespace {

constexpr const char OTHER_USES[] =
    "  more options\n"
    "      -X    - also know the releases after D.99A\n"
    "      -g    - segment-group context: with -au/-bu every line begins\n"
    "              with 98 columns naming its message, segment, group\n"
    "              path and occurrences; -ua/-ub skip them; with\n"
    "              -layout the rows CTX come first\n"
    "      -T <file>\n"
    "            - read segment definitions from file, asked before the\n"
    "              built-in tables; may be given more than once, the\n"
    "              last file given wins\n"
    "\n"
    "  unattended runs\n"
    "      -q        - quiet: no run summary, no \"New ... detected\" lines and\n"
    "                  no unknown-tag message for a UNA; warnings and errors stay\n"
    "      -strict   - exit with status 2 when a warning or an unknown-tag\n"
    "                  message was written about the input (1 still wins)\n"
    "\n"
    "  other uses\n"
    "      -layout <d> [<tag> ...]\n"
    "            - write the columns of the uncompressed form of directory d\n"
    "              (or \"default\") as CSV, for every tag of d or the tags\n"
    "              given; reads no input\n"
    "      -c <tag>  - print the tag index of tag\n"
    "      --help    - this text\n"
    "      --version - the version and the build stamp\n"
    "\n";

// The answer on standard output: 0, or 1 with a message when it cannot be
// written.
int answer(const Environment& env, const std::string& text) {
    if (env.stdout_mem != nullptr) {
        env.stdout_mem->append(text);
        return 0;
    }
    if (std::fwrite(text.data(), 1, text.size(), env.stdout_file) != text.size() ||
        std::fflush(env.stdout_file) != 0) {
        say("Couldn't write output file '-'\n");
        return 1;
    }
    return 0;
}

}  // namespace

bool help_or_version(int argc, const char* const* argv, const Environment& env, const char* usage, int& status) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            status = answer(env, std::string(usage) + OTHER_USES + directory::supported_directories());
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            status = answer(env, "morvad " MORVAD_VERSION " (compiled " MORVAD_BUILD_STAMP ")\n");
            return true;
        }
    }
    return false;
}

int tag_index_command(const char* tag, const Environment& env) {
    int index = (static_cast<signed char>(tag[2]) - 65) * 1024 + (static_cast<signed char>(tag[1]) - 65) * 32 +
                (static_cast<signed char>(tag[0]) - 65);
    char line[32];
    std::snprintf(line, sizeof line, "=%d\n", index);
    return answer(env, std::string(tag) + line);
}

int layout_command(int n, const char* const* args, bool later, const Environment& env) {
    if (n < 1) {
        say("usage: -layout <d> [<tag> ...]\n");
        return 1;
    }
    std::string csv;
    std::vector<const char*> unknown;
    if (!convert::layout_csv(args[0], n - 1, args + 1, later, csv, unknown)) return 1;
    int status = answer(env, csv);
    convert::report_unknown_tags(unknown);
    return unknown.empty() ? status : 1;
}

}  // namespace morvad
