// -layout: an -au output cut at the columns it prints gives back every value
// of the input, each in the field the layout names; without tags it lists the
// release's tags; which releases wait for -X.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "directory/release.hpp"
#include "directory/tables.hpp"
#include "harness.hpp"

namespace morvad::test {
namespace {

struct Row {
    int element, component;
    char type;
    int width, start, end;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
    return parts;
}

// The rows -layout prints for one tag.
std::vector<Row> layout_of(const std::string& release, const std::string& tag) {
    Result r = invoke({"-layout", release, tag}, "");
    EXPECT_EQ(r.status, 0) << tag << r.err;
    std::vector<std::string> lines = split(r.out, '\n');
    EXPECT_EQ(lines.at(0), "release,tag,field,element,component,type,width,start,end,id,format,status,name");
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> c = split(lines[i], ',');  // the columns before the facts
        EXPECT_GE(c.size(), 13u) << lines[i];
        EXPECT_EQ(c[0], release);
        EXPECT_EQ(c[1], tag);
        EXPECT_EQ(std::stoi(c[2]), static_cast<int>(i));
        rows.push_back({std::stoi(c[3]), std::stoi(c[4]), c[5].at(0), std::stoi(c[6]), std::stoi(c[7]), std::stoi(c[8])});
    }
    return rows;
}

// A level A segment's values by element and component, release characters
// taken out; element 0 is the tag.
using Values = std::map<std::pair<int, int>, std::string>;
Values values_of(const std::string& segment) {
    Values v;
    int e = 0, c = 1;
    std::string text;
    for (std::size_t i = 0; i <= segment.size(); ++i) {
        char ch = i < segment.size() ? segment[i] : '+';
        if (ch == '?') {
            text += segment.at(++i);
        } else if (ch == '+' || ch == ':') {
            v[{e, c}] = text;
            text.clear();
            if (ch == '+') ++e, c = 1;
            else ++c;
        } else {
            text += ch;
        }
    }
    return v;
}

// The field the converter writes for a value (nullptr: absent), no options.
std::string field_of(char type, int width, const std::string* value) {
    if (value == nullptr || value->empty()) return std::string(static_cast<std::size_t>(width), ' ');
    std::size_t fill = static_cast<std::size_t>(width) - value->size();
    if (type == 'A') return *value + std::string(fill, ' ');
    if ((*value)[0] == '-') return "-" + std::string(fill, '0') + value->substr(1);
    return std::string(fill, '0') + *value;
}

TEST(Layout, CutsAnUncompressedInterchangeBackIntoItsValues) {
    // Three messages under three releases whose layouts differ (BGM of D.96A
    // and D.97A, ATT of S.93A and the default table); composites cut short,
    // empty components in between, released separators, a negative number,
    // and TMP, which D.96A lacks (the default table's layout, as the
    // converter takes it).
    const std::vector<std::string> segments = {
        "UNB+UNOA:2+5412345000013:14+8798765432106:14+241203:1015+ORD0042++ORDERS",
        "UNH+1+ORDERS:D:96A:UN:EAN008",
        "BGM+220+PO-77812+9",
        "DTM+137:20241203:102",
        "FTX+ZZZ+++Deliver to gate 4?: ring twice?+wait:?'here?'",
        "RFF+CT:AGR-2024?:17",
        "NAD+BY+5412345000013::9++Name:Second+Street 1+Town++12345+DE",
        "CUX+2:EUR:9",
        "LIN+1++4000862141404:EN",
        "QTY+21:-2.5:PCE",
        "PRI+AAA:12.50",
        "TMP+1+20:CEL",
        "MOA+203:150.00",
        "UNS+S",
        "CNT+2:2",
        "UNT+15+1",
        "UNH+2+ORDERS:D:97A:UN",
        "BGM+220+PO-77813:A1:2+9",
        "QTY+21:12:PCE",
        "UNT+4+2",
        "UNH+3+ORDERS:S:93A:UN",
        "ATT+1+A:B:C:D:E:F:text",
        "UNT+3+3",
        "UNZ+3+ORD0042",
    };
    std::string input;
    for (const std::string& s : segments) input += s + "'\n";
    Result r = invoke({"-au", "-", "-"}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), segments.size());

    std::map<std::pair<std::string, std::string>, std::vector<Row>> layouts;
    std::string release;  // as the message headers set it
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& line = lines[i];
        const std::string tag = line.substr(0, 3);
        Values values = values_of(segments[i]);
        if (tag == "UNH") release = (values[{2, 2}] == "S" ? "S." : "D.") + values[{2, 3}];
        auto& rows = layouts[{release.empty() ? "default" : release, tag}];
        if (rows.empty()) rows = layout_of(release.empty() ? "default" : release, tag);
        ASSERT_FALSE(rows.empty()) << tag;
        EXPECT_EQ(line.size(), static_cast<std::size_t>(rows.back().end)) << line;

