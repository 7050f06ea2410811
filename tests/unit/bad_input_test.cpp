// Hostile and broken input, run in-process through the driver: garbage,
// nothing at all, separators alone, input that stops in the middle, values
// and lines far longer than any field, tags in the wrong case, a huge -D name,
// and command lines that must not destroy a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "harness.hpp"

namespace morvad::test {
namespace {

std::string sp(std::size_t n) { return std::string(n, ' '); }
std::string rep(const std::string& s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

const std::vector<std::string> COMMANDS = {"-au", "-bu", "-ua", "-ub", "-ab", "-ba"};

// The run summary of a command between the standard streams.
std::string summary_of(const std::string& command) {
    if (command == "-ab") return "level A to level B, - to - \n\n";
    if (command == "-ba") return "level B to level A, - to - \n\n";
    std::string level = command == "-bu" || command == "-ub" ? "level B - " : "level A - ";
    std::string direction = command[1] == 'u' ? "uncompressed to compressed" : "compressed to uncompressed";
    return level + "- to -  - " + direction + "\n\n";
}

Result run_std(std::vector<std::string> args, const std::string& in) {
    args.push_back("-");
    args.push_back("-");
    return invoke(args, in);
}

// Bytes from a fixed-seed generator (the engine's output is the same everywhere).
std::string random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Garbage without ASCII letters: no three bytes of it can form a tag.
std::string letterless(std::size_t n, std::uint32_t seed) {
    std::string s = random_bytes(n, seed);
    for (char& c : s)
        if (is_letter(static_cast<unsigned char>(c))) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    return s;
}

// Level A to level B by the byte rules (input without letters and not ending
// in a release character).
std::string a_to_b(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') out += '\x1d';
        else if (c == ':') out += '\x1f';
        else if (c == '\'') out += '\x1c';
        else if (c == '?') out += in[++i];
        else out += c;
    }
    return out;
}

// Level B to level A by the byte rules (input without letters).
std::string b_to_a(const std::string& in) {
    std::string out;
    for (char c : in) {
        if (c == '+' || c == ':' || c == '\'' || c == '?') out += std::string("?") + c;
        else if (c == '\x1d') out += '+';
        else if (c == '\x1f') out += ':';
        else if (c == '\x1c') out += '\'';
        else out += c;
    }
    return out;
}

// What each command makes of input in which no tag can be found.
std::string tagless_output(const std::string& command, const std::string& in) {
    if (command == "-ab") return a_to_b(in);
    if (command == "-ba") return b_to_a(in);
    return "";
}

// The end-of-run lines of -au/-bu for input that holds no segment: one
// stretch of text (its first to its last byte that is no line break, blank,
// tab, NUL or 0x1A; the input holds no ';'), then the no-segment warning.
std::string text_only_au(const std::string& in) {
    auto counted = [](unsigned char c) {
        return c != '\n' && c != '\r' && c != ' ' && c != '\t' && c != 0 && c != 0x1A;
    };
    std::size_t first = 0, last = 0;
    bool any = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!counted(static_cast<unsigned char>(in[i]))) continue;
        if (!any) first = i;
        any = true;
        last = i;
    }
    std::string said;
    if (any) {
        auto line = 1 + std::count(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(first), '\n');
        said = "Warning: line " + std::to_string(line) + ": " + std::to_string(last - first + 1) +
               " bytes outside any segment skipped\n";
    }
    return said + "Warning: the input holds no segment\n";
}

// The same for -ua/-ub: one warning for every line that holds anything but
// blanks, its bytes counted without CR at the end and its line feed.
std::string text_only_ua(const std::string& in) {
    std::string said;
    std::size_t start = 0;
    for (int line = 1; start < in.size(); ++line) {
        std::size_t end = in.find('\n', start);
        if (end == std::string::npos) end = in.size();
        std::string l = in.substr(start, end - start);
        if (l.find_first_not_of(" \t\r") != std::string::npos) {
            std::size_t n = l.find_last_not_of('\r') + 1;
            said += "Warning: line " + std::to_string(line) + ": " + std::to_string(n) +
                    " bytes outside any segment skipped\n";
        }
        start = end + 1;
    }
    return said + "Warning: the input holds no segment\n";
}

