// -q and -strict: which messages count as findings, that nothing outlives a
// run, and, on real files, that a -q -strict run is the plain run without its
// information lines and with status 2 where it said anything about the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "io/messages.hpp"

namespace morvad::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"-au", "-bu", "-ua", "-ub", "-ab", "-ba"};

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// What a -q -strict run must give, from the plain run of the same input.
Result quiet_strict_from(const Result& plain) {
    Result r{plain.status, plain.out, ""};
    std::istringstream lines(plain.err);
    std::string line;
    bool summary = begins(plain.err, "level ");
    bool found = false;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (summary && n < 2) continue;  // the summary and its empty line
        if (begins(line, "New directory (UNH.") || begins(line, "New separators (UNA) detected") ||
            begins(line, "Can't uncompress/compress tag 'UNA' ") ||
            (begins(line, "Directory '") && line.size() > 17 && line.compare(line.size() - 17, 17, " is known with -X") == 0))
            continue;
        if (begins(line, "Warning:") || begins(line, "Can't uncompress/compress tag ")) found = true;
        r.err += line + "\n";
    }
    if (r.status == 0 && found) r.status = 2;
    return r;
}

// A message counts by the function that writes it, not by its text.
TEST(Unattended, FindingsAreCountedByTheirKind) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* err = open_memstream(&buf, &len);
    ASSERT_NE(err, nullptr);
    reset_messages(err);
    EXPECT_EQ(findings(), 0);
    warn("Warning: value too long in segment %s at line %d\n", "FTX", 3);
    EXPECT_EQ(findings(), 1);
    warn("reworded, still a finding\n");
    EXPECT_EQ(findings(), 2);
    say("Warning: an error message that begins so is no finding\n");
    say("%s", "Warning: nor as an argument\n");
    inform("Warning: nor an information line\n");
    EXPECT_EQ(findings(), 2);
    reset_messages(err, true);  // -q
    EXPECT_EQ(findings(), 0);
    inform("information kept back\n");
    warn("Warning: written under -q\n");
    say("error written under -q\n");
    EXPECT_EQ(findings(), 1);
    reset_messages(stderr);
    std::fclose(err);
    std::string text(buf, len);
    std::free(buf);
    EXPECT_EQ(text,
              "Warning: value too long in segment FTX at line 3\n"
              "reworded, still a finding\n"
              "Warning: an error message that begins so is no finding\n"
              "Warning: nor as an argument\n"
              "Warning: nor an information line\n"
              "Warning: written under -q\n"
              "error written under -q\n");
}

TEST(Unattended, NothingOutlivesARun) {
    const std::string unknown = "UNS+S'\nXYZ+1'\n", clean = "UNS+S'\n";
    EXPECT_EQ(invoke({"-q", "-strict", "-au", "-", "-"}, unknown).status, 2);
    Result after = invoke({"-strict", "-au", "-", "-"}, clean);
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.err, summary("level A - ", "compressed to uncompressed"));
    // A run that ends with status 1 leaves no finding behind either.
    EXPECT_EQ(invoke({"-strict", "-au", "-", "/nonexistent/dir/out"}, unknown).status, 1);
    EXPECT_EQ(invoke({"-strict", "-au", "-", "-"}, clean).status, 0);
}

TEST(Unattended, QuietStrictIsThePlainRunLessItsInformationOnTheCorpus) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        for (const std::string& command : COMMANDS) {
            std::string what = p.filename().string() + " " + command;
            Result plain = invoke({command, "-", "-"}, text);
            Result want = quiet_strict_from(plain);
            Result got = invoke({"-q", command, "-strict", "-", "-"}, text);
            EXPECT_EQ(got.status, want.status) << what;
            EXPECT_EQ(got.err, want.err) << what;
            EXPECT_TRUE(got.out == plain.out) << what << ": standard output differs";
        }
    }
}

}  // namespace
}  // namespace morvad::test
