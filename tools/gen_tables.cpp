// Generates the C++ source of the built-in segment tables and of the release
// registry from data/directories, and (with --messages) of the message
// structures from data/messages.
//
//   gen_tables DATA_DIR OUTPUT HEADER_DIR NAME...
//   gen_tables --messages MESSAGES_DIR OUTPUT NAME...
//
// With --fields FIELDS_DIR FACTS_OUTPUT in front, also the field facts
// (tools/gen_fields.hpp).
//
// Reads DATA_DIR/NAME.txt for every NAME with the reader of -T files (one
// segment definition a line, no sections) and DATA_DIR/registry.cfg. Writes
// OUTPUT (the tables) and HEADER_DIR/directory/table_names.hpp and
// registry_data.hpp.
//
// Every distinct definition text is defined once, as a character array shared
// by all tables that hold it and numbered from 1 in `definitions`; every table
// has its entries (tag index, definition number) sorted by tag index (first
// letter lowest), in an array shared by the tables with the same entries
// (D.20A to D.24A hold D.19B's). Every tag that some table holds gets a slot (tag_slots) and
// every table its definition numbers by slot (slot_tables), so that the lookup
// is three array reads. Tables hold numbers, not pointers: a
// position-independent program would otherwise carry a relocation for every
// entry and slot. Everything is constant data: nothing runs or allocates at
// start-up.
//
// The releases come from the file names: "91.1" (code 911), "D.96A" (code
// 96A), "S.93A" (the S version of 93A, sharing its directory code) and
// "I.97B" (the interactive table of 97B); "default" is the default table.
// Their order is the calendar: 91.1 < 91.2 < 92.1 < 93.2 < D.93A < S.93A
// < D.94A < ... < D.99A < D.99B < D.00A < ... (two-digit years from 90 on are
// 19xx, the others 20xx). registry.cfg names the last release known without
// -X and the lines of the directory list.
//
// all_tables holds, in this order: the releases known without -X, their
// interactive tables, the default table, then the later releases and their
// interactive tables.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "directory/definition_file.hpp"
#include "directory/tag_index.hpp"
#include "gen_fields.hpp"

