#include "driver/run.hpp"

#include <cstring>
#include <string>

#include "convert/check.hpp"
#include "convert/check_fields.hpp"
#include "convert/context_writer.hpp"
#include "convert/message_walk.hpp"
#include "convert/to_uncompressed.hpp"
#include "convert/total.hpp"
#include "convert/una.hpp"
#include "convert/writer.hpp"
#include "directory/header.hpp"
#include "directory/in_force.hpp"
#include "directory/registry.hpp"
#include "directory/user_definitions.hpp"
#include "driver/answers.hpp"
#include "driver/options.hpp"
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

// The output stream's buffer. Every write the program makes to the output is
// a whole buffer of its own (io/byteio.cpp, CFLUSH), so the stream needs
// none: each buffer goes to the system in one write, without another copy.
// The Windows C library writes what an unbuffered stream is given beyond its
// last whole 4 KB a byte per call, so there the stream keeps a buffer of
// 16 KB, the size of the program's. Standard output is set once per process.
#ifdef _WIN32
char stdout_buffer[io::BUFSIZE];
char file_buffer[io::BUFSIZE];
#else
char* const stdout_buffer = nullptr;
char* const file_buffer = nullptr;
#endif
bool stdout_mode_set = false;

void set_output_buffer(std::FILE* f, char* buffer) {
    if (buffer != nullptr)
        std::setvbuf(f, buffer, _IOFBF, io::BUFSIZE);
    else
        std::setvbuf(f, nullptr, _IONBF, 0);
}

// The state of every module as before a run; the settings come from the
// command line and are handed down, not reset here.
void reset_all(const Environment& env, const Settings& settings) {
    reset_messages(env.err, settings.quiet);
    directory::reset_user_definitions(settings.later_releases);
    directory::reset(settings.later_releases, settings.check);
    directory::reset_header();
    convert::reset_total();
    convert::reset_writer();
    convert::reset_message_walk(settings.check);
    convert::reset_context();
    convert::reset_check(settings.check && !settings.direction);
    convert::reset_uncompressed();
    if (settings.check) convert::reset_field_checks(settings.interactive, settings.utf8);
    convert::reset_advice();
    io::reset(io::Source{}, io::Sink{});
}

// The files one invocation opened; closed when it ends, whatever the status.
// The output is only checked (out_check) until every check has passed.
struct OpenFiles {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    io::OutputFile out_check;
    io::Source src;
    io::Sink sink;
    ~OpenFiles() {
        if (in != nullptr) std::fclose(in);
        if (out != nullptr) std::fclose(out);
        io::close_output(out_check);
    }
};

// No arguments: the banner, a wait for Enter, the usage text, the releases.
int banner(const Environment& env) {
    say("\nmorvad version 11.1\ncompiled version: %s\n\nConverts EDIfact levelA/B to uncompressed and "
        "vise-versa\n\n\n<enter> to continue...",
        MORVAD_BUILD_STAMP);
    std::fflush(ERR);
    std::getc(env.prompt);
    say("%s", usage_text().c_str());
    directory::dirinfo(env.prompt);
    return 0;
}

// The -D releases and -T files, in the order given; the first fault ends the
// run before any file is opened.
void take_directory_arguments(const Options& o) {
    for (const DirectoryArgument& d : o.directory) {
        if (d.option == 'D') {
            if (!directory::findTheDIREC(d.value)) fatal("directory %s not supported\n", d.value);
        } else if (std::string fault = directory::add_definition_file(d.value); !fault.empty()) {
            fatal("%s", fault.c_str());
        }
    }
}

// What ended the reading early, done; false when it read every argument.
bool stopped(const Options& o, const Environment& env, int& status) {
    switch (o.stop) {
        case Stop::none:
            return false;
        case Stop::second_command:
            fatal("You can only specify 1 command at a time\n");
        case Stop::missing_value:
            fatal("%s", o.missing);
        case Stop::tag_query:
            if (std::strlen(o.tag) < 3) fatal("usage: -c <tag>\n");
            status = tag_index_command(o.tag, env);
            return true;
        case Stop::layout:
            status = layout_command(o.rest_count, o.rest, o.settings, env);
            return true;
        case Stop::cobol:
            status = cobol_command(o.rest_count, o.rest, o.settings, env);
            return true;
    }
    return false;
}

// The input: standard input for "-", else the file, which must be readable
// as input. False when it cannot be opened.
bool open_input(const char* path, const Environment& env, OpenFiles& files) {
    files.src.name = path;
    if (std::strcmp(path, "-") == 0) {
        files.src.fd = env.stdin_fd;
        if (env.stdin_mem != nullptr) {
            files.src.mem = reinterpret_cast<const unsigned char*>(env.stdin_mem->data());
            files.src.mem_len = env.stdin_mem->size();
        }
        return true;
    }
    files.in = std::fopen(path, platform::input_mode);
    if (files.in != nullptr && !platform::readable_as_input(platform::file_no(files.in))) {
        std::fclose(files.in);
        files.in = nullptr;
    }
    if (files.in == nullptr) return false;
    files.src.fd = platform::file_no(files.in);
    return true;
}

