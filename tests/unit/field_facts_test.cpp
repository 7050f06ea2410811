// The field facts of the built-in tables against data/fields (read at test
// time): every field of every table, the F marks, and which definition in
// force has which facts.
#include "directory/field_facts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "directory/header.hpp"
#include "directory/in_force.hpp"
#include "directory/registry_data.hpp"

#ifndef MORVAD_DATA_DIR
#error "MORVAD_DATA_DIR must name the data/directories folder"
#endif

namespace {

using namespace morvad::directory;

int index_of(const std::string& tag) { return tag_index(tag[0], tag[1], tag[2]); }

// The lines of data/fields/NAME.txt by tag, each cut at its tabs; empty when
// the table has no file.
std::map<std::string, std::vector<std::vector<std::string>>> facts_file(const std::string& name) {
    std::map<std::string, std::vector<std::vector<std::string>>> out;
    std::ifstream in(std::filesystem::path(MORVAD_DATA_DIR) / ".." / "fields" / (name + ".txt"));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
        out[cells.at(0)].push_back(cells);
    }
    return out;
}

// The type letters of a definition's fields, in line order.
std::string letters(const char* definition) {
    std::string out;
    for (const char* p = definition + 4; *p != '\''; ++p)
        if (*p == '+' || *p == ':') out += p[1];
    return out;
}

bool fixed_numeric(const std::string& format) {
    return format.size() > 1 && format[0] == 'n' && format.find("..") == std::string::npos;
}

// Every field of every table has the facts of its line in data/fields, a
// definition of `?` lines none; a letter is F exactly where the file's N
// has a fixed-length numeric format.
TEST(FieldFacts, EveryTableAsItsFactsFile) {
    std::size_t known = 0, fields = 0, marked = 0;
    for (std::size_t t = 0; t < TABLE_COUNT; ++t) {
        const Table& table = *all_tables[t];
        SCOPED_TRACE(table.name);
        const auto file = facts_file(table.name);
        for (std::size_t e = 0; e < table.count; ++e) {
            const char* def = table.entries[e].definition();
            const std::string tag(def, 3), types = letters(def);
            SCOPED_TRACE(tag);
            DefinitionFacts facts = table_facts(static_cast<int>(t), table.entries[e].index);
            auto lines = file.find(tag);
            bool any = false;
            for (std::size_t k = 0; k < types.size(); ++k) {
                FieldFact f = facts.next();
                std::vector<std::string> want = {"?", "?", "?", "?"};
                if (lines != file.end()) want.assign(lines->second.at(k).begin() + 4, lines->second.at(k).end());
                EXPECT_EQ(std::vector<std::string>({f.id, f.format, f.status, f.name}), want) << "field " << k + 1;
                any = any || want[0] != "?";
                EXPECT_EQ(types[k] == 'F', fixed_numeric(want[1]) && (types[k] == 'F' || types[k] == 'N'))
                    << "field " << k + 1 << " " << types[k] << " " << want[1];
                marked += types[k] == 'F';
            }
            EXPECT_EQ(facts.known(), any);
            known += any ? types.size() : 0;
            fields += types.size();
        }
    }
    EXPECT_GT(known, fields * 8 / 10);
    EXPECT_GT(marked, 0u);
}

// A few fields of D.96A and the default table, as the directories print them.
TEST(FieldFacts, FieldsOfD96A) {
    struct Case {
        const Table* table;
        const char* tag;
        int field;
        const char *id, *format, *status, *name;
        int fixed;
        bool element, component;
    } cases[] = {
        {&dirD_96A, "QTY", 2, "C186/6060", "n..15", "M/M", "Quantity", 0, true, true},
        {&dirD_96A, "QTY", 3, "C186/6411", "an..3", "M/C", "Measure unit qualifier", 0, true, false},
        {&dirD_96A, "DGS", 5, "C234/7124", "n4", "C/C", "UNDG number", 4, false, false},
        {&dirD_96A, "DGS", 7, "C223/7106", "n3", "C/C", "Shipment flashpoint", 3, false, false},
        {&dirD_96A, "DGS", 14, "C235/8186", "an4", "C/C", "Substance identification number, lower part", 4, false, false},
        {&dirD_96A, "BGM", 5, "1004", "an..35", "C", "DOCUMENT/MESSAGE NUMBER", 0, false, false},
        {&default_table, "UNS", 1, "0081", "a1", "M", "SECTION IDENTIFICATION", 1, true, false},
        {&dirD_96A, "TMD", 1, "?", "?", "?", "?", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table->name) + " " + c.tag + " field " + std::to_string(c.field));
        DefinitionFacts facts = table_facts(*c.table, index_of(c.tag));
        FieldFact f{};
        for (int k = 0; k < c.field; ++k) f = facts.next();
        EXPECT_STREQ(f.id, c.id);
        EXPECT_STREQ(f.format, c.format);
        EXPECT_STREQ(f.status, c.status);
        EXPECT_STREQ(f.name, c.name);
        EXPECT_EQ(fixed_length(f), c.fixed);
        EXPECT_EQ(element_mandatory(f), c.element);
        EXPECT_EQ(component_mandatory(f), c.component);
    }
    EXPECT_FALSE(table_facts(dirD_96A, index_of("ZZZ")).known());
    EXPECT_FALSE(table_facts(dir911, index_of("BGM")).known());  // no directory of 91.1 at hand
    EXPECT_STREQ(find(default_table, index_of("UNB")), "UNB++A4:F1+A35:A4:A14+A35:A4:A14+F6:F4+A14+A14:A2+A14+A1+F1+A35+F1'");
}

// The definition a lookup gave, under the release in force: a table's has
// that table's facts, the default table's where the release lacks the tag,
// the message header's those of the default UNH; a -T definition none.
TEST(FieldFacts, DefinitionInForce) {
    reset();
    ASSERT_EQ(findTheDIREC("D.96A"), 1);
    const int bgm = index_of("BGM"), unh = index_of("UNH");
    auto first_id = [](DefinitionFacts f) { return std::string(f.next().id); };
    EXPECT_EQ(first_id(facts_in_force(find(dirD_96A, bgm), bgm, false)), "C002/1001");
    EXPECT_EQ(find(dirD_96A, unh), nullptr);
    EXPECT_EQ(first_id(facts_in_force(find(default_table, unh), unh, false)), "0062");
    EXPECT_EQ(first_id(facts_in_force(UNH_DEFINITION, unh, false)), "0062");
    EXPECT_STREQ(UNH_DEFINITION, find(default_table, unh));
    const std::string user = find(dirD_96A, bgm);  // the same text, not the table's
    EXPECT_FALSE(facts_in_force(user.c_str(), bgm, false).known());
    ASSERT_EQ(findTheDIREC("D.97A"), 1);
    const int hdi = index_of("HDI");
    EXPECT_EQ(first_id(facts_in_force(find(dirI_97A, hdi), hdi, true)), "3148");
    EXPECT_FALSE(facts_in_force(find(dirI_97A, hdi), hdi, false).known());  // not asked without -I
    reset();
}

}  // namespace