namespace {

using morvad::directory::DefinitionError;
using morvad::directory::FileDefinition;

// Some compilers limit the length of one string literal: longer definitions
// are written as adjacent literals of at most this many characters.
constexpr std::size_t PIECE = 2000;

// Stops the generator: main says the message and returns 1.
struct Failure {
    std::string message;
};

[[noreturn]] void die(const std::string& message) { throw Failure{message}; }

bool digits(const std::string& s, std::size_t from, std::size_t n) {
    if (from + n > s.size()) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool upper(char c) { return c >= 'A' && c <= 'Z'; }

// A table file's name: its kind (release, version, interactive, default), its
// release code and its sort key (four-digit year, position in the year: 01,
// 02 for "91.1", "91.2", 05 and up for the letters A, B, ...; then D before S
// before I).
struct Release {
    std::string name, kind, code, key;
};

Release classify(const std::string& name) {
    Release r{name, "", "", ""};
    if (name == "default") {
        r.kind = "default";
        return r;
    }
    std::string year, pos;
    char order;
    if (name.size() == 4 && digits(name, 0, 2) && name[2] == '.' && digits(name, 3, 1)) {
        year = name.substr(0, 2);
        pos = std::string("0") + name[3];
        r.kind = "release";
        order = '0';
        r.code = year + name[3];
    } else if (name.size() == 5 && (name[0] == 'D' || name[0] == 'S' || name[0] == 'I') && name[1] == '.' &&
               digits(name, 2, 2) && upper(name[4])) {
        year = name.substr(2, 2);
        r.code = name.substr(2, 3);
        int p = name[4] - 'A' + 5;
        pos = (p < 10 ? "0" : "") + std::to_string(p);
        r.kind = name[0] == 'D' ? "release" : name[0] == 'S' ? "version" : "interactive";
        order = name[0] == 'D' ? '0' : name[0] == 'S' ? '1' : '2';
    } else {
        die("gen_tables: '" + name + ".txt' names no release (91.1, D.96A, S.93A, I.97B or default)\n");
    }
    r.key = (std::atoi(year.c_str()) >= 90 ? "19" : "20") + year + pos + order;
    return r;
}

// "91.1" -> dir911, "D.93A" -> dirD_93A, "default" -> default_table
std::string identifier(const std::string& name) {
    if (name == "default") return "default_table";
    if (name[1] == '.') return std::string("dir") + name[0] + "_" + name.substr(2);
    return "dir" + name.substr(0, 2) + name.substr(3);
}

int tag_index(const std::string& tag) { return morvad::directory::tag_index(tag[0], tag[1], tag[2]); }

// A C++ string literal for a definition, after " " or, cut into pieces, one
// piece a line. A definition has no character that needs an escape.
std::string literal(const std::string& text) {
    if (text.size() <= PIECE) return " \"" + text + "\"";
    std::string out;
    for (std::size_t pos = 0; pos < text.size(); pos += PIECE) out += "\n    \"" + text.substr(pos, PIECE) + "\"";
    return out;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

void write_file(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
        die("gen_tables: cannot write " + tmp + "\n");
    std::remove(path.c_str());
    if (std::rename(tmp.c_str(), path.c_str()) != 0) die("gen_tables: cannot write " + path + "\n");
}

// registry.cfg: "on-request-after NAME" and "list-lines YEAR ...".
struct Registry {
    std::string last_built_in;
    std::vector<std::string> list_lines;
};

Registry read_registry(const std::string& data_dir, const std::vector<std::string>& names) {
    const std::string config = data_dir + "/registry.cfg";
    std::string bytes;
    if (!morvad::directory::read_whole_file(config.c_str(), bytes)) die("gen_tables: " + config + " not found\n");
    Registry reg;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) nl = bytes.size();
        std::string line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "on-request-after" && w.size() == 2) {
            reg.last_built_in = w[1];
        } else if (w[0] == "list-lines" && w.size() > 1 &&
                   std::all_of(w.begin() + 1, w.end(), [](const std::string& y) { return digits(y, 0, y.size()); })) {
            reg.list_lines.assign(w.begin() + 1, w.end());
        } else {
            die(config + ": cannot read \"" + line + "\"\n");
        }
    }
    if (reg.last_built_in.empty() || std::find(names.begin(), names.end(), reg.last_built_in) == names.end())
        die(config + ": on-request-after must name a release that has a table file\n");
    return reg;
}

// The tables in the order of all_tables, split as registry.cfg's boundary
// splits them.
struct Order {
    std::vector<std::string> early_releases, later_releases, early_interactive, later_interactive;
    std::vector<std::string> ordered;  // all_tables
    std::map<std::string, Release> release_of;
    std::map<std::string, int> table_number;
};

Order order_tables(const std::vector<std::string>& names, const Registry& reg, const std::string& data_dir) {
    Release boundary = classify(reg.last_built_in);
    if (boundary.kind != "release")
        die(data_dir + "/registry.cfg: on-request-after must name a D. release or a release like 91.1\n");

    std::vector<Release> keyed;
    bool has_default = false;
    for (const std::string& name : names) {
        Release r = classify(name);
        if (r.kind == "default")
            has_default = true;
        else
            keyed.push_back(r);
    }
    if (!has_default) die("gen_tables: no default.txt in " + data_dir + "\n");
    std::sort(keyed.begin(), keyed.end(),
              [](const Release& a, const Release& b) { return a.key + "|" + a.name < b.key + "|" + b.name; });

    Order o;
    for (const Release& r : keyed) {
        bool early = std::atoi(r.key.substr(0, 6).c_str()) <= std::atoi(boundary.key.substr(0, 6).c_str());
        if (r.kind == "interactive")
            (early ? o.early_interactive : o.later_interactive).push_back(r.name);
        else
            (early ? o.early_releases : o.later_releases).push_back(r.name);
        o.release_of[r.name] = r;
    }
    o.ordered = o.early_releases;
    o.ordered.insert(o.ordered.end(), o.early_interactive.begin(), o.early_interactive.end());
    o.ordered.push_back("default");
    o.ordered.insert(o.ordered.end(), o.later_releases.begin(), o.later_releases.end());
    o.ordered.insert(o.ordered.end(), o.later_interactive.begin(), o.later_interactive.end());
    for (std::size_t i = 0; i < o.ordered.size(); ++i) o.table_number[o.ordered[i]] = static_cast<int>(i);
    return o;
}

