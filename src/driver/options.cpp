#include "driver/options.hpp"

#include <cstring>

namespace morvad {

namespace {

// How an option word takes the arguments after it.
enum class Takes {
    nothing,
    value,     // the next argument, which is then no path
    rest,      // every argument after it (-layout, -cobol)
    answered,  // --help and --version, answered before the reading
};

// Whether a row's help belongs to the usage text or only to --help.
enum class Part { usage, help };

// One row: an option word (nullptr for a row of help text only), what it
// takes, what it sets, the usage line written when its value is missing,
// and its lines of help text.
struct OptionWord {
    const char* word;
    Takes takes;
    void (*set)(Options&, const char* value);
    const char* missing;
    Part part;
    const char* help;
};

void take_command(Options& o, Command c) {
    if (o.command != Command::none) {
        o.stop = Stop::second_command;
        return;
    }
    o.command = c;
    o.settings.direction = c == Command::ua || c == Command::ub;
}

constexpr Takes NOTHING = Takes::nothing;
constexpr Part USAGE = Part::usage;
constexpr Part HELP = Part::help;

// The option words, in the order of the usage and help texts.
const OptionWord WORDS[] = {
    {nullptr, NOTHING, nullptr, nullptr, USAGE,
     "usage: morvad [ -ab -ba -au -bu -ua -ub -@ -f ] <file in> <file out>\n"},
    {"-au", NOTHING, [](Options& o, const char*) { take_command(o, Command::au); }, nullptr, USAGE,
     "      -au   - compressed level a to uncompressed\n"},
    {"-bu", NOTHING, [](Options& o, const char*) { take_command(o, Command::bu); }, nullptr, USAGE,
     "      -bu   - compressed level b to uncompressed\n"},
    {"-ua", NOTHING, [](Options& o, const char*) { take_command(o, Command::ua); }, nullptr, USAGE,
     "      -ua   - uncompressed level a to compressed\n"},
    {"-ub", NOTHING, [](Options& o, const char*) { take_command(o, Command::ub); }, nullptr, USAGE,
     "      -ub   - uncompressed level b to compressed\n"},
    {"-ab", NOTHING, [](Options& o, const char*) { take_command(o, Command::ab); }, nullptr, USAGE,
     "      -ab   - compressed level a to compressed level b\n"},
    {"-ba", NOTHING, [](Options& o, const char*) { take_command(o, Command::ba); }, nullptr, USAGE,
     "      -ba   - compressed level b to compressed level a\n"},
    {nullptr, NOTHING, nullptr, nullptr, USAGE, "\n  options\n"},
    {"-R", NOTHING, [](Options& o, const char*) { o.settings.remove_comments = true; }, nullptr, USAGE,
     "      -R    - remove Comments (applies to -ab/-ba only)\n"},
    {"-I", NOTHING, [](Options& o, const char*) { o.settings.interactive = true; }, nullptr, USAGE,
     "      -I    - use interactive directory, if segment definition exists\n"
     "             in that directory\n"},
    {"-D", Takes::value, [](Options& o, const char* v) { o.directory.push_back({'D', v}); }, "usage: -D<d>\n", USAGE,
     "      -D <d>- default to directory d\n"},
    {"-f", NOTHING, [](Options& o, const char*) { o.settings.force = true; }, nullptr, USAGE,
     "      -f    - fill empty fields with a small value\n"},
    {"-@", NOTHING, [](Options& o, const char*) { o.settings.at = true; }, nullptr, USAGE,
     "      -@    - add '@' at the end of a segment\n"},
    {"-0", NOTHING, [](Options& o, const char*) { o.settings.zero = '0'; }, nullptr, USAGE,
     "      -0    - use '0' instead of ' ' to fill empty\n"
     "             numeric fields in uncompressed format\n"},
    {"-M", NOTHING, [](Options& o, const char*) { o.settings.cr = true; }, nullptr, USAGE,
     "      -M    - add '^M' at the and of a segment (UNIX to MSDOS)\n"
     "             use this option if you don't use ASCII FTP\n"},
    {"-num", NOTHING, [](Options& o, const char*) { o.settings.totals = true; }, nullptr, USAGE,
     "      -num  - fill the CNT NUM segment of a message with the\n"
     "             count of all numbers in the message (UNH-UNT)\n"},
    // "-" is a path, no option word.
    {nullptr, NOTHING, nullptr, nullptr, USAGE, "      -     - use stdin/stdout for <file in>/<file out>\n\n"},
    {nullptr, NOTHING, nullptr, nullptr, HELP, "  more options\n"},
    // Also read ahead of the others (see later_releases).
    {"-X", NOTHING, [](Options& o, const char*) { o.settings.later_releases = true; }, nullptr, HELP,
     "      -X    - also know the releases after D.99A\n"},
    {"-g", NOTHING, [](Options& o, const char*) { o.settings.group_context = true; }, nullptr, HELP,
     "      -g    - segment-group context: with -au/-bu every line begins\n"
     "              with 98 columns naming its message, segment, group\n"
     "              path and occurrences; -ua/-ub skip them; with\n"
     "              -layout the rows CTX come first\n"},
    {"-check", NOTHING, [](Options& o, const char*) { o.settings.check = true; }, nullptr, HELP,
     "      -check - check the interchange as it is converted: the\n"
     "              envelope's counts and references, the message\n"
     "              structure, numbers and characters; one warning a\n"
     "              finding (-au, -bu, -ua, -ub)\n"},
    {"-T", Takes::value, [](Options& o, const char* v) { o.directory.push_back({'T', v}); }, "usage: -T<file>\n", HELP,
     "      -T <file>\n"
     "            - read segment definitions from file, asked before the\n"
     "              built-in tables; may be given more than once, the\n"
     "              last file given wins\n"},
    {"-utf8", NOTHING, [](Options& o, const char*) { o.settings.utf8 = true; }, nullptr, HELP,
     "      -utf8 - field widths of the uncompressed form count UTF-8\n"
     "              characters, not bytes (-au, -bu, -ua, -ub, -layout)\n"},
    {nullptr, NOTHING, nullptr, nullptr, HELP, "\n  unattended runs\n"},
    {"-q", NOTHING, [](Options& o, const char*) { o.settings.quiet = true; }, nullptr, HELP,
     "      -q        - quiet: no run summary, no \"New ... detected\" lines and\n"
     "                  no unknown-tag message for a UNA; warnings and errors stay\n"},
    {"-strict", NOTHING, [](Options& o, const char*) { o.settings.strict = true; }, nullptr, HELP,
     "      -strict   - exit with status 2 when a warning or an unknown-tag\n"
     "                  message was written about the input (1 still wins)\n"},
    {nullptr, NOTHING, nullptr, nullptr, HELP, "\n  other uses\n"},
    {"-layout", Takes::rest, [](Options& o, const char*) { o.stop = Stop::layout; }, nullptr, HELP,
     "      -layout <d> [<tag> ...]\n"
     "            - write the columns of the uncompressed form of directory d\n"
     "              (or \"default\") as CSV, for every tag of d or the tags\n"
     "              given; reads no input\n"},
    {"-cobol", Takes::rest, [](Options& o, const char*) { o.stop = Stop::cobol; }, nullptr, HELP,
     "      -cobol <d> [<tag> ...]\n"
     "            - the same columns as a COBOL copybook\n"},
    {"-c", Takes::value,
     [](Options& o, const char* v) {
         o.stop = Stop::tag_query;
         o.tag = v;
     },
     "usage: -c <tag>\n", HELP, "      -c <tag>  - print the tag index of tag\n"},
    {"--help", Takes::answered, nullptr, nullptr, HELP, "      --help    - this text\n"},
    {"--version", Takes::answered, nullptr, nullptr, HELP, "      --version - the version and the build stamp\n"},
    {nullptr, NOTHING, nullptr, nullptr, HELP, "\n"},
};

// The row of an option word, or nullptr for an argument that is a path.
const OptionWord* word_of(const char* arg) {
    for (const OptionWord& w : WORDS)
        if (w.word != nullptr && w.takes != Takes::answered && std::strcmp(arg, w.word) == 0) return &w;
    return nullptr;
}

// Whether the arguments after arg are its own (release and tags).
bool takes_rest(const char* arg) {
    const OptionWord* w = word_of(arg);
    return w != nullptr && w->takes == Takes::rest;
}

// -X acts wherever it stands before -layout or -cobol, also where another word takes
// it as its value: the names after -D and in -T sections depend on it.
bool later_releases(int argc, const char* const* argv) {
    for (int i = 1; i < argc && !takes_rest(argv[i]); ++i)
        if (std::strcmp(argv[i], "-X") == 0) return true;
    return false;
}

// The last two paths are the input and the output; the ones before are not used.
void split_paths(Options& o) {
    std::size_t n = o.paths.size();
    if (n >= 1) o.out_path = o.paths[n - 1];
    if (n >= 2) o.in_path = o.paths[n - 2];
    if (n > 2) o.unused.assign(o.paths.begin(), o.paths.end() - 2);
}

std::string text_of(bool whole_help) {
    std::string text = "\n";
    for (const OptionWord& w : WORDS)
        if (w.part == Part::usage || whole_help) text += w.help;
    return text;
}

}  // namespace

Options read_options(int argc, const char* const* argv) {
    Options o;
    o.settings.later_releases = later_releases(argc, argv);
    for (int i = 1; i < argc && o.stop == Stop::none; ++i) {
        const OptionWord* w = word_of(argv[i]);
        if (w == nullptr) {
            o.paths.push_back(argv[i]);
        } else if (w->takes == Takes::value) {
            if (i + 1 >= argc) {
                o.stop = Stop::missing_value;
                o.missing = w->missing;
            } else {
                w->set(o, argv[++i]);
            }
        } else {
            if (w->takes == Takes::rest) {
                o.rest = argv + i + 1;
                o.rest_count = argc - i - 1;
            }
            w->set(o, nullptr);
        }
    }
    split_paths(o);
    return o;
}

Seps command_seps(Command command) {
    return command == Command::bu || command == Command::ub ? LEVEL_B : LEVEL_A;
}

const std::string& usage_text() {
    static const std::string text = text_of(false);
    return text;
}

const std::string& help_text() {
    static const std::string text = text_of(true);
    return text;
}

}  // namespace morvad