// What a command says at the end about input in which no tag can be found.
std::string tagless_err(const std::string& command, const std::string& in) {
    if (command == "-ab" || command == "-ba") return "";
    return command[1] == 'u' ? text_only_ua(in) : text_only_au(in);
}

struct Case {
    std::string name;
    std::vector<std::string> args;  // "-" "-" is added
    std::string in;
    int status;
    std::string out;
    std::string err;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run_std(c.args, c.in);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(BadInput, GarbageWithoutTagsForEveryCommand) {
    std::string garbage = letterless(64 * 1024, 7);
    if (garbage.back() == '?') garbage.back() = '!';
    for (char& c : garbage)
        if (c == ';') c = '!';  // no comment lines
    std::vector<Case> cases;
    for (const std::string& cmd : COMMANDS)
        cases.push_back({cmd, {cmd}, garbage, 0, tagless_output(cmd, garbage),
                         summary_of(cmd) + tagless_err(cmd, garbage)});
    check(cases);
}

// Arbitrary bytes, letters included: every run completes normally, and every
// message is a whole line after the summary.
TEST(BadInput, ArbitraryBytesForEveryCommand) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::string garbage = random_bytes(256 * 1024, seed);
        for (const std::string& cmd : COMMANDS) {
            SCOPED_TRACE(cmd + " seed " + std::to_string(seed));
            Result r = run_std({cmd}, garbage);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err.compare(0, summary_of(cmd).size(), summary_of(cmd)), 0);
            EXPECT_EQ(r.err.back(), '\n');
        }
    }
}

TEST(BadInput, EmptyInputAndSeparatorsAlone) {
    std::string level_a = rep("+:'?", 1000) + "+:'";
    std::string level_b = rep("\x1d\x1f\x1c", 1000);
    std::vector<Case> cases;
    for (const std::string& cmd : COMMANDS) {
        cases.push_back({cmd + " empty", {cmd}, "", 0, "", summary_of(cmd) + tagless_err(cmd, "")});
        cases.push_back({cmd + " level A separators", {cmd}, level_a, 0, tagless_output(cmd, level_a),
                         summary_of(cmd) + tagless_err(cmd, level_a)});
        cases.push_back({cmd + " level B separators", {cmd}, level_b, 0, tagless_output(cmd, level_b),
                         summary_of(cmd) + tagless_err(cmd, level_b)});
    }
    cases.push_back({"-ab -R empty", {"-ab", "-R"}, "", 0, "", "level A to level B, - to -  -R\n\n"});
    cases.push_back({"-ab -R separators and empty lines", {"-ab", "-R"}, "\n\n;x\n+:'\n\n", 0,
                     "\n\x1d\x1f\x1c\n", "level A to level B, - to -  -R\n\n"});
    check(cases);
}