// One table file's definitions, read with the reader of -T files.
std::vector<FileDefinition> read_table_file(const std::string& data_dir, const std::string& name) {
    const std::string file = data_dir + "/" + name + ".txt";
    std::string bytes;
    if (!morvad::directory::read_whole_file(file.c_str(), bytes))
        die(morvad::directory::open_error_message(file.c_str()));
    std::vector<FileDefinition> defs;
    DefinitionError error;
    if (!morvad::directory::read_definitions(bytes, nullptr, defs, error))
        die(morvad::directory::definition_error_message(file.c_str(), error));
    if (defs.empty()) die("Directory file '" + file + "': no segment definitions\n");
    if (std::string fault = gen_fields::take_table(name, defs); !fault.empty()) die(fault);
    return defs;
}

// The parts of the tables' source, as the tables are added one by one.
struct TablesText {
    std::string definitions, entries, tables, pointers, slot_inits, definition_list;
    std::set<int> all_indexes;
    std::map<std::string, int> number_of;    // definition text -> number
    std::map<std::string, int> serial;       // tag -> definitions of that tag so far
    std::map<std::string, std::string> holder;  // entries' text -> the table whose array holds them
};

// The number of a definition text; a new text gets the next number and its
// character array.
int definition_number(TablesText& t, const std::string& text) {
    auto it = t.number_of.find(text);
    if (it != t.number_of.end()) return it->second;
    const std::string tag = text.substr(0, 3);
    int number = static_cast<int>(t.number_of.size()) + 1;
    t.number_of[text] = number;
    std::string array = "def_" + tag + "_" + std::to_string(++t.serial[tag]);
    t.definitions += "constexpr char " + array + "[] =" + literal(text) + ";\n";
    t.definition_list += "    " + array + ",\n";
    return number;
}

// Adds the table NAME: its entries, its Table, its pointer and its slots. A
// table whose entries equal an earlier table's shares that table's array.
void add_table(TablesText& t, const std::string& name, const std::vector<FileDefinition>& defs) {
    const std::string id = identifier(name);
    std::vector<std::pair<int, int>> table;  // tag index, definition number
    for (const FileDefinition& d : defs) {
        std::string tag = d.text.substr(0, 3);
        int number = definition_number(t, d.text);
        table.emplace_back(tag_index(tag), number);
        t.all_indexes.insert(tag_index(tag));
    }
    std::sort(table.begin(), table.end());
    std::string text;
    for (const auto& [index, number] : table)
        text += "    {" + std::to_string(index) + ", " + std::to_string(number) + "},\n";
    const std::string array = "entries_" + t.holder.emplace(text, id).first->second;
    if (array == "entries_" + id) t.entries += "constexpr Entry " + array + "[] = {\n" + text + "};\n\n";
    t.tables += "constinit const Table " + id + " = {\"" + name + "\", " + array + ", " +
                std::to_string(table.size()) + "};\n";
    t.pointers += "    &" + id + ",\n";
    t.slot_inits += "    slots_of(" + array + "),\n";
}

// The tables' source up to the entries: the definitions and their list.
std::string tables_head(const TablesText& t) {
    return "// Generated by tools/gen_tables.cpp from data/directories/*.txt. Do not edit.\n"
           "\n"
           "#include \"directory/tables.hpp\"\n"
           "\n"
           "namespace morvad::directory {\n"
           "\n"
           "namespace {\n"
           "\n"
           "// Segment definitions, each distinct text once.\n" +
           t.definitions +
           "\n"
           "}  // namespace\n"
           "\n"
           "// Every distinct definition by its number; number 0 is none.\n"
           "constinit const char* const definitions[] = {\n"
           "    nullptr,\n" +
           t.definition_list +
           "};\n"
           "\n"
           "namespace {\n"
           "\n"
           "// Entries of each table, sorted by tag index.\n" +
           t.entries;
}

