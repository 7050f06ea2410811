// End-to-end runner: every case of tests/e2e/cases/*.case runs the built
// program once in a fresh directory and compares stdout, stderr, the exit
// status and the named output files byte for byte.  See README.md.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "case_file.hpp"

// Registers one GoogleTest parameter per parsed case and judges each by spawning the program and
// comparing what it leaves behind. Settings come from the environment once; load_all() turns them
// into the case list, and the order of that list ties every case to its entry in unique_names().
// The test body lays out fixtures in a TempDir, run_case() spawns, feeds and waits, and diff()
// words each mismatch. SIGPIPE has to be ignored in this process before a pipe is fed, yet be
// reset to its default in the child. The CaseFormat tests at the end exercise the parser without
// starting a process.
extern char** environ;

namespace fs = std::filesystem;

namespace {

#ifndef MORVAD_E2E_CASES
// Fallback for a build that does not define the macro; an environment variable of the same name
// still wins at run time, through env_or().
#define MORVAD_E2E_CASES "cases"
#endif
#ifndef MORVAD_BIN
#define MORVAD_BIN "morvad"
#endif
#ifndef MORVAD_BUILD_STAMP
#define MORVAD_BUILD_STAMP ""
#endif

// A variable that is set but empty counts as unset, so exporting an empty value gives the fallback
// and not an empty path.
std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::string(v) : fallback;
}

struct Settings {
    std::string bin = env_or("MORVAD_BIN", MORVAD_BIN);
    std::string wrapper = env_or("MORVAD_E2E_WRAPPER", "");
    std::string platform = env_or("MORVAD_E2E_PLATFORM", "linux");
    std::string cases = env_or("MORVAD_E2E_CASES", MORVAD_E2E_CASES);
    std::string stamp = env_or("MORVAD_BUILD_STAMP", MORVAD_BUILD_STAMP);
    int timeout_s = std::atoi(env_or("MORVAD_E2E_TIMEOUT", "60").c_str());
    // Any non-empty value turns this on, "0" included.
    bool keep = !env_or("MORVAD_E2E_KEEP", "").empty();
};

// A local static, built on first use, because the cases are loaded during test registration and
// need the settings by then. Later changes to the environment are not seen.
const Settings& settings() {
    static const Settings s;
    return s;
}

// Problems in the case files become cases with `error` set, so they show up as failing tests with
// a message and the other files still run.
std::vector<e2e::Case> load_all() {
    const Settings& s = settings();
    std::vector<e2e::Case> all;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads keep a missing directory from throwing: `ec` is set, the loop does
    // not run, and the "no cases" entry below reports it.
    for (fs::recursive_directory_iterator it(s.cases, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".case") files.push_back(it->path());
    // Directory iteration has no defined order. Sorting keeps parameter indices and the "_2"
    // suffixes the same from one process to the next, which matters when one process lists the
    // tests and another runs one by name.
    std::sort(files.begin(), files.end());

    e2e::Context ctx;
    ctx.platform = s.platform;
    ctx.stamp = s.stamp;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            std::vector<e2e::Case> cs = e2e::parse_cases(text.str(), p.string(), ctx);
            all.insert(all.end(), cs.begin(), cs.end());
        } catch (const e2e::ParseError& e) {
            e2e::Case bad;
            bad.file = p.string();
            bad.name = "parse error";
            bad.error = e.what();
            all.push_back(bad);
        }
    }
    // Without this entry a wrong directory would give a suite with nothing to run instead of a
    // failure that names the path.
    if (all.empty()) {
        e2e::Case none;
        none.file = s.cases;
        none.name = "no cases";
        none.error = "no .case files found under '" + s.cases + "'";
        all.push_back(none);
    }
    return all;
}

const std::vector<e2e::Case>& all_cases() {
    static const std::vector<e2e::Case> cases = load_all();
    return cases;
}

// Keeps ASCII letters and digits and turns each run of other characters into one underscore, with
// none at either end: " a -- b!" gives "a_b". If nothing is left the result is "x", since a test
// name may not be empty.
std::string sanitize(const std::string& raw) {
    std::string out;
    for (char ch : raw) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (ok)
            out += ch;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? std::string("x") : out;
}

