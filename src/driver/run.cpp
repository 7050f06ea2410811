#include "driver/run.hpp"

#include <cstring>
#include <string>

#include "convert/group_walk.hpp"
#include "convert/total.hpp"
#include "convert/writer.hpp"
#include "directory/header.hpp"
#include "directory/registry.hpp"
#include "directory/user_definitions.hpp"
#include "driver/answers.hpp"
#include "driver/scan.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"
#include "io/output_file.hpp"
#include "io/platform.hpp"
#include "io/settings.hpp"
#include "levels/transliterate.hpp"

#ifndef MORVAD_BUILD_STAMP
#define MORVAD_BUILD_STAMP __DATE__ " " __TIME__
#endif

namespace morvad {

namespace {

constexpr const char USAGE[] =
    "\n"
    "usage: morvad [ -ab -ba -au -bu -ua -ub -@ -f ] <file in> <file out>\n"
    "      -au   - compressed level a to uncompressed\n"
    "      -bu   - compressed level b to uncompressed\n"
    "      -ua   - uncompressed level a to compressed\n"
    "      -ub   - uncompressed level b to compressed\n"
    "      -ab   - compressed level a to compressed level b\n"
    "      -ba   - compressed level b to compressed level a\n"
    "\n"
    "  options\n"
    "      -R    - remove Comments (applies to -ab/-ba only)\n"
    "      -I    - use interactive directory, if segment definition exists\n"
    "             in that directory\n"
    "      -D <d>- default to directory d\n"
    "      -f    - fill empty fields with a small value\n"
    "      -@    - add '@' at the end of a segment\n"
    "      -0    - use '0' instead of ' ' to fill empty\n"
    "             numeric fields in uncompressed format\n"
    "      -M    - add '^M' at the and of a segment (UNIX to MSDOS)\n"
    "             use this option if you don't use ASCII FTP\n"
    "      -num  - fill the CNT NUM segment of a message with the\n"
    "             count of all numbers in the message (UNH-UNT)\n"
    "      -     - use stdin/stdout for <file in>/<file out>\n"
    "\n";

// The stream buffer of standard output, installed once per process.
char stdout_buffer[io::BUFSIZE];
bool stdout_buffered = false;
// The stream buffer of a named output file, for the one invocation that has
// the file open. (Without a buffer of its own, setvbuf may keep the size the
// C library picks: glibc uses the file's block size, 4096 on most file
// systems, and then writes every chunk in two system calls.)
char file_buffer[io::BUFSIZE];

void reset_all(const Environment& env) {
    reset_messages(env.err);
    reset_settings();
    directory::reset_user_definitions();
    directory::reset();
    directory::reset_header();
    convert::reset_total();
    convert::reset_writer();
    convert::reset_group_walk();
    io::reset(io::Source{}, io::Sink{});
}

// The files one invocation opened; closed when it ends, whatever the status.
// The output is only checked (out_check) until every check has passed.
struct OpenFiles {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    io::OutputFile out_check;
    ~OpenFiles() {
        if (in != nullptr) std::fclose(in);
        if (out != nullptr) std::fclose(out);
        io::close_output(out_check);
    }
};

int invoke(int argc, const char* const* argv, const Environment& env, OpenFiles& files) {
    if (int status = 0; help_or_version(argc, argv, env, USAGE, status)) return status;
    if (argc <= 1) {
        say("\nmorvad version 11.1\ncompiled version: %s\n\nConverts EDIfact levelA/B to uncompressed and "
            "vise-versa\n\n\n<enter> to continue...",
            MORVAD_BUILD_STAMP);
        std::fflush(ERR);
        std::getc(env.prompt);
        say("%s", USAGE);
        directory::dirinfo(env.prompt);
        return 0;
    }

    Seps seps = LEVEL_A;
    LineFlags flags;
    bool command = false, a_to_b = false, b_to_a = false, error = false;
    const char* in_path = nullptr;
    const char* out_path = nullptr;

    // -X acts wherever it stands: the names after -D depend on it. The
    // arguments after -layout are its own (release and tags).
    for (int i = 1; i < argc && std::strcmp(argv[i], "-layout") != 0; ++i)
        if (std::strcmp(argv[i], "-X") == 0) LATER_RELEASES = 1;
    // -g, read the same way: -layout writes the context's columns too.
    for (int i = 1; i < argc && std::strcmp(argv[i], "-layout") != 0; ++i)
        if (std::strcmp(argv[i], "-g") == 0) GROUP_CONTEXT = 1;

    auto one_command = [&] {
        if (command) fatal("You can only specify 1 command at a time\n");
        command = true;
    };
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-c") == 0) {
            const char* tag = i + 1 < argc ? argv[i + 1] : nullptr;
            if (tag == nullptr || std::strlen(tag) < 3) fatal("usage: -c <tag>\n");
            return tag_index_command(tag, env);
        } else if (std::strcmp(a, "-layout") == 0) {
            return layout_command(argc - i - 1, argv + i + 1, LATER_RELEASES != 0, env);
        } else if (std::strcmp(a, "-au") == 0) {
            one_command();
        } else if (std::strcmp(a, "-bu") == 0) {
            one_command();
            seps = LEVEL_B;
        } else if (std::strcmp(a, "-ua") == 0) {
            one_command();
            flags.direction = true;
        } else if (std::strcmp(a, "-ub") == 0) {
            one_command();
            flags.direction = true;
            seps = LEVEL_B;
        } else if (std::strcmp(a, "-ab") == 0) {
            one_command();
            a_to_b = true;
        } else if (std::strcmp(a, "-ba") == 0) {
            one_command();
            b_to_a = true;
        } else if (std::strcmp(a, "-R") == 0) {
            REMOVE_COMMENTS = 1;
        } else if (std::strcmp(a, "-I") == 0) {
            INTERACTIVE = 1;
        } else if (std::strcmp(a, "-X") == 0) {
            // read before the loop
        } else if (std::strcmp(a, "-g") == 0) {
            // read before the loop
        } else if (std::strcmp(a, "-D") == 0) {
            if (i + 1 >= argc) fatal("usage: -D<d>\n");
            if (!directory::findTheDIREC(argv[i + 1])) fatal("directory %s not supported\n", argv[i + 1]);
            ++i;
        } else if (std::strcmp(a, "-T") == 0) {
            // Read and checked here: a fault ends the run before any file is opened.
            if (i + 1 >= argc) fatal("usage: -T<file>\n");
            if (std::string fault = directory::add_definition_file(argv[++i]); !fault.empty())
                fatal("%s", fault.c_str());
        } else if (std::strcmp(a, "-@") == 0) {
            flags.at = true;
        } else if (std::strcmp(a, "-M") == 0) {
            flags.cr = true;
        } else if (std::strcmp(a, "-f") == 0) {
            force = 1;
        } else if (std::strcmp(a, "-0") == 0) {
            UNCOMPRESSED_ZERO = '0';
        } else if (std::strcmp(a, "-num") == 0) {
            DOCNTNUM = 1;
        } else if (std::strcmp(a, "-q") == 0) {
            QUIET = 1;
        } else if (std::strcmp(a, "-strict") == 0) {
            STRICT = 1;
        } else {
            in_path = out_path;
            out_path = a;
        }
    }