// The tables' source from the tag slots on: the slot maps, the tables,
// all_tables and slot_tables.
std::string tables_tail(const TablesText& t) {
    std::string tag_list;
    for (int index : t.all_indexes) tag_list += std::to_string(index) + ", ";
    return "// Every tag that some table holds, by tag index; its slot is its position plus 1.\n"
           "constexpr int tag_indexes[] = {" +
           tag_list +
           "};\n"
           "\n"
           "constexpr TagSlots make_tag_slots() {\n"
           "    TagSlots t{};\n"
           "    int slot = 0;\n"
           "    for (int index : tag_indexes) t.slot[index] = static_cast<TagSlot>(++slot);\n"
           "    return t;\n"
           "}\n"
           "\n"
           "constexpr TagSlots tag_slot_map = make_tag_slots();\n"
           "\n"
           "template <std::size_t N>\n"
           "constexpr SlotTable slots_of(const Entry (&entries)[N]) {\n"
           "    SlotTable s{};\n"
           "    for (const Entry& e : entries) s.definition[tag_slot_map.slot[e.index]] = e.number;\n"
           "    return s;\n"
           "}\n"
           "\n"
           "}  // namespace\n"
           "\n"
           "constinit const TagSlots tag_slots = tag_slot_map;\n"
           "\n" +
           t.tables +
           "\n"
           "constinit const Table* const all_tables[TABLE_COUNT] = {\n" +
           t.pointers +
           "};\n"
           "\n"
           "constinit const SlotTable slot_tables[TABLE_COUNT] = {\n" +
           t.slot_inits +
           "};\n"
           "\n"
           "}  // namespace morvad::directory\n";
}

// The source of the tables (OUTPUT); *tags is set to the number of tags that
// some table holds.
std::string tables_source(const std::string& data_dir, const Order& o, std::size_t* tags) {
    TablesText t;
    for (const std::string& name : o.ordered) add_table(t, name, read_table_file(data_dir, name));
    if (t.number_of.size() >= 65536)
        die("gen_tables: " + std::to_string(t.number_of.size()) +
            " distinct definitions do not fit a DefinitionNumber\n");
    *tags = t.all_indexes.size();
    return tables_head(t) + tables_tail(t);
}

// table_names.hpp: every table by name, all_tables and the slot sizes.
std::string names_header(const Order& o, std::size_t tags) {
    std::string declarations;
    for (const std::string& name : o.ordered) declarations += "extern const Table " + identifier(name) + ";\n";
    const std::size_t early_tables = o.early_releases.size() + o.early_interactive.size() + 1;
    return
        "// Generated by tools/gen_tables.cpp from data/directories/*.txt. Do not edit.\n"
        "// Included by directory/tables.hpp.\n"
        "#pragma once\n"
        "\n"
        "#include <cstddef>\n"
        "#include <cstdint>\n"
        "\n"
        "namespace morvad::directory {\n"
        "\n"
        "struct Table;\n"
        "\n" +
        declarations +
        "\n"
        "// Every table above: the releases known without -X, their interactive tables\n"
        "// and the default table (the first EARLY_TABLES), then the later releases and\n"
        "// their interactive tables.\n"
        "inline constexpr std::size_t TABLE_COUNT = " +
        std::to_string(o.ordered.size()) +
        ";\n"
        "inline constexpr std::size_t EARLY_TABLES = " +
        std::to_string(early_tables) +
        ";\n"
        "extern const Table* const all_tables[TABLE_COUNT];\n"
        "\n"
        "// Slots of the lookup: one for every tag that some table holds, and 0.\n"
        "using TagSlot = " +
        (tags < 256 ? "std::uint8_t" : "std::uint16_t") +
        ";\n"
        "inline constexpr int TAG_SLOTS = " +
        std::to_string(tags + 1) +
        ";\n"
        "\n"
        "}  // namespace morvad::directory\n";
}

// The releases' directory codes and the tables of each code.
struct Codes {
    std::string registry;                // registry_names' initialisers
    std::vector<std::string> code_list;  // directory code i is code_list[i - 1]
    std::map<std::string, int> directory_code, release_table, version_table, interactive_table;
    int early_names = 0, early_codes = 0;
};