// The checks after the reading, in their order; the ones that do not end the
// run at once are all said before it ends. False when the run ends.
bool checks_pass(const Options& o, const Environment& env, OpenFiles& files) {
    const Settings& s = o.settings;
    bool transliteration = o.command == Command::ab || o.command == Command::ba;
    if (transliteration && (s.at || s.cr || s.totals || s.force))
        fatal("You cannot use options -@, -M, -num and -f with -ab and -ba\n");
    if (transliteration && s.check) fatal("You cannot use option -check with -ab and -ba\n");
    bool error = false;
    if (o.in_path == nullptr || o.out_path == nullptr) {
        say("please give an input and an output file\n");
        error = true;
    } else {
        bool out_ok = true;
        files.sink.name = o.out_path;
        if (std::strcmp(o.out_path, "-") == 0) {
            files.sink.file = env.stdout_file;
            files.sink.mem = env.stdout_mem;
        } else {
            // Not created or emptied before every check has passed.
            out_ok = io::check_output(o.out_path, files.out_check);
        }
        bool in_ok = open_input(o.in_path, env, files);
        if (!in_ok) {
            say("Couldn't open input file '%s'\n", o.in_path);
            error = true;
        }
        if (!out_ok) {
            say("Couldn't open output file '%s'\n", o.out_path);
            error = true;
        } else if (files.in != nullptr && io::same_regular_file(files.src.fd, files.out_check)) {
            say("Input file '%s' is also the output file\n", o.in_path);
            error = true;
        }
    }
    if (o.command == Command::none) {
        say("please issue a command (-ab, -ba, -au, -bu, -ua or -ub)\n");
        error = true;
    }
    return !error;
}

// A named output is created (or emptied) only now. False when it cannot be.
bool open_output(const Options& o, OpenFiles& files) {
    if (std::strcmp(o.out_path, "-") == 0) return true;
    files.out = io::open_output(o.out_path, files.out_check);
    if (files.out == nullptr) {
        say("Couldn't open output file '%s'\n", o.out_path);
        return false;
    }
    files.sink.file = files.out;
    return true;
}

// Arguments that are neither option words, nor values of one, nor the input
// or the output: one warning each, in command-line order.
void name_unused(const Options& o) {
    for (const char* arg : o.unused)
        warn("Warning: argument '%s' is not used (not an option, and not the input or output)\n", arg);
}

// The run summary (an information line).
void summary(const Options& o) {
    const Settings& s = o.settings;
    if (o.command == Command::ab)
        inform("level A to level B, ");
    else if (o.command == Command::ba)
        inform("level B to level A, ");
    else
        inform(command_seps(o.command).es == '+' ? "level A - " : "level B - ");
    inform("%s to %s ", o.in_path, o.out_path);
    if (o.command != Command::ab && o.command != Command::ba)
        inform(s.direction ? " - uncompressed to compressed" : " - compressed to uncompressed");
    if (s.at) inform(" -@");
    if (s.cr) inform(" -M");
    if (s.group_context) inform(" -g");
    if (s.totals) inform(" -num");
    if (s.zero == '0') inform(" -0");
    if (s.remove_comments) inform(" -R");
    inform("\n\n");
}

// The output stream's buffer, then the whole input through the command.
void convert_all(const Options& o, OpenFiles& files) {
    if (files.sink.file == stdout && !stdout_mode_set) {
        set_output_buffer(stdout, stdout_buffer);
        stdout_mode_set = true;
    } else if (files.sink.file != nullptr && files.sink.file == files.out) {
        set_output_buffer(files.out, file_buffer);
    }
    io::reset(files.src, files.sink);
    if (o.command == Command::ab)
        levels::AB(LEVEL_A, LEVEL_B, o.settings.remove_comments);
    else if (o.command == Command::ba)
        levels::BA(LEVEL_A, LEVEL_B, o.settings.remove_comments);
    else
        scan(command_seps(o.command), o.settings);
    io::finish_output();
}

// A run ended early: the output converted so far still reaches the output; a
// failing write on the way reports itself and ends the run with status 1.
void finish_after_end(int& status) {
    if (io::SINK.failed) return;
    try {
        io::finish_output();
    } catch (const RunEnd& end) {
        status = end.status;
    }
    std::fflush(ERR);
}

int invoke(int argc, const char* const* argv, const Options& o, const Environment& env, OpenFiles& files) {
    int status = 0;
    if (help_or_version(argc, argv, env, help_text(), status)) return status;
    if (argc <= 1) return banner(env);
    take_directory_arguments(o);
    if (stopped(o, env, status)) return status;
    if (!checks_pass(o, env, files) || !open_output(o, files)) return 1;
    name_unused(o);
    summary(o);
    convert_all(o, files);
    return 0;
}

}  // namespace

int run(int argc, const char* const* argv, const Environment& env) {
    const Options options = read_options(argc, argv);
    reset_all(env, options.settings);
    OpenFiles files;
    int status;
    try {
        status = invoke(argc, argv, options, env, files);
    } catch (const RunEnd& end) {
        status = end.status;
        finish_after_end(status);
    }
    // Whichever way the run ended, no writer thread touches the stream now.
    io::stop_output();
    flush_messages();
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
    if (status == 0 && options.settings.strict && findings() > 0) status = 2;
    // Nothing keeps pointing at this invocation's streams.
    io::reset(io::Source{}, io::Sink{});
    ERR = stderr;
    return status;
}

}  // namespace morvad