        EXPECT_EQ((values[{0, 1}]), tag);
        std::size_t found = 1;
        int column = 4;
        for (const Row& row : rows) {
            EXPECT_EQ(row.start, column);
            EXPECT_EQ(row.end, row.start + row.width - 1);
            column = row.end + 1;
            auto v = values.find({row.element, row.component});
            const std::string* value = v == values.end() ? nullptr : &v->second;
            found += value != nullptr;
            EXPECT_EQ(line.substr(static_cast<std::size_t>(row.start - 1), static_cast<std::size_t>(row.width)),
                      field_of(row.type, row.width, value))
                << tag << " element " << row.element << " component " << row.component;
        }
        EXPECT_EQ(found, values.size()) << "a value of " << segments[i] << " has no field in the layout";
    }
}

// Without tags: every tag of the release's own tables (an interactive name:
// both tables the converter asks before the default) and the service
// segments (U...) it takes from the default table, alphabetical, once, each
// with the rows it has when given as a tag.
TEST(Layout, WithoutTagsListsTheReleaseInTagOrder) {
    auto tags_of = [](const char* name) {
        std::vector<std::string> tags;
        for (const directory::Table* t : directory::all_tables)
            if (std::string(t->name) == name)
                for (std::size_t e = 0; e < t->count; ++e) tags.push_back(std::string(t->entries[e].definition(), 3));
        return tags;
    };
    const std::vector<std::pair<const char*, std::vector<const char*>>> cases = {
        {"D.96A", {"D.96A"}}, {"s.93a", {"S.93A"}}, {"91.1", {"91.1"}},
        {"default", {"default"}}, {"I.97A", {"I.97A", "D.97A"}},
    };
    for (const auto& [release, tables] : cases) {
        std::vector<std::string> want;
        for (const char* t : tables)
            for (const std::string& tag : tags_of(t)) want.push_back(tag);
        if (std::string(tables[0]) != "default")
            for (const std::string& tag : tags_of("default"))
                if (tag[0] == 'U' && std::find(want.begin(), want.end(), tag) == want.end()) want.push_back(tag);
        std::sort(want.begin(), want.end());
        ASSERT_FALSE(want.empty()) << release;
        EXPECT_TRUE(std::binary_search(want.begin(), want.end(), "UNB")) << release;

        Result r = invoke({"-layout", release}, "");
        EXPECT_EQ(r.status, 0) << release;
        EXPECT_EQ(r.err, "") << release;
        std::vector<std::string> got;
        std::map<std::string, std::string> rows;  // tag -> its rows
        std::vector<std::string> lines = split(r.out, '\n');
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> c = split(lines[i], ',');
            EXPECT_EQ(c.at(0), tables[0]) << release;
            if (c.at(2) == "1") got.push_back(c.at(1));
            rows[c.at(1)] += lines[i] + "\n";
        }
        EXPECT_EQ(got, want) << release;
        for (const auto& [tag, text] : rows) {
            Result one = invoke({"-layout", release, tag}, "");
            EXPECT_EQ(one.out.substr(one.out.find('\n') + 1), text) << release << " " << tag;
        }
    }
}

// A user definition of a service segment in force takes its place in the
// listing, once.
TEST(Layout, WithoutTagsAUserServiceSegmentWins) {
    const std::filesystem::path file = temp_path("layout_unb.txt");
    std::ofstream(file) << "[D.96A]\nUNB++A4:N1+A35'\n";
    Result r = invoke({"-T", file.string(), "-layout", "D.96A"}, "");
    std::filesystem::remove(file);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> unb;
    for (const std::string& line : split(r.out, '\n'))
        if (line.rfind("D.96A,UNB,", 0) == 0) unb.push_back(line);
    EXPECT_EQ(unb, (std::vector<std::string>{"D.96A,UNB,1,1,1,A,4,4,7,?,?,?,?", "D.96A,UNB,2,1,2,N,1,8,8,?,?,?,?",
                                             "D.96A,UNB,3,2,1,A,35,9,43,?,?,?,?"}));
}

// The releases up to D.99A, their interactive tables and the default table
// are there without -X; the later releases and their interactive tables need it.
TEST(Layout, OnlyLaterReleasesNeedX) {
    for (std::size_t i = 0; i < directory::TABLE_COUNT; ++i)
        EXPECT_EQ(directory::needs_later_releases(*directory::all_tables[i]), i >= directory::EARLY_TABLES)
            << directory::all_tables[i]->name;
    EXPECT_FALSE(directory::needs_later_releases(directory::dirD_99A));
    EXPECT_TRUE(directory::needs_later_releases(directory::dirD_01B));
    EXPECT_TRUE(directory::needs_later_releases(directory::dirI_99B));
}

}  // namespace
}  // namespace morvad::test