TEST(BadInput, InputEndsInsideASegment) {
    const std::string unh_head = "UNH1" + sp(13) + "ORDERS" + "D  ";
    check({
        // the open value ends with what was gathered, the rest is absent
        {"-au in a value", {"-au"}, "UNH+1+ORDERS:D:96", 0,
         unh_head + "96 " + sp(2) + sp(6) + sp(35) + sp(2) + sp(1) + "\n",
         summary_of("-au") + "New directory (UNH.0052) 'D' detected (message 1, line 1)\n" +
             "New directory (UNH.0054) '96' detected (message 1, line 1)\n" +
             "Warning: I don't know of directory '96'\n" +
             "Warning: the input ends inside segment 'UNH' of line 1 (no segment terminator)\n" +
             "Warning: the input ends inside the message of line 1 (no UNT)\n"},
        {"-au after an element separator", {"-au"}, "UNT+", 0, "UNT" + sp(6) + sp(14) + "\n",
         summary_of("-au") + "Warning: the input ends inside segment 'UNT' of line 1 (no segment terminator)\n"},
        // a release character as the last byte is dropped
        {"-au release character last", {"-au"}, "FTX+AAA+++Deliver?", 0,
         "FTXAAA" + sp(3) + sp(9) + "Deliver" + sp(63) + sp(280) + sp(3) + "\n",
         summary_of("-au") + "Warning: the input ends inside segment 'FTX' of line 1 (no segment terminator)\n"},
        // -ab keeps a release character that has nothing after it
        {"-ab release character last", {"-ab"}, "FTX+A?", 0, "FTX\x1d" "A?", summary_of("-ab")},
        {"-ba after a separator", {"-ba"}, "UNS\x1d", 0, "UNS+", summary_of("-ba")},
        // a complete uncompressed line without its line feed
        {"-ua complete line, no line end", {"-ua"}, "UNSS", 0, "UNS+S'\n", summary_of("-ua")},
        {"-ub complete line, no line end", {"-ub"}, "UNSS", 0, "UNS\x1dS\x1c\n", summary_of("-ub")},
    });
}

// An uncompressed line that breaks off: what was read stays, the fields still
// owed are empty, and nothing is invented for them.
TEST(BadInput, BrokenUncompressedLineEndsWithWhatWasRead) {
    check({
        {"-ua in a numeric field", {"-ua"}, "QTY21 00000", 0, "QTY+21:0'\n", summary_of("-ua")},
        {"-ua after the tag", {"-ua"}, "UNS", 0, "UNS'\n", summary_of("-ua")},
        {"-ua -f after the tag", {"-ua", "-f"}, "UNS", 0, "UNS+-'\n", summary_of("-ua")},
    });
}

TEST(BadInput, ValuesAndLinesFarLongerThanTheirFields) {
    std::string mb;
    {
        std::string raw = random_bytes(1 << 20, 11);
        mb.reserve(raw.size());
        for (unsigned char c : raw) mb += static_cast<char>('0' + c % 75);  // '0' to 'z'
        for (char& c : mb)
            if (c == ':' || c == '?') c = '.';
    }
    std::string digits(1 << 20, '7');
    check({
        // a 1 MB alphanumeric value comes out whole
        {"-au 1 MB value", {"-au"}, "FTX+AAA+++" + mb + "'\n", 0,
         "FTXAAA" + sp(3) + sp(9) + mb + sp(280) + sp(3) + "\n",
         summary_of("-au") + "Warning: value too long in segment 'FTX' at line 1 (element 4, component 1: 1048576 "
                             "characters, width 70)\n"},
        // and a 1 MB negative number keeps its sign in front
        {"-au 1 MB number", {"-au"}, "QTY+21:-" + digits + ":PCE'\n", 0, "QTY21 -" + digits + "PCE\n",
         summary_of("-au") + "Warning: value too long in segment 'QTY' at line 1 (element 1, component 2: 1048577 "
                             "characters, width 15)\n"},
        // a 1 MB uncompressed line: the bytes behind the fields are said and skipped
        {"-ua 1 MB line", {"-ua"}, "UNSS" + digits + "\n", 0, "UNS+S'\n",
         summary_of("-ua") + "Warning: line 1 is longer than its definition of 'UNS' (1048576 bytes more, not "
                             "converted)\n"},
        // a 1 MB line of back-to-back segments is one line: its first segment
        {"-ua 1 MB line of segments", {"-ua"}, rep("UNSS", 1 << 18) + "\n", 0, "UNS+S'\n",
         summary_of("-ua") + "Warning: line 1 is longer than its definition of 'UNS' (1048572 bytes more, not "
                             "converted)\n"},
    });
}

