// The built-in segment tables against their data files, read at test time
// from MORVAD_DATA_DIR (data/directories).
#include "directory/tables.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifndef MORVAD_DATA_DIR
#error "MORVAD_DATA_DIR must name the data/directories folder"
#endif

namespace {

using namespace morvad::directory;

// Only the first three characters are read, so a whole definition line may be passed as well as a
// bare tag, but a shorter text would be read past its end. The call is qualified because this
// overload hides the directory's three-letter one from unqualified lookup.
int tag_index(std::string_view tag) { return morvad::directory::tag_index(tag[0], tag[1], tag[2]); }

// Undoes tag_index: each letter takes five bits, the first letter lowest. For 69, 69 % 32 is 5
// (F), 69 / 32 % 32 is 2 (C) and 69 / 1024 is 0 (A), giving "FCA". The index must not be negative.
std::string tag_of(int index) {
    return {static_cast<char>('A' + index % 32), static_cast<char>('A' + index / 32 % 32),
            static_cast<char>('A' + index / 1024)};
}

// Tag, "++", then "+" or ":" before each type letter A, a, N, n (and F, the
// build's mark of a fixed-length N) and its width, then "'".
bool well_formed(std::string_view d) {
    // Eight characters is the shortest form, as in "UST++n2'". The test also makes the fixed reads
    // of d[0] to d[4] below valid.
    if (d.size() < 8) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (d[i] < 'A' || d[i] > 'Z') return false;
    }
    if (d[3] != '+' || d[4] != '+') return false;
    // Starts on the second "+", which doubles as the separator of the first field, so the loop
    // treats every field alike.
    std::size_t i = 4;
    while (i < d.size() && d[i] != '\'') {
        if (d[i] != '+' && d[i] != ':') return false;
        ++i;
        // The end is tested first, so a text that stops right after a separator fails without
        // being read past its end.
        if (i == d.size() || std::strchr("AaNnF", d[i]) == nullptr) return false;
        ++i;
        const std::size_t digits = i;
        while (i < d.size() && d[i] >= '0' && d[i] <= '9') ++i;
        // A type letter needs at least one digit after it; the value of the width is not judged
        // here.
        if (i == digits) return false;
    }
    // The loop stops at the first "'" or at the end. Only a "'" in the last place passes: text
    // after it leaves i too small, and a missing one leaves i equal to d.size().
    return i == d.size() - 1;
}

// A built-in definition as its data file has it: F (a fixed-length number,
// marked by the build) is the file's N.
std::string as_in_file(std::string_view def) {
    std::string text(def);
    // Position 5 is the first type letter, so the F of a tag such as FCA is never touched and
    // text[i - 1] always exists. "TMP++A3+F3:A3'" becomes "TMP++A3+N3:A3'".
    for (std::size_t i = 5; i < text.size(); ++i)
        if (text[i] == 'F' && (text[i - 1] == '+' || text[i - 1] == ':')) text[i] = 'N';
    return text;
}