// Every release and message version in order: its registry name and the
// number of its table; a new code (of a D. release) gets the next number.
void add_releases(Codes& c, const Order& o) {
    std::vector<std::string> releases = o.early_releases;
    releases.insert(releases.end(), o.later_releases.begin(), o.later_releases.end());
    for (const std::string& name : releases) {
        const Release& r = o.release_of.at(name);
        if (!c.directory_code.count(r.code)) {
            if (r.kind != "release") die("gen_tables: " + name + ".txt has no D. release of code " + r.code + "\n");
            c.code_list.push_back(r.code);
            c.directory_code[r.code] = static_cast<int>(c.code_list.size());
        }
        (r.kind == "version" ? c.version_table : c.release_table)[r.code] = o.table_number.at(name);
        c.registry += "    {\"" + name + "\", \"" + r.code + "\"},\n";
        if (std::find(o.early_releases.begin(), o.early_releases.end(), name) != o.early_releases.end()) {
            ++c.early_names;
            c.early_codes = static_cast<int>(c.code_list.size());
        }
    }
}

// Every interactive table, under the code of its D. release.
void add_interactive(Codes& c, const Order& o) {
    std::vector<std::string> interactive = o.early_interactive;
    interactive.insert(interactive.end(), o.later_interactive.begin(), o.later_interactive.end());
    for (const std::string& name : interactive) {
        const Release& r = o.release_of.at(name);
        if (!c.directory_code.count(r.code))
            die("gen_tables: " + name + ".txt has no D. release of code " + r.code + "\n");
        c.interactive_table[r.code] = o.table_number.at(name);
    }
}

// The initialisers of release_codes and of the three tables by directory
// code (code 0 first: -1).
struct CodeTables {
    std::string codes, release_tables = "    -1,\n", version_tables = "    -1,\n", interactive_tables = "    -1,\n";
};

CodeTables code_tables(const Codes& c) {
    CodeTables t;
    for (const std::string& code : c.code_list) {
        t.codes += "    \"" + code + "\",\n";
        t.release_tables += "    " + std::to_string(c.release_table.at(code)) + ",  // " + code + "\n";
        for (auto [table, text] :
             {std::pair{&c.version_table, &t.version_tables}, {&c.interactive_table, &t.interactive_tables}}) {
            auto it = table->find(code);
            *text += it != table->end() ? "    " + std::to_string(it->second) + ",  // " + code + "\n" : "    -1,\n";
        }
    }
    return t;
}

// The directory list: the names known without -X, each D. release followed
// by its interactive table; a line begins with the first release of each
// year of list-lines. nullptr ends a line.
std::string directory_list(const Order& o, const Registry& reg) {
    std::string list = "    ", line_year;
    for (const std::string& name : o.early_releases) {
        const Release& r = o.release_of.at(name);
        std::string year = r.key.substr(0, 4);
        if (year != line_year && !line_year.empty() &&
            std::find(reg.list_lines.begin(), reg.list_lines.end(), year.substr(2, 2)) != reg.list_lines.end())
            list += "nullptr,\n    ";
        line_year = year;
        list += "\"" + name + "\", ";
        if (r.kind == "release" && o.table_number.count("I." + r.code)) list += "\"I." + r.code + "\", ";
    }
    list += "nullptr,\n";
    return list;
}