    if ((a_to_b || b_to_a) && (flags.at || flags.cr || DOCNTNUM || force))
        fatal("You cannot use options -@, -M, -num and -f with -ab and -ba\n");

    io::Source src;
    io::Sink sink;
    if (in_path == nullptr || out_path == nullptr) {
        say("please give an input and an output file\n");
        error = true;
    } else {
        bool out_ok = true, in_ok = true;
        sink.name = out_path;
        if (std::strcmp(out_path, "-") == 0) {
            sink.file = env.stdout_file;
            sink.mem = env.stdout_mem;
        } else {
            // Not created or emptied before every check has passed.
            out_ok = io::check_output(out_path, files.out_check);
        }
        src.name = in_path;
        if (std::strcmp(in_path, "-") == 0) {
            src.fd = env.stdin_fd;
            if (env.stdin_mem != nullptr) {
                src.mem = reinterpret_cast<const unsigned char*>(env.stdin_mem->data());
                src.mem_len = env.stdin_mem->size();
            }
        } else {
            files.in = std::fopen(in_path, platform::input_mode);
            if (files.in != nullptr && !platform::readable_as_input(platform::file_no(files.in))) {
                std::fclose(files.in);
                files.in = nullptr;
            }
            in_ok = files.in != nullptr;
            if (in_ok) src.fd = platform::file_no(files.in);
        }
        if (!in_ok) {
            say("Couldn't open input file '%s'\n", in_path);
            error = true;
        }
        if (!out_ok) {
            say("Couldn't open output file '%s'\n", out_path);
            error = true;
        } else if (files.in != nullptr && io::same_regular_file(src.fd, files.out_check)) {
            say("Input file '%s' is also the output file\n", in_path);
            error = true;
        }
    }
    if (!command) {
        say("please issue a command (-ab, -ba, -au, -bu, -ua or -ub)\n");
        error = true;
    }
    if (error) return 1;
    if (std::strcmp(out_path, "-") != 0) {
        files.out = io::open_output(out_path, files.out_check);
        if (files.out == nullptr) {
            say("Couldn't open output file '%s'\n", out_path);
            return 1;
        }
        sink.file = files.out;
    }

