/*
 * Builds each answer as one complete string and sends it through a single writer, which targets
 * either the memory string or the output stream of the environment and turns the outcome into an
 * exit status. The layout and COBOL commands share one path: check the arguments, choose the
 * release and tags, format, write, then report unknown tags. They differ only in the usage line
 * and the formatting function they pass in.
 */
#include "driver/answers.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/layout_cobol.hpp"
#include "convert/layout_csv.hpp"
#include "convert/layout_select.hpp"
#include "directory/registry.hpp"
#include "directory/tag_index.hpp"
#include "io/messages.hpp"

#ifndef MORVAD_BUILD_STAMP
// This and the version are pasted between string literals, so a value the build defines must
// itself be a quoted string.
#define MORVAD_BUILD_STAMP __DATE__ " " __TIME__
#endif
#ifndef MORVAD_VERSION
#define MORVAD_VERSION "11.1"
#endif

namespace morvad {

namespace {

// The answer on standard output: 0, or 1 with a message when it cannot be
// written.
int answer(const Environment& env, const std::string& text) {
    if (env.stdout_mem != nullptr) {
        env.stdout_mem->append(text);
        return 0;
    }
    // The flush is part of the test because buffered bytes may fail only when they reach the
    // device.
    if (std::fwrite(text.data(), 1, text.size(), env.stdout_file) != text.size() ||
        std::fflush(env.stdout_file) != 0) {
        say("Couldn't write output file '-'\n");
        return 1;
    }
    return 0;
}

}  // namespace

bool help_or_version(int argc, const char* const* argv, const Environment& env, const std::string& help,
                     int& status) {
    // Every argument is compared, even one standing as another option's value, so "-D --help"
    // gives the help.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            status = answer(env, help + directory::supported_directories());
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
    // Bytes above 127 count as negative whatever the platform's plain char is. For "UNH": 20 + 32
    // * 13 + 1024 * 7 = 7604.
    int index = directory::tag_index(static_cast<signed char>(tag[0]), static_cast<signed char>(tag[1]),
                                     static_cast<signed char>(tag[2]));
    char line[32];
    std::snprintf(line, sizeof line, "=%d\n", index);
    return answer(env, std::string(tag) + line);
}

namespace {

// -layout and -cobol: the release and the tags chosen as the lookup chooses
// them, the answer written by `write` (with the -g context where `context`),
// then the unknown-tag messages.
int layout_answer(int n, const char* const* args, const Settings& settings, const Environment& env,
                  const char* usage, void (*write)(const convert::LayoutChoice&, bool context, std::string&)) {
    if (n < 1) {
        say("%s", usage);
        return 1;
    }
    convert::LayoutChoice choice;
    if (!convert::choose_layout(args[0], n - 1, args + 1, settings.later_releases, choice)) return 1;
    std::string text;
    write(choice, settings.group_context, text);
    // Known tags are still written when others are unknown; the status is then 1 even if the write
    // succeeded.
    int status = answer(env, text);
    convert::report_unknown_tags(choice.unknown);
    return choice.unknown.empty() ? status : 1;
}

}  // namespace

int layout_command(int n, const char* const* args, const Settings& settings, const Environment& env) {
    return layout_answer(n, args, settings, env, "usage: -layout <d> [<tag> ...]\n", convert::layout_csv);
}

int cobol_command(int n, const char* const* args, const Settings& settings, const Environment& env) {
    return layout_answer(n, args, settings, env, "usage: -cobol <d> [<tag> ...]\n",
                         [](const convert::LayoutChoice& choice, bool context, std::string& out) {
                             // The lambda must capture nothing, or it could not become the plain
                             // function pointer layout_answer takes.
                             convert::layout_cobol(choice, "morvad " MORVAD_VERSION, out,
                                                   context ? convert::cobol_context : nullptr);
                         });
}

}  // namespace morvad