// registry_data.hpp up to release_codes: registry_names and the codes.
std::string registry_names_text(const Codes& c, const CodeTables& t) {
    return
        "// Generated by tools/gen_tables.cpp from data/directories. Do not edit.\n"
        "// The release registry; included by the directory modules that read it.\n"
        "#pragma once\n"
        "\n"
        "namespace morvad::directory {\n"
        "\n"
        "struct RegistryName {\n"
        "    const char* name;  // as given with -D, \"D.96A\"\n"
        "    const char* code;  // release code, \"96A\"\n"
        "};\n"
        "\n"
        "// In the order names are compared: the first EARLY_NAMES are known without\n"
        "// -X, the others only with it. A name beginning with S. also selects the\n"
        "// message version S.\n"
        "inline constexpr RegistryName registry_names[] = {\n" +
        c.registry +
        "};\n"
        "inline constexpr int EARLY_NAMES = " +
        std::to_string(c.early_names) +
        ";\n"
        "\n"
        "// Directory code i (1 up) is release_codes[i - 1]; codes above EARLY_CODES\n"
        "// are known only with -X.\n"
        "inline constexpr const char* release_codes[] = {\n" +
        t.codes +
        "};\n"
        "inline constexpr int RELEASE_CODES = " +
        std::to_string(c.code_list.size()) +
        ";\n"
        "inline constexpr int EARLY_CODES = " +
        std::to_string(c.early_codes) +
        ";\n"
        "\n";
}

// registry_data.hpp from the tables by directory code on.
std::string registry_tables_text(const Codes& c, const CodeTables& t, int default_table, const std::string& list) {
    const std::string size = std::to_string(c.code_list.size() + 1);
    return
        "// By directory code (0: none), the number in all_tables of the release's\n"
        "// table, of its table for message version S and of its interactive table\n"
        "// (-1: none).\n"
        "inline constexpr short release_table[" + size + "] = {\n" + t.release_tables +
        "};\n"
        "inline constexpr short version_table[" + size + "] = {\n" + t.version_tables +
        "};\n"
        "inline constexpr short interactive_table[" + size + "] = {\n" + t.interactive_tables +
        "};\n"
        "inline constexpr short DEFAULT_TABLE = " +
        std::to_string(default_table) +
        ";\n"
        "\n"
        "// The directory list written without arguments; nullptr ends a line.\n"
        "inline constexpr const char* directory_list[] = {\n" +
        list +
        "};\n"
        "\n"
        "}  // namespace morvad::directory\n";
}

// registry_data.hpp: registry names, directory codes and their tables.
std::string registry_header(const Order& o, const Registry& reg) {
    Codes c;
    add_releases(c, o);
    add_interactive(c, o);
    const CodeTables t = code_tables(c);
    return registry_names_text(c, t) +
           registry_tables_text(c, t, o.table_number.at("default"), directory_list(o, reg));
}

}  // namespace

static int generate(int argc, char** argv) {
    if (argc < 5) die("usage: gen_tables DATA_DIR OUTPUT HEADER_DIR NAME...\n");
    const std::string data_dir = argv[1], output = argv[2], header_dir = argv[3];
    std::vector<std::string> names(argv + 4, argv + argc);

    const Registry reg = read_registry(data_dir, names);
    const Order order = order_tables(names, reg, data_dir);
    std::size_t tags = 0;
    const std::string tables = tables_source(data_dir, order, &tags);
    const std::string names_text = names_header(order, tags), registry_text = registry_header(order, reg);
    const gen_fields::Output facts = gen_fields::source();
    if (!facts.fault.empty()) die(facts.fault);
    // Nothing is written before every file has been read and checked.
    write_file(header_dir + "/directory/table_names.hpp", names_text);
    write_file(header_dir + "/directory/registry_data.hpp", registry_text);
    write_file(output, tables);
    if (!facts.path.empty()) write_file(facts.path, facts.text);
    return 0;
}

// The message structures (gen_tables --messages MESSAGES_DIR OUTPUT NAME...):
// MESSAGES_DIR/NAME.txt for every D. release NAME, blocks of a message name
// and its entries `depth NAME status max` (see data/messages/README.md).
// Writes OUTPUT, the tables of directory/groups.hpp: every distinct
// structure once, its entries linked to their next sibling; releases with the
// same messages share one list of them.
namespace {

struct StructureEntry {
    int depth;
    std::string name;  // a tag, or SGn
    bool mandatory;    // status M
    long max;
};

struct Message {
    std::string type;
    std::vector<StructureEntry> entries;
};

bool letters(const std::string& s, std::size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return upper(c); });
}