TEST(BadInput, HundredThousandEmptyComponentsAndElements) {
    std::string colons(100000, ':');
    std::string pluses(100000, '+');
    check({
        // the definition takes three components; the rest is scanned as text
        {"-au components", {"-au"}, "DTM+" + colons + "'\n", 0, "DTM" + sp(41) + "\n", summary_of("-au")},
        {"-au elements", {"-au"}, "UNT" + pluses + "'\n", 0, "UNT" + sp(6) + sp(14) + "\n", summary_of("-au")},
        {"-ab components", {"-ab"}, "DTM+" + colons + "'\n", 0,
         "DTM\x1d" + std::string(100000, '\x1f') + "\x1c\n", summary_of("-ab")},
        {"-ba components", {"-ba"}, "DTM\x1d" + std::string(100000, '\x1f') + "\x1c\n", 0,
         "DTM+" + colons + "'\n", summary_of("-ba")},
    });
}

TEST(BadInput, LowerAndMixedCaseTags) {
    const std::string unh_line = "UNH1" + sp(13) + "ORDERSD  96AUN" + sp(6) + sp(35) + sp(2) + sp(1) + "\n";
    check({
        {"-au", {"-au"}, "unh+1+ORDERS:D:96A:UN'\nBgm+220+X'\nunt+2+1'\nUnh+2+ORDERS:D:96A:UN'\n", 0,
         unh_line + "BGM220" + sp(41) + "X" + sp(34) + sp(6) + "\n" + "UNT000002" + "1" + sp(13) + "\n" +
             "UNH2" + sp(13) + "ORDERSD  96AUN" + sp(44) + "\n",
         summary_of("-au") + "New directory (UNH.0052) 'D' detected (message 1, line 1)\n" +
             "New directory (UNH.0054) '96A' detected (message 1, line 1)\n" +
             // the UN exemption of the warning is case-sensitive
             "Warning: tag unt not found in directory 96A at line 3 (using default)\n" +
             "Warning: tag Unh not found in directory 96A at line 4 (using default)\n" +
             "Warning: the input ends inside the message of line 4 (no UNT)\n"},
        {"-ua", {"-ua"}, "uns" "S\n" "qTy21 000000000000005PCE\n", 0, "UNS+S'\nQTY+21:5:PCE'\n",
         summary_of("-ua")},
    });
}