// sanitize() never yields two underscores in a row, so "__" marks where the file stem ends and the
// case name begins.
std::string test_name(const e2e::Case& c) {
    return sanitize(fs::path(c.file).stem().string()) + "__" + sanitize(c.name);
}

// The test names of all cases, made once: names must be unique, and the
// index settles clashes (a name seen before gets "_2", "_3", ...). Every
// test process registers every case, so this stays linear.
const std::vector<std::string>& unique_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::map<std::string, int> seen;
        for (const e2e::Case& c : all_cases()) {
            std::string name = test_name(c);
            // Counts by the plain name: three cases that all reduce to "f__a" see 0, 1 and 2 here
            // and become "f__a", "f__a_2" and "f__a_3". Exactly one name is pushed per case, so
            // index i here is index i in all_cases().
            int same = seen[name]++;
            out.push_back(same == 0 ? name : name + "_" + std::to_string(same + 1));
        }
        return out;
    }();
    return names;
}

// ---------------------------------------------------------------- files

void write_file(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    // A failed open also leaves the stream in a bad state, so the single check after the write
    // covers both.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + p.string());
}

// Returns false only when the file cannot be opened, and then leaves `bytes` alone. An empty file
// gives true and empty bytes: inserting nothing sets failbit on `ss`, not on the result.
bool read_file(const fs::path& p, std::string& bytes) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