// One line `depth NAME status max`, or false.
bool structure_line(const std::vector<std::string>& w, StructureEntry& e) {
    if (w.size() != 4 || !digits(w[0], 0, w[0].size()) || w[0].size() != 1) return false;
    if (!letters(w[1], 3) && !(w[1].size() > 2 && w[1].size() <= 5 && w[1].compare(0, 2, "SG") == 0 &&
                               digits(w[1], 2, w[1].size() - 2) && w[1][2] != '0'))
        return false;
    if (w[2] != "M" && w[2] != "C") return false;
    if (w[3].empty() || w[3].size() > 7 || !digits(w[3], 0, w[3].size()) || w[3][0] == '0') return false;
    e = StructureEntry{w[0][0] - '0', w[1], w[2] == "M", std::atol(w[3].c_str())};
    return true;
}

bool is_group(const StructureEntry& e) { return e.name[0] == 'S' && e.name[1] == 'G' && digits(e.name, 2, 1); }

// The fault of an entry that follows `before` (nullptr: the first entry), or "".
std::string nesting_fault(const StructureEntry* before, const StructureEntry& e) {
    int open = before == nullptr ? 0 : before->depth + (is_group(*before) ? 1 : 0);
    if (e.depth > open) return "entry deeper than the group it is in";
    if (before != nullptr && is_group(*before) && e.depth != open) return "group without entries";
    if (before != nullptr && is_group(*before) && is_group(e)) return "a group's first entry is a group";
    if (e.depth > 8 || (is_group(e) && e.depth > 7)) return "nested deeper than 8 groups";
    return "";
}

std::vector<Message> read_structures(const std::string& file) {
    std::string bytes;
    if (!morvad::directory::read_whole_file(file.c_str(), bytes)) die("gen_tables: " + file + " not found\n");
    std::vector<Message> out;
    bool in_block = false;
    int lineno = 0;
    auto fault = [&](const std::string& what) {
        die("Message structure file '" + file + "' line " + std::to_string(lineno) + ": " + what + "\n");
    };
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) nl = bytes.size();
        std::string line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineno;
        std::vector<std::string> w = words(line);
        if (w.empty()) {
            if (in_block && out.back().entries.empty()) fault("message without entries");
            in_block = false;
            continue;
        }
        if (!in_block) {
            if (w.size() != 1 || !letters(w[0], 6)) fault("not a message name");
            if (!out.empty() && out.back().type >= w[0]) fault("message names out of order");
            out.push_back(Message{w[0], {}});
            in_block = true;
            continue;
        }
        StructureEntry e;
        if (!structure_line(w, e)) fault("not \"depth NAME status max\"");
        std::vector<StructureEntry>& entries = out.back().entries;
        std::string f = nesting_fault(entries.empty() ? nullptr : &entries.back(), e);
        if (!f.empty()) fault(f);
        if (entries.empty() && e.name != "UNH") fault("a message's first entry is not UNH");
        entries.push_back(e);
    }
    if (in_block && out.back().entries.empty()) fault("message without entries");
    if (!out.empty() && is_group(out.back().entries.back())) fault("group without entries");
    return out;
}

// The entries of a structure as GroupEntry initialisers; maxima collects the
// distinct maxima.
std::string structure_source(const std::vector<StructureEntry>& entries, std::vector<long>& maxima) {
    const std::size_t n = entries.size();
    std::vector<std::size_t> next(n, 0);
    std::vector<long> last_at(9, -1);  // the last entry seen at each depth, while its parent is open
    for (std::size_t i = 0; i < n; ++i) {
        int d = entries[i].depth;
        if (last_at[d] >= 0) next[last_at[d]] = i;
        last_at[d] = static_cast<long>(i);
        for (int k = d + 1; k < 9; ++k) last_at[k] = -1;
    }
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const StructureEntry& e = entries[i];
        bool group = is_group(e);
        const std::string& tag = group ? entries[i + 1].name : e.name;
        auto m = std::find(maxima.begin(), maxima.end(), e.max);
        if (m == maxima.end()) m = maxima.insert(maxima.end(), e.max);
        int number = group ? std::atoi(e.name.c_str() + 2) : 0;
        if (number >= 512) die("gen_tables: group " + e.name + " does not fit GroupEntry\n");
        long info = (e.mandatory ? 32768L : 0L) + number * 64L + (m - maxima.begin());
        out += "    {" + std::to_string(tag_index(tag)) + ", " + std::to_string(next[i]) + ", " +
               std::to_string(info) + "},\n";
    }
    return out;
}

