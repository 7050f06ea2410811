// -cobol: the copybook's entries stay within column 72 and wrap where they
// would pass it; names take three digits where a record's count passes 99; a
// caller's leading entries come first in every record; every field of
// -layout has its entry, in the same order and width.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "convert/layout_cobol.hpp"
#include "convert/layout_select.hpp"
#include "harness.hpp"

namespace morvad::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CobolEntry, LevelsStartAtTheirColumns) {
    std::string out;
    convert::cobol_entry(out, 1, "BGM-REC", "");
    convert::cobol_entry(out, 5, "BGM-CTX", "");
    convert::cobol_entry(out, 10, "BGM-LEVEL", "OCCURS 8");
    convert::cobol_entry(out, 15, "BGM-SG", "PIC 9(3)");
    EXPECT_EQ(out,
              "       01 BGM-REC.\n"
              "           05 BGM-CTX.\n"
              "               10 BGM-LEVEL OCCURS 8.\n"
              "                   15 BGM-SG PIC 9(3).\n");
}

// Where the next word would pass column 72 it begins the next line, four
// columns in from the entry; a word that just fits stays.
TEST(CobolEntry, WrapsAtColumn72) {
    struct Case {
        std::string name, clause, want;
    } cases[] = {
        // "05 " at column 12, the name to column 61, " PIC" to 65, " X(3)." to 71
        {std::string(47, 'N'), "PIC X(3)", "           05 " + std::string(47, 'N') + " PIC X(3).\n"},
        // one column more: the picture's last word to 73, so it moves
        {std::string(49, 'N'), "PIC X(3)", "           05 " + std::string(49, 'N') + " PIC\n               X(3).\n"},
        {std::string(54, 'N'), "PIC X(16384)",
         "           05 " + std::string(54, 'N') + " PIC\n               X(16384).\n"},
        {std::string(58, 'N'), "PIC X(1)", "           05 " + std::string(58, 'N') + "\n               PIC X(1).\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        convert::cobol_entry(out, 5, c.name, c.clause);
        EXPECT_EQ(out, c.want) << c.name.size();
        for (const std::string& line : lines_of(out)) EXPECT_LE(line.size(), 72u) << line;
    }
}

// The cells of a -layout row; a quoted cell may hold commas.
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> c(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '"') {
            if (quoted && i + 1 < row.size() && row[i + 1] == '"') c.back() += row[++i];
            else quoted = !quoted;
        } else if (row[i] == ',' && !quoted) {
            c.emplace_back();
        } else {
            c.back() += row[i];
        }
    }
    return c;
}

// Every field of -layout has its entry, in the same order, with its width,
// after a comment line with its facts (cut at column 72: COT has longer
// ones); the tag is the first entry of every record.
TEST(CobolCopybook, EveryFieldOfTheLayout) {
    Result layout = invoke({"-layout", "D.96A", "UNH", "ARR", "BGM", "COT", "TMD"}, "");
    Result cobol = invoke({"-cobol", "D.96A", "UNH", "ARR", "BGM", "COT", "TMD"}, "");
    ASSERT_EQ(layout.status, 0);
    ASSERT_EQ(cobol.status, 0) << cobol.err;
    std::vector<std::string> want;
    std::string tag;
    for (const std::string& row : lines_of(layout.out)) {
        std::vector<std::string> c = cells_of(row);
        ASSERT_EQ(c.size(), 13u) << row;
        if (c[0] == "release") continue;
        if (c[1] != tag) {
            tag = c[1];
            want.push_back("01 " + tag + "-REC.");
            want.push_back("05 " + tag + "-TAG PIC X(3).");
        }
        // ARR counts 101 elements and 100 components: three digits for both.
        int digits = tag == "ARR" ? 3 : 2;
        char name[32];
        std::snprintf(name, sizeof name, "%s-E%0*d-C%0*d", tag.c_str(), digits, std::stoi(c[3]), digits,
                      std::stoi(c[4]));
        std::string facts = "* " + c[9] + " " + c[10] + " " + c[11] + " " + c[12];
        want.push_back(facts.substr(0, 72 - 6));
        want.push_back(std::string("05 ") + name + " PIC X(" + c[6] + ").");
    }
    std::vector<std::string> got;
    bool records = false;
    for (const std::string& line : lines_of(cobol.out)) {
        EXPECT_LE(line.size(), 72u) << line;
        records = records || line.rfind("       01 ", 0) == 0;
        if (!line.empty() && records) got.push_back(line.substr(line.find_first_not_of(' ')));
    }
    EXPECT_EQ(got, want);
    EXPECT_NE(cobol.out.find("\n      * ? ? ? ?\n           05 TMD-E01-C01 PIC X(3).\n"), std::string::npos);
    EXPECT_NE(cobol.out.find("ARR-E101-C100 PIC X(35)."), std::string::npos);
}

