// The command line read into Options: which arguments are paths, which of
// them are the input, the output and the unused ones, what stops the reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.hpp"

namespace morvad {
namespace {

// Checks how a command line is turned into Options, one invented argument list at a time. Read
// puts a program name ahead of the arguments, as main would receive them, and runs read_options in
// its constructor, so a test only inspects the finished result in o. The tests cover the choice of
// paths, the settings, the directory arguments, the conditions that end the reading early, and the
// help texts.
struct Read {
    std::vector<const char*> argv{"morvad"};
    Options o;
    explicit Read(std::vector<const char*> args) {
        argv.insert(argv.end(), args.begin(), args.end());
        o = read_options(static_cast<int>(argv.size()), argv.data());
    }
};

// Words are separated by one blank and an empty list gives "", so a list of unused arguments can
// be compared with a plain string and a failing case can print its arguments.
std::string joined(const std::vector<const char*>& v) {
    std::string s;
    for (const char* a : v) s += std::string(s.empty() ? "" : " ") + a;
    return s;
}

// The last two paths are input and output; earlier ones join the unknown words in unused. From x,
// y, a and b, a is read, b is written and "x y" is left over. A single path is the output, and the
// input stays null, which EXPECT_STREQ matches only with null.
TEST(Options, PathsInputOutputAndTheUnusedOnes) {
    struct Case {
        std::vector<const char*> args;
        const char* in;
        const char* out;
        std::string unused;
    };
    const Case cases[] = {
        {{"-au", "a", "b"}, "a", "b", ""},
        {{"-au", "-strikt", "a", "b"}, "a", "b", "-strikt"},
        {{"x", "-au", "y", "a", "-num", "b"}, "a", "b", "x y"},
        {{"-D", "D.96A", "-T", "f.txt", "a", "b"}, "a", "b", ""},  // values are no paths
        {{"-Dd96a", "-fR", "-", "-", "-"}, "-", "-", "-Dd96a -fR -"},  // no attached values, no grouping
        {{"-au", "b"}, nullptr, "b", ""},
        {{"-au"}, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        Read r(c.args);
        EXPECT_STREQ(r.o.in_path, c.in) << joined(c.args);
        EXPECT_STREQ(r.o.out_path, c.out) << joined(c.args);
        EXPECT_EQ(joined(r.o.unused), c.unused) << joined(c.args);
        EXPECT_EQ(r.o.stop, Stop::none) << joined(c.args);
    }
}

TEST(Options, EveryWordSetsItsSetting) {
    Read r({"-ub", "-@", "-M", "-f", "-0", "-num", "-R", "-I", "-X", "-q", "-strict", "a", "b"});
    const Settings& s = r.o.settings;
    EXPECT_EQ(r.o.command, Command::ub);
    EXPECT_TRUE(s.direction && s.at && s.cr && s.force && s.totals && s.remove_comments && s.interactive &&
                s.later_releases && s.quiet && s.strict);
    EXPECT_EQ(s.zero, '0');
    EXPECT_TRUE(same_seps(command_seps(r.o.command), LEVEL_B));
    // Paths alone show the defaults, so a setting that was on regardless would fail here.
    Read none({"a", "b"});
    EXPECT_EQ(none.o.command, Command::none);
    EXPECT_FALSE(none.o.settings.direction || none.o.settings.force || none.o.settings.later_releases);
    EXPECT_EQ(none.o.settings.zero, ' ');
}

TEST(Options, DirectoryArgumentsKeepTheirOrder) {
    Read r({"-T", "a.txt", "-D", "D.96A", "-T", "-X", "-au", "x", "y"});
    // ASSERT, because the indexing below needs three entries.
    ASSERT_EQ(r.o.directory.size(), 3u);
    EXPECT_EQ(r.o.directory[0].option, 'T');
    EXPECT_STREQ(r.o.directory[0].value, "a.txt");
    EXPECT_EQ(r.o.directory[1].option, 'D');
    EXPECT_STREQ(r.o.directory[2].value, "-X");
    // -X counts wherever it stands before -layout, also as the value of -T.
    EXPECT_TRUE(r.o.settings.later_releases);
    // Here -X follows -layout and so belongs to that command's own arguments.
    EXPECT_FALSE(Read({"-layout", "D.01B", "-X"}).o.settings.later_releases);
}

TEST(Options, WhatStopsTheReading) {
    Read second({"-D", "x", "-au", "-ua", "-D", "y"});
    EXPECT_EQ(second.o.stop, Stop::second_command);
    EXPECT_EQ(second.o.directory.size(), 1u);  // read before the second command only
    Read same({"-au", "-au"});
    EXPECT_EQ(same.o.stop, Stop::second_command);
    Read missing({"-au", "-T"});
    EXPECT_EQ(missing.o.stop, Stop::missing_value);
    EXPECT_STREQ(missing.o.missing, "usage: -T<file>\n");
    EXPECT_STREQ(Read({"-D"}).o.missing, "usage: -D<d>\n");
    EXPECT_STREQ(Read({"-c"}).o.missing, "usage: -c <tag>\n");
    // Reading ends at -c and its tag, so the two commands after it do not become a second_command
    // stop.
    Read tag({"x", "-c", "UNH", "-ua", "-ua"});
    EXPECT_EQ(tag.o.stop, Stop::tag_query);
    EXPECT_STREQ(tag.o.tag, "UNH");
    Read layout({"-q", "-layout", "D.96A", "BGM", "-au"});
    EXPECT_EQ(layout.o.stop, Stop::layout);
    // The three are D.96A, BGM and -au; -q came before -layout and is not counted.
    ASSERT_EQ(layout.o.rest_count, 3);
    EXPECT_STREQ(layout.o.rest[0], "D.96A");
    EXPECT_EQ(layout.o.command, Command::none);  // its arguments are its own
}

TEST(Options, UsageIsTheHeadOfTheHelp) {
    const std::string& usage = usage_text();
    const std::string& help = help_text();
    EXPECT_EQ(help.compare(0, usage.size(), usage), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(usage.rfind("\nusage: morvad [ -ab -ba -au -bu -ua -ub -@ -f ] <file in> <file out>\n", 0), 0u);
    EXPECT_EQ(usage.find("-X"), std::string::npos);  // the usage text names the original options only
    EXPECT_NE(help.find("      -strict   - exit with status 2"), std::string::npos);
}

}  // namespace
}  // namespace morvad