std::string groups_source(const std::string& dir, const std::vector<std::string>& names) {
    std::map<std::string, int> number_of;  // structure text -> number
    std::string entries, starts = "    0,\n", messages, releases;
    std::vector<long> maxima;
    std::size_t total = 0;
    int message_count = 0;
    std::map<std::string, int> first_of;  // a release's message list -> its first message
    for (const std::string& name : names) {
        Release r = classify(name);
        if (r.kind != "release" || name[0] != 'D') die("gen_tables: '" + name + ".txt' names no D. release\n");
        std::vector<Message> blocks = read_structures(dir + "/" + name + ".txt");
        std::string list;
        for (const Message& m : blocks) {
            std::string key;
            for (const StructureEntry& e : m.entries)
                key += std::to_string(e.depth) + e.name + (e.mandatory ? " M:" : " C:") + std::to_string(e.max) + "\n";
            auto it = number_of.find(key);
            if (it == number_of.end()) {
                it = number_of.emplace(key, static_cast<int>(number_of.size())).first;
                entries += "    // " + name + " " + m.type + "\n" + structure_source(m.entries, maxima);
                total += m.entries.size();
                starts += "    " + std::to_string(total) + ",\n";
                if (m.entries.size() >= 65536) die("gen_tables: " + m.type + " of " + name + " is too long\n");
            }
            list += "    {{'" + std::string(1, m.type[0]);
            for (int k = 1; k < 6; ++k) list += "', '" + std::string(1, m.type[k]);
            list += "'}, " + std::to_string(it->second) + "},\n";
        }
        // A release whose messages are those of an earlier one shares its list.
        auto [first, fresh] = first_of.emplace(list, message_count);
        if (fresh) {
            messages += list;
            message_count += static_cast<int>(blocks.size());
        }
        releases += "    {\"" + r.code + "\", " + std::to_string(first->second) + ", " +
                    std::to_string(blocks.size()) + "},\n";
    }
    if (maxima.size() > 64 || number_of.size() >= 65536)
        die("gen_tables: the message structures do not fit GroupEntry\n");
    std::string maxima_list;
    for (long m : maxima) maxima_list += std::to_string(m) + ", ";
    return "// Generated by tools/gen_tables.cpp from data/messages/*.txt. Do not edit.\n"
           "// " + std::to_string(number_of.size()) + " distinct structures, " + std::to_string(total) +
           " entries.\n"
           "\n"
           "#include \"directory/groups.hpp\"\n"
           "\n"
           "namespace morvad::directory {\n"
           "\n"
           "constinit const std::uint32_t group_maxima[] = {" + maxima_list + "};\n"
           "\n"
           "constinit const GroupEntry group_entries[] = {\n" + entries + "};\n"
           "\n"
           "constinit const std::uint32_t structure_starts[] = {\n" + starts + "};\n"
           "\n"
           "constinit const MessageStructure message_structures[] = {\n" + messages + "};\n"
           "\n"
           "constinit const GroupRelease group_releases[] = {\n" + releases + "};\n"
           "constinit const int GROUP_RELEASES = " + std::to_string(names.size()) + ";\n"
           "\n"
           "}  // namespace morvad::directory\n";
}

}  // namespace

static int generate_groups(int argc, char** argv) {
    if (argc < 5) die("usage: gen_tables --messages MESSAGES_DIR OUTPUT NAME...\n");
    const std::string dir = argv[2], output = argv[3];
    std::vector<std::string> names(argv + 4, argv + argc);
    write_file(output, groups_source(dir, names));
    return 0;
}

int main(int argc, char** argv) {
    try {
        if (argc > 1 && std::string(argv[1]) == "--messages") return generate_groups(argc, argv);
        gen_fields::take_option(argc, argv);
        return generate(argc, argv);
    } catch (const Failure& f) {
        std::fputs(f.message.c_str(), stderr);
        return 1;
    }
}