// Without tags, one record for every tag -layout lists: the release's own
// and the service segments it takes from the default table.
TEST(CobolCopybook, WithoutTagsTheRecordsOfTheLayout) {
    for (const char* release : {"D.96A", "91.1"}) {
        Result layout = invoke({"-layout", release}, "");
        Result cobol = invoke({"-cobol", release}, "");
        ASSERT_EQ(cobol.status, 0) << cobol.err;
        std::vector<std::string> want, got;
        for (const std::string& row : lines_of(layout.out))
            if (row.compare(row.find(',', row.find(',') + 1), 3, ",1,") == 0)
                want.push_back("01 " + row.substr(row.find(',') + 1, 3) + "-REC.");
        for (const std::string& line : lines_of(cobol.out))
            if (line.rfind("       01 ", 0) == 0) got.push_back(line.substr(7));
        EXPECT_EQ(got, want) << release;
        for (const char* service : {"01 UNB-REC.", "01 UNH-REC.", "01 UNT-REC.", "01 UNZ-REC."})
            EXPECT_NE(std::find(got.begin(), got.end(), service), got.end()) << release << " " << service;
    }
}

void context_group(std::string& out, const char* tag) {
    convert::cobol_entry(out, 5, std::string(tag) + "-CTX", "");
    convert::cobol_entry(out, 10, std::string(tag) + "-MSG", "PIC 9(6)");
}

// Leading entries come right after each 01 line, named for its tag; a tag
// given twice is one record.
TEST(CobolCopybook, LeadingEntriesInEveryRecord) {
    convert::LayoutChoice choice;
    const char* tags[] = {"UNS", "uns", "CNT"};
    ASSERT_TRUE(convert::choose_layout("default", 3, tags, false, choice));
    std::string out;
    convert::layout_cobol(choice, "morvad 0.0", out, context_group);
    std::string body = out.substr(out.find("\n\n"));
    EXPECT_EQ(body,
              "\n\n"
              "       01 UNS-REC.\n"
              "           05 UNS-CTX.\n"
              "               10 UNS-MSG PIC 9(6).\n"
              "           05 UNS-TAG PIC X(3).\n"
              "      * 0081 a1 M SECTION IDENTIFICATION\n"
              "           05 UNS-E01-C01 PIC X(1).\n"
              "\n"
              "       01 CNT-REC.\n"
              "           05 CNT-CTX.\n"
              "               10 CNT-MSG PIC 9(6).\n"
              "           05 CNT-TAG PIC X(3).\n"
              "      * C270/6069 an..3 M/M Control qualifier\n"
              "           05 CNT-E01-C01 PIC X(3).\n"
              "      * C270/6066 n..18 M/M Control value\n"
              "           05 CNT-E01-C02 PIC X(18).\n"
              "      * C270/6411 an..3 M/C Measure unit qualifier\n"
              "           05 CNT-E01-C03 PIC X(3).\n");
    EXPECT_NE(out.find("written by morvad 0.0 (-cobol)."), std::string::npos);
}

}  // namespace
}  // namespace morvad::test