struct TempDir {
    fs::path root;
    bool keep = false;
    TempDir() {
        std::string base = (fs::temp_directory_path() / "morvad-e2e-XXXXXX").string();
        // mkdtemp() replaces the X characters in place, so it needs a writable buffer that ends in
        // NUL.
        std::vector<char> buf(base.begin(), base.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root = buf.data();
    }
    ~TempDir() {
        // Removal reports through `ec` because an exception must not leave a destructor; a failed
        // cleanup does not change the test result.
        std::error_code ec;
        if (!keep) fs::remove_all(root, ec);
    }
};

// ---------------------------------------------------------------- running

struct Outcome {
    std::string out, err;
    // Stays -1, which no exit status can equal, unless the program exited by itself; `failure`
    // then says why.
    int status = -1;
    std::string failure;   // spawn trouble, signal, timeout
    bool started = true;
};

// Plain splitting at whitespace, with no quoting, so a wrapper path cannot contain blanks. Blank
// text gives no words, which run_case() takes as "no wrapper".
std::vector<std::string> split_blank(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Spawns the program with `work` as its current directory and captures its streams in `io`.
// Trouble with the process is returned in Outcome::failure; trouble in preparing the run, such as
// a failed pipe(), is thrown.
Outcome run_case(const e2e::Case& c, const fs::path& work, const fs::path& io) {
    const Settings& s = settings();
    Outcome r;

    std::vector<std::string> argv = split_blank(s.wrapper);
    const bool wrapped = !argv.empty();
    // Made absolute because the child changes to `work` before the exec, where a relative path
    // would no longer lead to the program.
    argv.push_back(fs::absolute(s.bin).lexically_normal().string());
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // These pointers reach into the strings of `argv`, so `argv` must not be changed from here
    // until the spawn.
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // Environment: inherited; under a wrapper (Wine) its chatter is silenced.
    std::vector<std::string> envs;
    bool has_winedebug = false;
    for (char** e = environ; *e != nullptr; ++e) {
        envs.emplace_back(*e);
        if (std::strncmp(*e, "WINEDEBUG=", 10) == 0) has_winedebug = true;
    }
    // stderr is compared byte for byte, so Wine's own messages would fail the cases. A WINEDEBUG
    // value already in the environment is respected.
    if (wrapped && !has_winedebug) envs.emplace_back("WINEDEBUG=-all");
    // Filled only after `envs` is complete: a growing vector moves its strings and would leave
    // earlier pointers dangling.
    std::vector<char*> cenv;
    for (std::string& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // Kept outside `work`, so the program does not find the capture files among its fixtures.
    const fs::path in_path = io / "stdin", out_path = io / "stdout", err_path = io / "stderr";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int stdin_pipe[2] = {-1, -1}, stdout_pipe[2] = {-1, -1};

    if (c.stdin_kind == "file") {
        write_file(in_path, c.stdin_bytes);
        posix_spawn_file_actions_addopen(&fa, 0, in_path.c_str(), O_RDONLY, 0);
    } else if (c.stdin_kind == "pipe") {
        if (pipe(stdin_pipe) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&fa, stdin_pipe[0], 0);
        // The child must drop its copy of the write end too. While it held one, it would never see
        // end of file on its own stdin.
        posix_spawn_file_actions_addclose(&fa, stdin_pipe[0]);
        posix_spawn_file_actions_addclose(&fa, stdin_pipe[1]);
    } else if (c.stdin_kind == "directory") {
        posix_spawn_file_actions_addopen(&fa, 0, io.c_str(), O_RDONLY | O_DIRECTORY, 0);
    } else {  // closed
        posix_spawn_file_actions_addclose(&fa, 0);
    }

    if (c.stdout_kind == "file") {
        posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (c.stdout_kind == "full") {
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/full", O_WRONLY, 0);
    } else {  // broken-pipe: nobody will ever read
        if (pipe(stdout_pipe) != 0) throw std::runtime_error("pipe failed");
        // Closed before the spawn, so the very first write of the program already meets a pipe
        // without a reader.
        close(stdout_pipe[0]);
        posix_spawn_file_actions_adddup2(&fa, stdout_pipe[1], 1);
        posix_spawn_file_actions_addclose(&fa, stdout_pipe[1]);
    }
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so the redirections are opened before the
    // directory changes.
    posix_spawn_file_actions_addchdir_np(&fa, work.c_str());

    // The runner ignores SIGPIPE; the program must start with the default.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &def);
    // The signal set above has no effect without this flag. An ignored signal stays ignored across
    // exec, so the broken-pipe cases would otherwise see a failing write instead of SIGPIPE.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // A wrapper may be a bare command name and is looked up in PATH; the program itself is already
    // an absolute path. Both calls return the error number directly, hence strerror(rc) and not
    // errno.
    int rc = wrapped ? posix_spawnp(&pid, cargv[0], &fa, &attr, cargv.data(), cenv.data())
                     : posix_spawn(&pid, cargv[0], &fa, &attr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // The child has its own copies by now. If the runner kept the read end of the stdin pipe, the
    // feeder would get no error after the program quit and could block forever on a full pipe.
    if (stdout_pipe[1] >= 0) close(stdout_pipe[1]);
    if (stdin_pipe[0] >= 0) close(stdin_pipe[0]);
    if (rc != 0) {
        // No feeder exists yet to close the write end, so it is closed here.
        if (stdin_pipe[1] >= 0) close(stdin_pipe[1]);
        r.failure = "cannot start '" + std::string(cargv[0]) + "': " + std::strerror(rc);
        r.started = false;
        return r;
    }

    // A pipe holds a limited amount, so writing a large input could block until the program reads.
    // Doing it in a thread leaves this one free to enforce the timeout.
    std::thread feeder;
    if (stdin_pipe[1] >= 0) {
        int fd = stdin_pipe[1];
        feeder = std::thread([fd, data = c.stdin_bytes] {
            std::size_t done = 0;
            while (done < data.size()) {
                ssize_t n = write(fd, data.data() + done, data.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;   // the program closed its end
                done += static_cast<std::size_t>(n);
            }
            // Closing is what gives the program end of file. With empty stdin bytes the loop is
            // skipped and this happens at once.
            close(fd);
        });
    }

    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(s.timeout_s);
    for (;;) {
        // Polls, since waitpid() has no timeout of its own: 0 means still running, and an
        // interrupted call goes on to the deadline check and tries again.
        pid_t w = waitpid(pid, &wstatus, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) {
            r.failure = std::string("waitpid: ") + std::strerror(errno);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so no zombie remains and its output files
            // can be read afterwards.
            waitpid(pid, &wstatus, 0);
            r.failure = "timed out after " + std::to_string(s.timeout_s) + " s (MORVAD_E2E_TIMEOUT)";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Has to follow the wait loop: a feeder stuck on a full pipe gets on only when the program
    // reads or the read end closes.
    if (feeder.joinable()) feeder.join();

    // The result is ignored on purpose of the kinds "full" and "broken-pipe", which create no such
    // file; `out` then stays empty and the test does not compare it. After a timeout this picks up
    // whatever was written so far.
    read_file(out_path, r.out);
    read_file(err_path, r.err);
    if (r.failure.empty()) {
        if (WIFEXITED(wstatus))
            r.status = WEXITSTATUS(wstatus);
        else if (WIFSIGNALED(wstatus))
            r.failure = "killed by signal " + std::to_string(WTERMSIG(wstatus)) + " (" +
                        strsignal(WTERMSIG(wstatus)) + ")";
    }
    return r;
}

// ---------------------------------------------------------------- reporting

std::string diff(const std::string& what, const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    std::size_t line = 1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() +
                                                                static_cast<std::ptrdiff_t>(at), '\n'));
    std::size_t bol = expected.rfind('\n', at == 0 ? 0 : at - 1);
    std::size_t col = at == 0 || bol == std::string::npos ? at + 1 : at - bol;

    std::ostringstream o;
    o << what << " differs: expected " << expected.size() << " bytes, got " << actual.size()
      << "; first difference at byte " << at << " (line " << line << ", column " << col << ")\n";
    // Both agree before `at`, so the same prefix leads both windows.
    const std::size_t before = 40, after = 60;
    // Shows up to 40 bytes before the difference and 60 from it on. With `at` 100 the prefix
    // covers bytes 60 to 99 and starts with "...".
    const std::size_t from = at > before ? at - before : 0;
    const std::string prefix = (from > 0 ? "..." : "") + e2e::escape(expected.substr(from, at - from), false);
    auto rest = [&](const std::string& s) {
        if (at >= s.size()) return std::string("<end>");
        return e2e::escape(s.substr(at, after), false) + (at + after < s.size() ? "..." : "");
    };
    o << "  expected: " << prefix << rest(expected) << "\n";
    o << "  actual:   " << prefix << rest(actual) << "\n";
    // Measured on the escaped prefix, whose length may exceed its byte count, so the caret lands
    // under the first differing position of both lines above.
    o << "            " << std::string(prefix.size(), ' ') << "^\n";
    if (expected.size() + actual.size() <= 600) {
        o << "  whole expected: " << e2e::escape(expected) << "\n";
        o << "  whole actual:   " << e2e::escape(actual) << "\n";
    }
    return o.str();
}

class E2E : public ::testing::TestWithParam<e2e::Case> {};

TEST_P(E2E, Run) {
    const e2e::Case& c = GetParam();
    // Comes before the platform check, so a broken case fails everywhere. FAIL() and GTEST_SKIP()
    // both return from the test body.
    if (!c.error.empty()) FAIL() << c.error;
    const Settings& s = settings();
    if (!c.platforms.empty() &&
        std::find(c.platforms.begin(), c.platforms.end(), s.platform) == c.platforms.end())
        GTEST_SKIP() << "not for platform " << s.platform;

    TempDir tmp;
    tmp.keep = s.keep;
    const fs::path work = tmp.root / "work", io = tmp.root / "io";
    fs::create_directories(work);
    fs::create_directories(io);
    // The order matters: directories and files come first because a hard link needs an existing
    // target.
    for (const std::string& d : c.dirs) fs::create_directories(work / d);
    for (const e2e::NamedBytes& f : c.files) write_file(work / f.name, f.bytes);
    for (const e2e::NamedBytes& l : c.links) fs::create_hard_link(work / l.bytes, work / l.name);
    // The target is stored exactly as written, so a relative one resolves from the link's own
    // directory; a hard link's target above is taken relative to `work`.
    for (const e2e::NamedBytes& l : c.symlinks) fs::create_symlink(l.bytes, work / l.name);

    Outcome r = run_case(c, work, io);

    std::ostringstream args;
    for (const std::string& a : c.args) args << " '" << e2e::escape(a) << "'";
    std::string where = c.file + ":" + std::to_string(c.line) + ": case '" + c.name + "'\n  args:" +
                        args.str() + "\n" + (s.keep ? "  kept in " + tmp.root.string() + "\n" : "");

    // Mismatches are gathered into one message, so a single run shows a wrong status together with
    // wrong output. Only a program that never started ends the test early, as there is nothing to
    // compare.
    std::string problems;
    if (!r.started) FAIL() << where << r.failure;
    if (!r.failure.empty()) problems += r.failure + "\n";
    if (r.failure.empty() && r.status != c.expect_status)
        problems += "exit status: expected " + std::to_string(c.expect_status) + ", got " +
                    std::to_string(r.status) + "\n";
    if (c.stdout_kind == "file" && r.out != c.expect_stdout) problems += diff("stdout", c.expect_stdout, r.out);
    if (r.err != c.expect_stderr) problems += diff("stderr", c.expect_stderr, r.err);
    for (const e2e::NamedBytes& f : c.expect_files) {
        std::string got;
        if (!read_file(work / f.name, got))
            problems += "output file '" + f.name + "' was not created\n";
        else if (got != f.bytes)
            problems += diff("output file '" + f.name + "'", f.bytes, got);
    }
    // symlink_status() does not follow links, so a dangling symbolic link also counts as existing.
    for (const std::string& name : c.expect_absent)
        if (fs::exists(fs::symlink_status(work / name)))
            problems += "file '" + name + "' exists but should not\n";

    if (!problems.empty()) ADD_FAILURE() << where << problems;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2E, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<e2e::Case>& info) {
                             // The index counts parameters in the order of all_cases(), the same
                             // order in which unique_names() was built.
                             return unique_names()[info.index];
                         });

// ---------------------------------------------------------------- the format itself

struct DecodeRow {
    const char* raw;
    // A std::string and not a C string, because some rows contain NUL bytes and need an explicit
    // length.
    std::string bytes;
};

// Covers nesting and edge cases of repeats: in the row with x and y the inner group gives "yy",
// the outer one doubles "xyy" to "xyyxyy", and a count of 0 gives nothing.
TEST(CaseFormat, EscapesDecodeToBytes) {
    const std::map<std::string, std::string> macros = {{"m", "M\n"}};
    const DecodeRow rows[] = {
        {"a\\nb\\r\\t\\\\", "a\nb\r\t\\"},
        {"\\x00\\x1d\\xFF", std::string("\0\x1d\xff", 3)},
        {"\\0\\s\\|", std::string("\0 |", 3)},
        {"\\(ab)*3", "ababab"},
        {"\\(\\x20)*4|", "    |"},
        {"\\(x\\(y)*2)*2", "xyyxyy"},
        {"\\(\\))*2", "))"},
        {"\\(a)*0", ""},
        {"<\\{m}>", "<M\n>"},
    };
    for (const DecodeRow& r : rows) EXPECT_EQ(e2e::decode(r.raw, macros), r.bytes) << r.raw;
    // The last entry is a lone backslash at the end, which is an error here because no `line_end`
    // is passed.
    for (const char* bad : {"\\q", "\\x1", "\\(a)", "\\(a*3", "\\{nope}", "a\\"})
        EXPECT_THROW(e2e::decode(bad, macros), e2e::ParseError) << bad;
}

TEST(CaseFormat, ArgsSplitLikeAShell) {
    const std::map<std::string, std::string> macros;
    using V = std::vector<std::string>;
    EXPECT_EQ(e2e::split_words("-ab  in out", macros), (V{"-ab", "in", "out"}));
    // '' yields an empty word instead of vanishing, and \s puts a blank inside a word without
    // splitting it.
    EXPECT_EQ(e2e::split_words("-D \" d.96a \" '' x\\sy", macros), (V{"-D", " d.96a ", "", "x y"}));
    // The same a\n stays three characters in single quotes but becomes "a" and a newline in double
    // quotes.
    EXPECT_EQ(e2e::split_words("'a\\n' \"a\\n\" \\(z)*3", macros), (V{"a\\n", "a\n", "zzz"}));
}

TEST(CaseFormat, TablesDefaultsAndQualifiers) {
    e2e::Context ctx;
    ctx.platform = "windows";
    ctx.stamp = "STAMP";
    // The first case comes from a table row: its escaped bar is data and not a cell border, and
    // the stdout@windows cell beats the plain one. The second replaces the default stderr with a
    // block, where each "| " line gets a newline unless it ends in a backslash.
    const char* text =
        "# comment\n"
        "[macros]\n"
        "tail: \\s\\n\n"
        "[defaults]\n"
        "args: -x\n"
        "stderr: d\\{tail}\n"
        "[table name | stdin | stdout | stdout@windows]\n"
        "one | a\\|b | A | W\n"
        "[case two]\n"
        "stderr:\n"
        "| line \\{stamp}\n"
        "| no end\\\n"
        "status: 1\n"
        "file in/f: \\x41\n"
        "output o: \n";
    std::vector<e2e::Case> cs = e2e::parse_cases(text, "t.case", ctx);
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[0].stdin_bytes, "a|b");
    EXPECT_EQ(cs[0].expect_stdout, "W");
    EXPECT_EQ(cs[0].expect_stderr, "d \r\n");  // text mode on windows
    EXPECT_EQ(cs[0].args, (std::vector<std::string>{"-x"}));
    EXPECT_EQ(cs[1].expect_stderr, "line STAMP\r\nno end");
    EXPECT_EQ(cs[1].expect_status, 1);
    ASSERT_EQ(cs[1].files.size(), 1u);
    EXPECT_EQ(cs[1].files[0].name, "in/f");
    EXPECT_EQ(cs[1].files[0].bytes, "A");
    ASSERT_EQ(cs[1].expect_files.size(), 1u);
    EXPECT_EQ(cs[1].expect_files[0].bytes, "");

    // Unqualified expectations get CR LF on windows, qualified ones stay as written.
    const char* lines = "[case t]\nstdout: a\\nb\\r\\n\nstderr@windows: e\\n\noutput o:\n| x\n";
    std::vector<e2e::Case> w = e2e::parse_cases(lines, "t.case", ctx);
    ASSERT_EQ(w.size(), 1u);
    // Every LF gains a CR, even one that already follows a CR, hence the doubled \r after b.
    EXPECT_EQ(w[0].expect_stdout, "a\r\nb\r\r\n");
    EXPECT_EQ(w[0].expect_stderr, "e\n");
    EXPECT_EQ(w[0].expect_files[0].bytes, "x\r\n");
    // A file expected to keep its fixture bytes is left as written.
    const char* kept = "[case k]\nfile o: x\\n\noutput o: x\\n\nfile p: y\\n\noutput p: z\\n\n";
    std::vector<e2e::Case> k = e2e::parse_cases(kept, "t.case", ctx);
    ASSERT_EQ(k[0].expect_files.size(), 2u);
    EXPECT_EQ(k[0].expect_files[0].bytes, "x\n");
    EXPECT_EQ(k[0].expect_files[1].bytes, "z\r\n");
    // Links: the name in the key, the target in the value.
    const char* links = "[case l]\nfile a: x\nlink b: a\nsymlink c: ./a\n";
    std::vector<e2e::Case> l = e2e::parse_cases(links, "t.case", ctx);
    ASSERT_EQ(l[0].links.size(), 1u);
    EXPECT_EQ(l[0].links[0].name + ">" + l[0].links[0].bytes, "b>a");
    ASSERT_EQ(l[0].symlinks.size(), 1u);
    EXPECT_EQ(l[0].symlinks[0].name + ">" + l[0].symlinks[0].bytes, "c>./a");
    e2e::Context linux_ctx;
    EXPECT_EQ(e2e::parse_cases(lines, "t.case", linux_ctx)[0].expect_stdout, "a\nb\r\n");

    // Three rejected inputs: an unknown key, a row with three cells under two columns, and a case
    // name used twice in one file.
    EXPECT_THROW(e2e::parse_cases("[case a]\nstdoot: x\n", "t", ctx), e2e::ParseError);
    EXPECT_THROW(e2e::parse_cases("[table name | stdin]\na | b | c\n", "t", ctx), e2e::ParseError);
    EXPECT_THROW(e2e::parse_cases("[case a]\n[case a]\n", "t", ctx), e2e::ParseError);
}

// Writes into a pipe the program has left must not kill the runner.
const bool kSigpipeIgnored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
}();

}  // namespace
