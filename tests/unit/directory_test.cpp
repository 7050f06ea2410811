// Directory selection by name and by release code, and the tag lookup's dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "directory/in_force.hpp"
#include "directory/registry.hpp"
#include "directory/release.hpp"
#include "directory/release_name.hpp"
#include "directory/tag_index.hpp"
#include "io/messages.hpp"
#include "io/settings.hpp"
#include "harness.hpp"

namespace morvad::directory {
namespace {

// Each name goes through findTheDIREC, which returns 1 when it takes the name and leaves the
// choice in the globals DIREC, MSTYPEVER and DIRECNO. Blanks around the name and letter case do
// not matter, but the prefix does: "D.96A" is taken and plain "96A" is refused.
TEST(Registry, NamesSelectReleases) {
    struct Case {
        const char* name;
        int result;
        const char* direc;
        const char* version;
        int code;
    };
    // S.93A and I.93A share code 5 with different versions: only the S name sets MSTYPEVER. The
    // 91.1 form has no letter prefix and loses its dot, so DIREC becomes "911".
    const Case cases[] = {
        {"D.96A", 1, "96A", "", 10}, {"d.96a", 1, "96A", "", 10}, {"  D.96A  ", 1, "96A", "", 10},
        {"S.93A", 1, "93A", "S", 5}, {"91.1", 1, "911", "", 1},   {"D.99A", 1, "99A", "", 16},
        {"I.97B", 1, "97B", "", 13}, {"I.93A", 1, "93A", "", 5},  {"96A", 0, "", "", 0},
        {"IXY", 0, "", "", 0},       {"", 0, "", "", 0},
    };
    for (const Case& c : cases) {
        // Without a fresh start, a refused name could not be told from one that left the previous
        // case's choice standing, since the refusals expect an empty DIREC and code 0.
        reset();
        EXPECT_EQ(findTheDIREC(c.name), c.result) << c.name;
        EXPECT_STREQ(DIREC, c.direc) << c.name;
        EXPECT_STREQ(MSTYPEVER, c.version) << c.name;
        EXPECT_EQ(DIRECNO, c.code) << c.name;
    }
    // A 1,000-character name is cut to 24 characters and not supported.
    reset();
    EXPECT_EQ(findTheDIREC(std::string(1000, 'D').c_str()), 0);
}

using test::invoke;
using test::summary;

// The releases after D.99A are known only under -X; their codes follow 99A.
TEST(Registry, LaterReleasesOnRequest) {
    struct Case {
        const char* name;
        int later;  // -X
        int result;
        const char* direc;
        int code;
    };
    // From 00A on the codes run two a year: 18 + 2 * 18 = 54 for 18A, 18 + 2 * 22 = 62 for 22A.
    // 23B is no known release and takes no code, so 24A follows 23A (64) directly with 65, not 66.
    // A new release put in between would shift the later codes.
    const Case cases[] = {
        {"D.99B", 0, 0, "", 0},     {"D.99B", 1, 1, "99B", 17}, {"D.00A", 1, 1, "00A", 18},
        {"d.01b", 1, 1, "01B", 21}, {"I.01B", 1, 1, "01B", 21}, {"D.18A", 1, 1, "18A", 54},
        {"D.01B", 0, 0, "", 0},     {"I.01B", 0, 0, "", 0},     {"D.18B", 1, 1, "18B", 55},
        {"D.21B", 1, 1, "21B", 61}, {"I.21B", 1, 1, "21B", 61}, {"D.22A", 1, 1, "22A", 62},
        {"I.22A", 1, 1, "22A", 62}, {"D.24A", 1, 1, "24A", 65}, {"D.23B", 1, 0, "", 0},
        {"D.24A", 0, 0, "", 0},     {"D.25A", 1, 0, "", 0},
        {"D.96A", 1, 1, "96A", 10}, {"S.93A", 1, 1, "93A", 5},  {"01B", 1, 0, "", 0},
    };
    for (const Case& c : cases) {
        // The argument stands for -X, so one name can be tried with the later releases shut out
        // and let in: D.01B gives 0 and then code 21.
        reset(c.later != 0);
        EXPECT_EQ(findTheDIREC(c.name), c.result) << c.name << " " << c.later;
        EXPECT_STREQ(DIREC, c.direc) << c.name << " " << c.later;
        EXPECT_EQ(DIRECNO, c.code) << c.name << " " << c.later;
    }
    char* buf = nullptr;
    std::size_t len = 0;
    // The messages are collected in memory. open_memstream allocates and grows the buffer itself,
    // and buf and len may be read only after a flush or close, which is why the text is compared
    // at the very end.
    std::FILE* err = open_memstream(&buf, &len);
    reset_messages(err);
    // Without -X a later release is pointed to -X once a run, by an
    // information line that is no finding.
    reset(false);
    findDirec("01B");
    EXPECT_EQ(DIRECNO, 0);
    // Two lines have been written by now, the warning and the pointer to -X, but only the warning
    // counts.
    EXPECT_EQ(findings(), 1);
    // A known release in between must not bring the pointer back: the second 01B below gives its
    // warning alone.
    findDirec("96A");
    findDirec("01B");
    findDirec("77X");
    reset(true);
    findDirec("01B");
    EXPECT_EQ(DIRECNO, 21);
    findDirec("99A");
    EXPECT_EQ(DIRECNO, 16);
    findDirec("23A");
    EXPECT_EQ(DIRECNO, 64);
    findDirec("23B");
    EXPECT_EQ(DIRECNO, 0);
    // A reset starts a new run, so the pointer to -X is due again: the next 01B writes both lines.
    reset(false);
    findDirec("01B");
    // The five are 01B twice, 77X, 23B under -X, and 01B again after the reset. The two pointer
    // lines are left out of the count.
    EXPECT_EQ(findings(), 5);
    // Quiet mode drops the information line but keeps the warning, so the expected text ends in a
    // lone warning for 01B.
    reset_messages(err, true);  // -q
    reset(false);
    findDirec("01B");
    // Messages must go back to stderr before the stream is closed, or a later message would be
    // written to a closed FILE.
    reset_messages(stderr);
    std::fclose(err);
    EXPECT_EQ(std::string(buf, len),
              "Warning: I don't know of directory '01B'\n"
              "Directory '01B' is known with -X\n"
              "Warning: I don't know of directory '01B'\n"
              "Warning: I don't know of directory '77X'\n"
              "Warning: I don't know of directory '23B'\n"
              "Warning: I don't know of directory '01B'\n"
              "Directory '01B' is known with -X\n"
              "Warning: I don't know of directory '01B'\n");
    // The memory behind open_memstream belongs to the caller once the stream is closed, and it
    // must be released with free, not delete.
    std::free(buf);
}

// -X holds for its own run only.
TEST(Registry, LaterReleasesForOneRunOnly) {
    const std::string in = "UNH+1+ORDERS:D:01B:UN'\n";
    const std::string news = "New directory (UNH.0052) 'D' detected (message 1, line 1)\n"
                             "New directory (UNH.0054) '01B' detected (message 1, line 1)\n";
    const std::string au = summary("level A - ", "compressed to uncompressed");
    const std::string open = "Warning: the input ends inside the message of line 1 (no UNT)\n";
    // The order matters: the run with -X comes first, so a setting that outlived its run would
    // silence the warning expected from the second one.
    EXPECT_EQ(invoke({"-au", "-", "-", "-X"}, in).err, au + news + open);
    EXPECT_EQ(invoke({"-au", "-", "-"}, in).err,
              au + news + "Warning: I don't know of directory '01B'\nDirectory '01B' is known with -X\n" + open);
    // A name refused on the command line stops the run before the conversion summary, so this line
    // is the whole error output.
    EXPECT_EQ(invoke({"-au", "-D", "D.01B", "-", "-"}, in).err, "directory D.01B not supported\n");
}

// Unlike findTheDIREC, findDirec takes the bare code as it stands: "96a" is not folded to "96A".
// The failed search also drops the release chosen before, so DIRECNO goes from 10 to 0 rather than
// staying.
TEST(Registry, UnknownReleaseCodeWarnsAndClears) {
    reset();
    findDirec("96A");
    EXPECT_EQ(DIRECNO, 10);
    findDirec("96a");
    EXPECT_EQ(DIRECNO, 0);
}

// Tags are sought in the release in force, under -I in its interactive table too, and then in the
// default table with a warning. A tag missing there as well ends the conversion with nothing
// written.
TEST(Lookup, ReleaseInForceDefaultTableAndWarnings) {
    struct Case {
        std::vector<std::string> args;
        std::string in;
        std::string err_after_summary;
        // Two values are special: npos means that no output at all is expected, and 0 means that
        // the output is not checked.
        std::size_t out_len;  // length of the first output line, line feed excluded
    };
    const std::string W = "Warning: tag ";
    // The lengths are sums of the tag and its field widths, and they show which table was used:
    // ARR takes 3 + 12 + 6 + 350000 = 350021 characters under D.95A but 56 by default. TMP is 12
    // wide either way, so there only the warning tells 96A from 96B.
    const Case cases[] = {
        {{"-D", "D.96A"}, "TMP+1'", W + "TMP not found in directory 96A at line 1 (using default)\n", 3 + 3 + 3 + 3},
        {{"-D", "D.96B"}, "TMP+1'", "", 3 + 3 + 3 + 3},
        {{"-D", "D.96A"}, "UNB+UNOA:1'", "Warning: the input ends inside the interchange of line 1 (no UNZ)\n", 0},
        {{"-D", "D.98B"}, "RFF+ON:1'", W + "RFF not found in directory 98B at line 1 (using default)\n", 3 + 3 + 35 + 6},
        {{"-D", "D.97B"}, "DSG+1'",
         W + "DSG not found in directory 97B at line 1 (using default)\n"
             "Can't uncompress/compress tag 'DSG' (line 1), tag is unknown to me\n",
         std::string::npos},
        {{"-D", "D.95A"}, "ARR+1'", "", 3 + 12 + 6 + 100 * 100 * 35},
        {{}, "ARR+1'", "", 56},
        {{"-D", "D.97B", "-I"}, "HDI+1'\nBGM+1'", "", 3 + 512 + 17 + 3 + 3 + 35},
        {{"-D", "D.97B"}, "HDI+1'",
         W + "HDI not found in directory 97B at line 1 (using default)\n"
             "Can't uncompress/compress tag 'HDI' (line 1), tag is unknown to me\n",
         std::string::npos},
        {{"-D", "D.96A", "-I"}, "HDI+1'",
         W + "HDI not found in directory 96A at line 1 (using default)\n"
             "Can't uncompress/compress tag 'HDI' (line 1), tag is unknown to me\n",
         std::string::npos},
        {{"-D", "D.99A", "-I"}, "ASD+1'", "", 3 + 35 + 35 + 15 + 3 + 7 + 15 + 15 + 25 + 15},
        {{"-D", "S.93A"}, "AGR+1'", W + "AGR not found in directory 93A at line 1 (using default)\n", 3 + 3 * 4 + 70 + 3},
        {{}, "XYZ",
         "Can't uncompress/compress tag 'XYZ' (line 1), tag is unknown to me\n"
         "Warning: the input holds no segment\n",
         std::string::npos},
        {{"-D", "D.96A"}, "\nXYZ",
         W + "XYZ not found in directory 96A at line 2 (using default)\n"
             "Can't uncompress/compress tag 'XYZ' (line 2), tag is unknown to me\n"
             "Warning: the input holds no segment\n",
         std::string::npos},
        {{"-D", "D.96A"}, "UNA:+.? '", "Can't uncompress/compress tag 'UNA' (line 1), tag is unknown to me\n",
         std::string::npos},
        // 91.2 converts UNH with its own entry and tracks nothing
        {{"-D", "91.2"}, "UNH+1+ORDERS:D:96A:UN'", "Warning: the input ends inside the message of line 1 (no UNT)\n",
         75},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "-au");
        args.push_back("-");
        args.push_back("-");
        test::Result r = invoke(args, c.in);
        // An unknown tag is reported on the error output only; the exit status stays 0 in those
        // cases too.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, summary("level A - ", "compressed to uncompressed") + c.err_after_summary) << c.in;
        if (c.out_len == std::string::npos) {
            EXPECT_EQ(r.out, "") << c.in;
        } else if (c.out_len > 0) {
            // The position of the first line feed is the length of the first line. With no line
            // feed find returns npos, which never equals the length expected here, so the check
            // fails.
            EXPECT_EQ(r.out.find('\n'), c.out_len) << c.in;
        }
    }
}

// A header is compared with what is in force, and only a changed field is announced. The whole
// error text is compared, so the silence of message 2 is tested as well.
TEST(Header, MessageHeadersSwitchTheRelease) {
    std::string in =
        "UNH+1+ORDERS:D:96A:UN'\nTMP+1'\n"  // 96A lacks TMP
        "UNH+2+ORDERS:D:96A:UN'\n"          // nothing new
        "UNH+3+ORDERS:S:93A:UN'\nAGR+1'\n"  // S.93A lacks AGR
        "UNH+4+ORDERS:D: 93a :UN'\nAGR+1'\n"
        "UNH+5+ORDERS:D::UN'\n";
    test::Result r = invoke({"-au", "-", "-"}, in);
    // In message 4 the release " 93a " is trimmed and upper-cased to 93A, so only the change from
    // S to D is news, though its five characters still overrun the width of 3. AGR then converts
    // without a warning, because D.93A has it where S.93A does not. Message 5 keeps D and has an
    // empty release, which is news and unknown.
    EXPECT_EQ(r.err, summary("level A - ", "compressed to uncompressed") +
                         "New directory (UNH.0052) 'D' detected (message 1, line 1)\n"
                         "New directory (UNH.0054) '96A' detected (message 1, line 1)\n"
                         "Warning: tag TMP not found in directory 96A at line 2 (using default)\n"
                         "New directory (UNH.0052) 'S' detected (message 3, line 4)\n"
                         "New directory (UNH.0054) '93A' detected (message 3, line 4)\n"
                         "Warning: tag AGR not found in directory 93A at line 5 (using default)\n"
                         "New directory (UNH.0052) 'D' detected (message 4, line 6)\n"
                         "Warning: value too long in segment 'UNH' at line 6 (element 2, component 3: 5 characters, "
                         "width 3)\n"
                         "New directory (UNH.0054) '' detected (message 5, line 8)\n"
                         "Warning: I don't know of directory ''\n"
                         "Warning: the input ends inside the message of line 8 (no UNT)\n");
    // -f turns an empty release into "-"; -D D.96A with a 96A header is no news.
    r = invoke({"-au", "-f", "-D", "D.96A", "-", "-"}, "UNH+1+ORDERS:D:96A:UN'\nUNH+2+ORDERS:D::UN'\n");
    EXPECT_EQ(r.err, summary("level A - ", "compressed to uncompressed") +
                         "New directory (UNH.0052) 'D' detected (message 1, line 1)\n"
                         "New directory (UNH.0054) '-' detected (message 2, line 2)\n"
                         "Warning: I don't know of directory '-'\n"
                         "Warning: the input ends inside the message of line 2 (no UNT)\n");
}

// Every table's name, as -D and -layout give it, chooses the same built-in
// table in both: -layout shows what a conversion under -D (and -I) asks.
TEST(InForce, LayoutAndConversionChooseAlike) {
    for (std::size_t i = 0; i < TABLE_COUNT; ++i) {
        const std::string name = all_tables[i]->name;
        ReleaseTables rt;
        // The tables come back in the order of search: the named one first, the default table
        // last. Later releases are let in here, as they are by reset(true) below, so that both
        // sides know the same names.
        ASSERT_TRUE(find_release(name.c_str(), true, rt)) << name;
        EXPECT_EQ(rt.tables[0], all_tables[i]) << name;
        EXPECT_EQ(rt.tables[rt.count - 1], &default_table) << name;
        // The default table is where a search ends and not a release that findTheDIREC could
        // select, so there is nothing more to compare.
        if (all_tables[i] == &default_table) continue;
        reset(true);
        const bool interactive = name[0] == 'I';
        std::string direc = name;
        // An interactive table is reached through its release: for I.97B the name D.97B is
        // selected, which must set the interactive table as well as the release's own.
        if (interactive) direc[0] = 'D';
        ASSERT_EQ(findTheDIREC(direc.c_str()), 1) << name;
        // slot_tables runs parallel to all_tables, so one index serves both; reordering only one
        // of them breaks this check.
        EXPECT_EQ(interactive ? tables_in_force.interactive : tables_in_force.release, &slot_tables[i]) << name;
        // An interactive name: then the release's own table, as under -I.
        if (interactive) {
            // The three are the interactive table, the release's own table and the default table.
            ASSERT_EQ(rt.count, 3) << name;
            const std::size_t d = std::find(all_tables, all_tables + TABLE_COUNT, rt.tables[1]) - all_tables;
            EXPECT_EQ(tables_in_force.release, &slot_tables[d]) << name;
        }
    }
    // The last table's selection would otherwise stay in the globals for the tests that follow in
    // the same process.
    reset();
}

// resolve_release expects a name already cleaned: "d.96a" is NONE here, though findTheDIREC takes
// it. A name that is not resolved has code 0, and so does DEFAULT, so the kind and not the code
// tells them apart.
TEST(InForce, OneResolverOfReleaseNames) {
    struct Case {
        const char* name;
        bool later;
        ReleaseName::Kind kind;
        int code;
    };
    const Case cases[] = {
        {"D.96A", false, ReleaseName::RELEASE, 10}, {"91.1", false, ReleaseName::RELEASE, 1},
        {"S.93A", false, ReleaseName::VERSION, 5},  {"I.97B", false, ReleaseName::INTERACTIVE, 13},
        {"I.96A", false, ReleaseName::INTERACTIVE, 10},  // no interactive table of its own
        {"DEFAULT", false, ReleaseName::DEFAULT, 0}, {"D.01B", false, ReleaseName::NONE, 0},
        {"D.01B", true, ReleaseName::RELEASE, 21},  {"I.01B", true, ReleaseName::INTERACTIVE, 21},
        {"I.", false, ReleaseName::NONE, 0},        {"I.S.93A", false, ReleaseName::NONE, 0},
        {"d.96a", false, ReleaseName::NONE, 0},     {"96A", false, ReleaseName::NONE, 0},
        {"", false, ReleaseName::NONE, 0},
    };
    for (const Case& c : cases) {
        const ReleaseName r = resolve_release(c.name, c.later);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
    }
}

TEST(ReleaseName, CleanNameTrimsBlanksAndUpperCases) {
    const std::pair<std::string, std::string> cases[] = {
        {"  d.96a  ", "D.96A"}, {"D.96A", "D.96A"}, {"", ""}, {"   ", ""},
        {"\tD.96A", "\tD.96A"},  // only blanks are trimmed
        {" i . 97b ", "I . 97B"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(clean_name(in), out) << in;
    char text[TEXTLEN];
    // The cut to 24 characters comes before the trimming. The first 24 end in the blank after
    // "than", and losing the two leading blanks and that one leaves 21. Trimming first would have
    // let "TW" in at the end.
    take_name(text, "  d.96a   and more than twenty-four", 1000);
    EXPECT_STREQ(text, "D.96A   AND MORE THAN");
}

// Each letter counts from A = 0 and takes five bits, the first letter lowest. UNH gives 20 + 416 +
// 7168 = 7604.
TEST(TagIndex, FirstLetterLowest) {
    static_assert(tag_index('A', 'A', 'A') == 0);
    static_assert(tag_index('B', 'A', 'A') == 1 && tag_index('A', 'B', 'A') == 32 && tag_index('A', 'A', 'B') == 1024);
    // ZZZ has the highest index, 26425, so an array indexed by tag needs one entry more than
    // MAX_TAG_INDEX. Five bits hold 32 values for 26 letters, which leaves gaps between the used
    // indexes.
    static_assert(MAX_TAG_INDEX == 25 + 32 * 25 + 1024 * 25);
    EXPECT_EQ(tag_index('U', 'N', 'H'), 20 + 32 * 13 + 1024 * 7);
}

}  // namespace
}  // namespace morvad::directory