// A file that cannot be opened gives an empty list, which the caller has to tell apart from a
// table.
std::vector<std::string> read_lines(const std::string& name) {
    std::ifstream in(std::string(MORVAD_DATA_DIR) + "/" + name + ".txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the "\n", and the binary mode leaves a "\r" in place, so it is
        // dropped here to let files with either line end compare equal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(Tables, ListedInOrderWithTheirSizes) {
    struct Expected {
        const Table* table;
        const char* name;
        std::size_t count;
    };
    // The rows stand in the order of all_tables, since row i is compared with element i.
    const Expected expected[24] = {
        {&dir911, "91.1", 78},     {&dir912, "91.2", 73},     {&dir921, "92.1", 88},
        {&dir932, "93.2", 74},     {&dirD_93A, "D.93A", 89},  {&dirS_93A, "S.93A", 88},
        {&dirD_94A, "D.94A", 92},  {&dirD_94B, "D.94B", 89},  {&dirD_95A, "D.95A", 107},
        {&dirD_95B, "D.95B", 125}, {&dirD_96A, "D.96A", 125}, {&dirD_96B, "D.96B", 133},
        {&dirD_97A, "D.97A", 135}, {&dirD_97B, "D.97B", 133}, {&dirD_98A, "D.98A", 136},
        {&dirD_98B, "D.98B", 141}, {&dirD_99A, "D.99A", 147}, {&dirI_96B, "I.96B", 32},
        {&dirI_97A, "I.97A", 32},  {&dirI_97B, "I.97B", 41},  {&dirI_98A, "I.98A", 42},
        {&dirI_98B, "I.98B", 43},  {&dirI_99A, "I.99A", 49},  {&default_table, "default", 147},
    };
    for (std::size_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(expected[i].name);
        // Compares addresses, so a copy of a table with the same name and count would not pass.
        // D.99A and default, both with 147 entries, are told apart by this and by the name.
        EXPECT_EQ(all_tables[i], expected[i].table);
        EXPECT_STREQ(all_tables[i]->name, expected[i].name);
        EXPECT_EQ(all_tables[i]->count, expected[i].count);
    }
}

// After the built-in set: the releases D.99B to D.24A, then the interactive
// tables I.99B to I.21B (D.22A on have none), in calendar order, with the
// entry counts of the sources.
TEST(Tables, LaterReleasesFollowTheBuiltInSet) {
    // Elements without an initializer are zero, and zero is read below as the count that holds for
    // all later releases: 156 here, 77 for the interactive tables.
    const int batch[49] = {152, 157, 158, 158, 158, 158, 155, 155, 155};  // 99B to 03B, then 156
    const int interactive[45] = {63, 72, 76, 75, 75};                      // 99B to 01B, then 77
    std::vector<std::string> codes = {"99B"};
    for (int year = 0; year <= 24; ++year)
        for (const char* half : {"A", "B"})
            if (year < 23 || *half == 'A') {  // no D.23B, and D.24A is the last
                char code[16];
                std::snprintf(code, sizeof code, "%02d%s", year, half);
                codes.push_back(code);
            }
    // 99B, two halves for each of the years 00 to 22, then 23A and 24A: 1 + 46 + 2 = 49. These
    // three checks are fatal because the loop below indexes codes and all_tables by the same
    // numbers.
    ASSERT_EQ(codes.size(), 49u);
    ASSERT_EQ(EARLY_TABLES, 24u);
    ASSERT_EQ(TABLE_COUNT, 24u + 49 + 45);
    for (std::size_t i = 0; i < 49; ++i) {
        SCOPED_TRACE(codes[i]);
        const Table* d = all_tables[24 + i];
        EXPECT_EQ(std::string(d->name), "D." + codes[i]);
        EXPECT_EQ(d->count, static_cast<std::size_t>(batch[i] != 0 ? batch[i] : 156));
        // Both families start at 99B, so codes[i] serves both. The interactive one ends with
        // codes[44], which is 21B.
        if (i >= 45) continue;
        const Table* in = all_tables[24 + 49 + i];
        EXPECT_EQ(std::string(in->name), "I." + codes[i]);
        EXPECT_EQ(in->count, static_cast<std::size_t>(interactive[i] != 0 ? interactive[i] : 77));
    }
    // Ties some named objects to their places, which the names alone do not: 01B is codes[4], 18A
    // is codes[37] and 24A is codes[48].
    EXPECT_EQ(&dirD_01B, all_tables[24 + 4]);
    EXPECT_EQ(&dirD_18A, all_tables[24 + 37]);
    EXPECT_EQ(&dirD_24A, all_tables[24 + 48]);
    EXPECT_EQ(&dirI_21B, all_tables[24 + 49 + 44]);
}

// Every file of data/directories is a table, and (when the shared folder is
// at hand) the same as the source it was copied from.
TEST(Tables, EveryDataFileIsATable) {
    std::set<std::string> names;
    for (const Table* table : all_tables) names.insert(table->name);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MORVAD_DATA_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        ++files;
        // stem() removes only the last extension, so "D.96A.txt" gives "D.96A", the table's name.
        EXPECT_TRUE(names.count(entry.path().stem().string())) << entry.path();
    }
    // File names are distinct and each was looked up among the table names, so equal numbers also
    // mean that no table lacks its file.
    EXPECT_EQ(files, TABLE_COUNT);

#ifdef MORVAD_SHARED_DIR
    const std::filesystem::path shared = std::filesystem::path(MORVAD_SHARED_DIR) / "directories";
    // The skip leaves the test at this point, after the checks on the data folder have already
    // run.
    if (!std::filesystem::is_directory(shared)) GTEST_SKIP() << "no " << shared;
    for (const std::string& name : names) {
        std::ifstream a(std::string(MORVAD_DATA_DIR) + "/" + name + ".txt", std::ios::binary);
        std::ifstream b(shared / (name + ".txt"), std::ios::binary);
        std::string ta((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        std::string tb((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ta, tb) << name;
    }
#endif
}

// Same tags, same texts, sorted by tag index; every other tag is absent.
TEST(Tables, EachTableEqualsItsDataFile) {
    for (const Table* table : all_tables) {
        SCOPED_TRACE(table->name);
        const std::vector<std::string> lines = read_lines(table->name);
        ASSERT_FALSE(lines.empty()) << "cannot read " << MORVAD_DATA_DIR << "/" << table->name
                                    << ".txt";
        EXPECT_EQ(table->count, lines.size());

        for (std::size_t i = 0; i < table->count; ++i) {
            const Entry& e = table->entries[i];
            if (i > 0) {
                // Strictly less, so a repeated tag fails as well as a wrong order.
                EXPECT_LT(table->entries[i - 1].index, e.index) << "at entry " << i;
            }
            const std::string_view def = e.definition();
            EXPECT_EQ(def.substr(0, 3), tag_of(e.index)) << def.substr(0, 60);
            EXPECT_TRUE(well_formed(def)) << def.substr(0, 60);
        }

        std::set<int> present;
        for (const std::string& line : lines) {
            // Fatal, because tag_index needs the three capital letters that this check
            // establishes.
            ASSERT_TRUE(well_formed(line)) << line.substr(0, 60);
            const int index = tag_index(line);
            EXPECT_TRUE(present.insert(index).second) << "repeated tag " << line.substr(0, 3);
            const char* found = find(*table, index);
            ASSERT_NE(found, nullptr) << line.substr(0, 3);
            // The built-in text is turned back into the file's spelling, not the reverse, because
            // the file's N does not show which numbers are of fixed length.
            EXPECT_EQ(as_in_file(found), line);
        }
        std::string found_but_absent;
        for (int index = 0; index <= tag_index("ZZZ"); ++index) {
            // Five bits hold 32 values but there are only 26 letters, so remainders 26 to 31 name
            // no tag and are passed over. The third letter needs no such test, as the loop ends at
            // ZZZ, 26425.
            if (index % 32 < 26 && index / 32 % 32 < 26 && !present.count(index) &&
                find(*table, index) != nullptr) {
                // Gathers the tags so that one failure lists them all.
                found_but_absent += tag_of(index) + " ";
            }
        }
        EXPECT_EQ(found_but_absent, "");
    }
}

TEST(Tables, IdenticalDefinitionsShareOneArray) {
    // The keys compare by text and the values are addresses. The views point into the definitions
    // themselves, so nothing is copied even for the very long ones.
    std::map<std::string_view, const char*> first_seen;
    for (const Table* table : all_tables) {
        for (std::size_t i = 0; i < table->count; ++i) {
            const char* def = table->entries[i].definition();
            // emplace keeps the existing entry when the text is already known, so every later
            // occurrence is compared with the address seen first. The UNH of 91.2 and of the
            // default table, equal in text, must therefore be one array.
            const auto [it, inserted] = first_seen.emplace(def, def);
            EXPECT_TRUE(inserted || it->second == def)
                << table->name << " " << std::string_view(def).substr(0, 40);
        }
    }
}

TEST(Tables, Lookups) {
    struct Case {
        const Table* table;
        const char* tag;
        const char* definition;  // nullptr: not held
    };
    // Definitions are given in the built-in spelling, with F kept, as in the TMP of D.96B. Several
    // tags appear both held and not held, such as RFF, absent from D.98B and present in D.99A, so
    // an answer from the wrong table shows up.
    const Case cases[] = {
        {&default_table, "FCA", "FCA++A3+A17:A3:A3:A35:A3'"},
        {&default_table, "BGM", "BGM++A3:A3:A3:A35+A35+A3+A3'"},
        {&default_table, "UNH", "UNH++A14+A6:A3:A3:A2:A6+A35+N2:A1'"},
        {&default_table, "UNZ", "UNZ++N6+A14'"},
        {&default_table, "UST", "UST++n2'"},
        {&default_table, "ARR", "ARR++A12:A6+A35'"},
        {&default_table, "DSG", nullptr},
        {&dir912, "UNH", "UNH++A14+A6:A3:A3:A2:A6+A35+N2:A1'"},
        {&dirD_96A, "UNH", nullptr},
        {&dirD_94B, "CCI", "CCI++A3:N18:A3'"},
        {&dirD_94B, "CNT", nullptr},
        {&dirD_94B, "PIA", nullptr},
        {&dirD_96A, "TMP", nullptr},
        {&dirD_96B, "TMP", "TMP++A3+F3:A3'"},
        {&dirD_97B, "MEA", nullptr},
        {&dirD_97B, "DSG", nullptr},
        {&dirD_97B, "HDI", nullptr},
        {&dirD_98B, "RFF", nullptr},
        {&dirD_99A, "RFF", "RFF++A3:A35:A6:A35:A6'"},
        {&dirI_97B, "HDI", "HDI++A512+A17+A3+A3:A35'"},
        {&dirI_97B, "BGM", nullptr},
        {&dirI_99A, "ASD", "ASD++A35:A35:N15:N3:A7:N15:N15+A25:N15'"},
        {&dirI_99A, "ATI", nullptr},
        {&dirD_01B, "BGM", "BGM++A3:A17:A3:A35+A35:A9:A6+A3+A3'"},
        {&dirD_01B, "TXT", nullptr},
        {&dirD_99B, "FTX", "FTX++A3+A3+A17:A3:A3+A512:A512:A512:A512:A512+A3+A3'"},
        {&dirI_01B, "BGM", nullptr},
        {&dirI_99B, "CMN", "CMN++A3:N35:A3:A35:A512:A3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table->name) + " " + c.tag);
        const char* found = find(*c.table, tag_index(c.tag));
        if (c.definition == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found, c.definition);
        }
    }
}

TEST(Tables, IndicesOutsideTheTagRangeAreAbsent) {
    // 12481 is BGM; 65536 + 12481 would hit it if the index were truncated.
    for (const int index : {-1, 26426, 65535, 65536 + 12481, -65536 + 12481, INT_MIN, INT_MAX}) {
        // 26426 is one past ZZZ. The two sums, 78017 and -53055, both leave 12481 when cut to 16
        // bits.
        EXPECT_EQ(find(default_table, index), nullptr) << index;
    }
    // Fixed numbers, not tag_index, so the numbering itself is pinned: FCA is 5 + 2 * 32 + 0 *
    // 1024 = 69, and UNH is 20 + 13 * 32 + 7 * 1024 = 7604.
    EXPECT_EQ(std::string_view(find(default_table, 69)).substr(0, 3), "FCA");
    EXPECT_EQ(std::string_view(find(default_table, 12481)).substr(0, 3), "BGM");
    EXPECT_EQ(std::string_view(find(default_table, 7604)).substr(0, 3), "UNH");
    EXPECT_EQ(std::string_view(find(default_table, 26036)).substr(0, 3), "UNZ");
}

TEST(Tables, LongArrDefinitions) {
    struct Case {
        const Table* table;
        const char* head;
        std::size_t length;
    };
    // The lengths count the closing "'". The 16-character head leaves 39996 of 40012, room for
    // 9999 more "A35" with one character after each; the heads with A10 are one longer.
    const Case cases[] = {
        {&dirD_95A, "ARR++A12:A6+A35:", 40012},  {&dirD_96A, "ARR++A12:A6+A35:", 40012},
        {&dirD_96B, "ARR++A12:A10+A35:", 40013}, {&dirD_98B, "ARR++A12:A10+A35:", 40013},
        {&dirD_99A, "ARR++A35:A10+A35:", 40013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table->name);
        const char* found = find(*c.table, tag_index("ARR"));
        ASSERT_NE(found, nullptr);
        const std::string_view def = found;
        EXPECT_EQ(def.size(), c.length);
        // D.98B and D.99A have the same length, so only the head tells them apart.
        EXPECT_EQ(def.substr(0, std::strlen(c.head)), c.head);
        EXPECT_EQ(def.substr(def.size() - 5), ":A35'");
    }
    // Compares pointers, not text: releases with the same ARR must share a single array of some 40
    // KB.
    EXPECT_EQ(find(dirD_95A, tag_index("ARR")), find(dirD_96A, tag_index("ARR")));
    EXPECT_EQ(find(dirD_96B, tag_index("ARR")), find(dirD_98B, tag_index("ARR")));
}

}  // namespace