    // The run summary (an information line).
    if (a_to_b)
        inform("level A to level B, ");
    else if (b_to_a)
        inform("level B to level A, ");
    else
        inform(seps.es == '+' ? "level A - " : "level B - ");
    inform("%s to %s ", in_path, out_path);
    if (!a_to_b && !b_to_a) inform(flags.direction ? " - uncompressed to compressed" : " - compressed to uncompressed");
    if (flags.at) inform(" -@");
    if (flags.cr) inform(" -M");
    if (GROUP_CONTEXT) inform(" -g");
    if (DOCNTNUM) inform(" -num");
    if (UNCOMPRESSED_ZERO == '0') inform(" -0");
    if (REMOVE_COMMENTS) inform(" -R");
    inform("\n\n");

    if (sink.file == stdout && !stdout_buffered) {
        stdout_buffered = std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer) == 0;
    } else if (sink.file != nullptr && sink.file == files.out) {
        std::setvbuf(files.out, file_buffer, _IOFBF, sizeof file_buffer);
    }
    io::reset(src, sink);

    if (a_to_b)
        levels::AB(LEVEL_A, LEVEL_B);
    else if (b_to_a)
        levels::BA(LEVEL_A, LEVEL_B);
    else
        scan(seps, flags);

    io::finish_output();
    return 0;
}

}  // namespace

int run(int argc, const char* const* argv, const Environment& env) {
    reset_all(env);
    OpenFiles files;
    int status;
    try {
        status = invoke(argc, argv, env, files);
    } catch (const RunEnd& end) {
        status = end.status;
    }
    // Whichever way the run ended, no writer thread touches the stream now.
    io::stop_output();
    std::fflush(ERR);
    if (files.out != nullptr) {
        bool failed = std::fclose(files.out) != 0;
        files.out = nullptr;
        if (failed && status == 0) {
            say("Couldn't write output file '%s'\n", io::SINK.name);
            status = 1;
        }
    }
    // -strict: a run that said anything about its input ends with status 2
    // once its whole output is written.
    if (status == 0 && STRICT && findings() > 0) status = 2;
    // Nothing keeps pointing at this invocation's streams.
    io::reset(io::Source{}, io::Sink{});
    ERR = stderr;
    return status;
}

}  // namespace morvad