TEST(BadInput, VeryLongDirectoryName) {
    std::string junk(1000, 'x');
    std::string interactive = "I" + std::string(999, 'x');
    std::string padded = "D.96A" + sp(995);
    check({
        {"junk", {"-au", "-D", junk}, "UNS+S'", 1, "", "directory " + junk + " not supported\n"},
        // an I. name is retried as a D. name: the first 24 characters, upper-cased
        {"interactive", {"-au", "-D", interactive}, "UNS+S'", 1, "",
         "You specified an interactive directory to be used\n"
         "Use the -I option to make use of interactive directories\n"
         "For now I'll assume 'D" + std::string(23, 'X') + "' and try again\n" +
             "directory " + interactive + " not supported\n"},
        // only the first 24 characters count, and trailing blanks go
        {"blank padded", {"-au", "-D", padded}, "UNS+S'", 0, "UNSS\n", summary_of("-au")},
    });
}

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name)
        : path(fs::temp_directory_path() / ("morvad_" + name + "_" + std::to_string(std::random_device{}()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Descriptors this process holds open (-1 where that cannot be counted).
long open_descriptors() {
    std::error_code ec;
    if (!fs::exists("/proc/self/fd", ec)) return -1;
    return std::distance(fs::directory_iterator("/proc/self/fd", ec), fs::directory_iterator());
}

const std::string ORDERS = "UNH+1+ORDERS:D:96A:UN'\nBGM+220+X'\nUNT+3+1'\n";

// The same file under any spelling, symbolic or hard link: one message,
// status 1, every byte left; standard input and devices are never it.
TEST(BadInput, InputNamedAsOutputIsLeftAlone) {
    Folder dir("same");
    const std::string orders = dir / "orders.edi";
    write(orders, ORDERS);
    fs::create_directories(dir.path / "sub");
    fs::create_symlink(orders, dir.path / "soft.edi");
    fs::create_hard_link(orders, dir.path / "hard.edi");
    const std::vector<std::string> spellings = {orders, dir / "./orders.edi", dir / "sub/../orders.edi",
                                                dir / "soft.edi", dir / "hard.edi"};
    long fds = open_descriptors();
    for (const std::string& cmd : COMMANDS) {
        for (const std::string& out : spellings) {
            SCOPED_TRACE(cmd + " " + out);
            Result r = invoke({cmd, orders, out}, "");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Input file '" + orders + "' is also the output file\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read(orders), ORDERS);
        }
    }
    // reported where the output message stands, before the command message
    Result r = invoke({dir / "hard.edi", orders}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input file '" + dir / "hard.edi" +
                         "' is also the output file\nplease issue a command (-ab, -ba, -au, -bu, -ua or -ub)\n");
    EXPECT_EQ(read(orders), ORDERS);
    // the file as output of standard input is written as asked
    r = invoke({"-ab", "-", orders}, "A+B'\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read(orders), "A\x1d" "B\x1c\n");
    EXPECT_EQ(read(dir / "hard.edi"), "A\x1d" "B\x1c\n");
    r = invoke({"-ab", "/dev/null", "/dev/null"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "level A to level B, /dev/null to /dev/null \n\n");
    // no descriptor is left open by a run that stopped
    EXPECT_EQ(open_descriptors(), fds);
}

// A run that stops at the command-line checks neither creates nor empties
// its output, and says exactly what it always said.
TEST(BadInput, RunStoppedAtTheChecksKeepsTheOutput) {
    Folder dir("kept");
    const std::string in = dir / "in.edi", out = dir / "out.u", missing = dir / "missing.edi";
    write(in, "UNS+D'\n");
    fs::create_directories(dir.path / "sub");
    const std::string sub = dir / "sub";
    const std::string no_command = "please issue a command (-ab, -ba, -au, -bu, -ua or -ub)\n";
    struct Stop {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Stop> stops = {
        {{in, out}, no_command},
        {{"-zz", in, out}, no_command},
        {{"-au", "-ua", in, out}, "You can only specify 1 command at a time\n"},
        {{"-au", missing, out}, "Couldn't open input file '" + missing + "'\n"},
        {{"-bu", sub, out}, "Couldn't open input file '" + sub + "'\n"},
        {{missing, out}, "Couldn't open input file '" + missing + "'\n" + no_command},
        {{"-ab", "-M", in, out}, "You cannot use options -@, -M, -num and -f with -ab and -ba\n"},
        {{"-ua", out}, "please give an input and an output file\n"},
        {{"-au", "-D", "X.1", in, out}, "directory X.1 not supported\n"},
        {{"-au", in, out, "-D"}, "usage: -D<d>\n"},
    };
    const std::string yesterday = "yesterday's good output\n";
    long fds = open_descriptors();
    for (bool exists : {true, false}) {
        for (const Stop& stop : stops) {
            SCOPED_TRACE((exists ? "existing: " : "absent: ") + stop.err);
            if (exists) write(out, yesterday);
            Result r = invoke(stop.args, "");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, stop.err);
            if (exists)
                EXPECT_EQ(read(out), yesterday);
            else
                EXPECT_FALSE(fs::exists(out));
            fs::remove(out);
        }
    }
    // a directory as the output is still reported after the input
    Result r = invoke({"-au", missing, sub}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open input file '" + missing + "'\nCouldn't open output file '" + sub + "'\n");
    EXPECT_TRUE(fs::is_directory(sub));
    // and a run that passes the checks empties and writes the output as ever
    write(out, yesterday + yesterday);
    r = invoke({"-au", in, out}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read(out), "UNSD\n");
    EXPECT_EQ(open_descriptors(), fds);
}

}  // namespace
}  // namespace morvad::test
