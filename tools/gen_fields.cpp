#include "gen_fields.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "directory/tag_index.hpp"

namespace gen_fields {

namespace {

using morvad::directory::FileDefinition;

// A run of the same fact is written once, then REPEAT + the count of its
// further fields; fact numbers stay below REPEAT.
constexpr unsigned REPEAT = 0x8000;

std::string fields_dir, output_path;

// Every distinct text once (string 0 is "?"), every distinct fact once (fact
// 0 is the unknown one), every distinct sequence of a definition's facts
// once (sequence 0 is none), and per table its entries' sequences by tag index.
struct Collected {
    std::map<std::string, int> string_number{{"?", 0}};
    std::vector<std::string> strings{"?"};
    std::map<std::array<int, 4>, int> fact_number{{{0, 0, 0, 0}, 0}};
    std::vector<std::array<int, 4>> facts{{0, 0, 0, 0}};
    std::map<std::vector<int>, int> sequence_number;
    std::vector<std::vector<int>> sequences{{}};
    std::vector<std::pair<std::string, std::vector<std::pair<int, int>>>> tables;
} collected;

int intern(const std::string& text) {
    auto [it, added] = collected.string_number.emplace(text, static_cast<int>(collected.strings.size()));
    if (added) collected.strings.push_back(text);
    return it->second;
}

// One field of a definition: its place, letter and width, and where its letter is.
struct Field {
    int element, component;
    char letter;
    long width;
    std::size_t at;
};

std::vector<Field> fields_of(const std::string& text) {
    std::vector<Field> out;
    int element = 0, component = 0;
    for (std::size_t i = 4; i < text.size() && text[i] != '\''; ++i) {
        if (text[i] != '+' && text[i] != ':') continue;
        if (text[i] == '+') {
            ++element;
            component = 1;
        } else {
            ++component;
        }
        out.push_back(Field{element, component, text[i + 1], std::atol(text.c_str() + i + 2), i + 1});
    }
    return out;
}

std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        out.push_back(line.substr(from, tab - from));
    out.push_back(line.substr(from));
    return out;
}

// A format "an..35", "n6", "a3": its letter by the tables' rule (N for n,
// A for a and an), its length, whether it is fixed; false for another text.
bool read_format(const std::string& f, char& letter, long& length, bool& fixed) {
    std::size_t i = f.compare(0, 2, "an") == 0 ? 2 : f.compare(0, 1, "a") == 0 || f.compare(0, 1, "n") == 0 ? 1 : 0;
    if (i == 0) return false;
    letter = f[0] == 'n' ? 'N' : 'A';
    fixed = f.compare(i, 2, "..") != 0;
    if (!fixed) i += 2;
    if (i == f.size() || f[i] == '0' || !std::all_of(f.begin() + static_cast<long>(i), f.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    length = std::atol(f.c_str() + i);
    return true;
}

bool status_text(const std::string& s) {
    auto mc = [](char c) { return c == 'M' || c == 'C'; };
    return (s.size() == 1 && mc(s[0])) || (s.size() == 3 && mc(s[0]) && s[1] == '/' && mc(s[2]));
}

// The fault of one facts line against field `f` of the definition of `tag`
// (number `fieldno`), or ""; sets *fact and marks the text.
std::string check_line(const std::vector<std::string>& c, const std::string& tag, int fieldno, const Field& f,
                       std::string& text, int* fact) {
    const std::string place = tag + " field " + std::to_string(fieldno) + " (element " + std::to_string(f.element) +
                              ", component " + std::to_string(f.component) + ")";
    if (c[0] != tag || c[1] != std::to_string(fieldno) || c[2] != std::to_string(f.element) ||
        c[3] != std::to_string(f.component))
        return "names another field than the table's next, " + place;
    bool unknown = c[4] == "?" && c[5] == "?" && c[6] == "?" && c[7] == "?";
    if (unknown) {
        *fact = 0;
        return "";
    }
    char letter;
    long length;
    bool fixed;
    if (!read_format(c[5], letter, length, fixed)) return "format '" + c[5] + "' is none (an..35, n6, a3)";
    char table_letter = f.letter == 'n' ? 'N' : static_cast<char>(f.letter & ~0x20);
    if (letter != table_letter || length != f.width)
        return "format " + c[5] + " does not fit " + place + ", " + f.letter + std::to_string(f.width);
    if (!status_text(c[6])) return "status '" + c[6] + "' is none (M, C, M/C, ...)";
    if (c[4].empty() || c[4] == "?" || c[7].empty() || c[7] == "?") return "a known field without its id or name";
    if (f.letter == 'N' && c[5][0] == 'n' && fixed) text[f.at] = 'F';
    std::array<int, 4> key{intern(c[4]), intern(c[5]), intern(c[6]), intern(c[7])};
    auto [it, added] = collected.fact_number.emplace(key, static_cast<int>(collected.facts.size()));
    if (added) collected.facts.push_back(key);
    *fact = it->second;
    return "";
}

// The facts lines of a file: its bytes cut at line feeds (the last one ends the file).
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) nl = bytes.size();
        out.push_back(bytes.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

}  // namespace

void take_option(int& argc, char**& argv) {
    if (argc < 4 || std::string(argv[1]) != "--fields") return;
    fields_dir = argv[2];
    output_path = argv[3];
    argv[3] = argv[0];
    argv += 3;
    argc -= 3;
}

std::string take_table(const std::string& name, std::vector<FileDefinition>& defs) {
    if (output_path.empty()) return "";
    const std::string file = fields_dir + "/" + name + ".txt";
    std::string bytes;
    std::vector<std::string> lines;
    if (morvad::directory::read_whole_file(file.c_str(), bytes)) lines = lines_of(bytes);
    bool has_file = !bytes.empty();
    std::size_t at = 0;
    auto fault = [&](const std::string& what) {
        return "Field facts file '" + file + "' line " + std::to_string(at + 1) + ": " + what + "\n";
    };
    std::vector<std::pair<int, int>> entries;  // tag index, sequence
    for (FileDefinition& d : defs) {
        const std::string tag = d.text.substr(0, 3);
        const std::vector<Field> fields = fields_of(d.text);
        std::vector<int> sequence;
        bool known = false;
        for (std::size_t k = 0; has_file && k < fields.size(); ++k, ++at) {
            if (at == lines.size()) return fault("the file ends before " + tag + " field " + std::to_string(k + 1));
            std::vector<std::string> c = columns(lines[at]);
            if (c.size() != 8) return fault("not \"TAG FIELD ELEMENT COMPONENT ID FORMAT STATUS NAME\"");
            int fact = 0;
            std::string f = check_line(c, tag, static_cast<int>(k + 1), fields[k], d.text, &fact);
            if (!f.empty()) return fault(f);
            known = known || fact != 0;
            sequence.push_back(fact);
        }
        int number = 0;
        if (known) {
            auto [it, added] = collected.sequence_number.emplace(sequence, static_cast<int>(collected.sequences.size()));
            if (added) collected.sequences.push_back(sequence);
            number = it->second;
        }
        entries.emplace_back(morvad::directory::tag_index(tag[0], tag[1], tag[2]), number);
    }
    if (at < lines.size()) return fault("a line after the table's last field");
    std::sort(entries.begin(), entries.end());
    collected.tables.emplace_back(name, entries);
    return "";
}

namespace {

// A sequence as runs: a fact, then REPEAT + n when it stands for n more fields.
std::string runs_of(const std::vector<int>& sequence, std::size_t* count) {
    std::string out;
    for (std::size_t i = 0; i < sequence.size();) {
        std::size_t j = i + 1;
        while (j < sequence.size() && sequence[j] == sequence[i] && j - i < REPEAT - 1) ++j;
        out += std::to_string(sequence[i]) + ", ";
        ++*count;
        if (j - i > 1) {
            out += std::to_string(REPEAT + (j - i - 1)) + ", ";
            ++*count;
        }
        i = j;
    }
    return out;
}

}  // namespace

Output source() {
    if (output_path.empty()) return {};
    const Collected& c = collected;
    if (c.strings.size() >= 65536 || c.facts.size() >= REPEAT || c.sequences.size() >= 65536)
        return {output_path, "", "gen_tables: the field facts do not fit their tables\n"};
    std::string text, text_at, facts, runs, sequence_at = "    0,\n", entries, table_at;
    std::size_t offset = 0, run_count = 0, entry_count = 0;
    for (const std::string& s : c.strings) {
        text += "    \"" + s + "\\0\"\n";
        text_at += std::to_string(offset) + ", ";
        offset += s.size() + 1;
    }
    for (const auto& f : c.facts)
        facts += "    {" + std::to_string(f[0]) + ", " + std::to_string(f[1]) + ", " + std::to_string(f[2]) + ", " +
                 std::to_string(f[3]) + "},\n";
    for (std::size_t i = 1; i < c.sequences.size(); ++i) {
        sequence_at += "    " + std::to_string(run_count) + ",\n";
        runs += "    " + runs_of(c.sequences[i], &run_count) + "\n";
    }
    for (const auto& [name, list] : c.tables) {
        table_at += "    " + std::to_string(entry_count) + ",  // " + name + "\n";
        entries += "    // " + name + "\n   ";
        for (const auto& e : list) entries.append(" ").append(std::to_string(e.second)).append(",");
        entries += "\n";
        entry_count += list.size();
    }
    return {output_path,
            "// Generated by tools/gen_tables.cpp (gen_fields.cpp) from data/fields/*.txt. Do not edit.\n"
            "// " + std::to_string(c.strings.size()) + " distinct texts, " + std::to_string(c.facts.size()) +
                " distinct facts, " + std::to_string(c.sequences.size() - 1) + " distinct definitions' facts.\n"
            "\n"
            "#include \"directory/field_facts.hpp\"\n"
            "\n"
            "namespace morvad::directory {\n"
            "\n"
            "constinit const char fact_text[] =\n" + text + "    \"\";\n"
            "\n"
            "constinit const std::uint32_t fact_text_at[] = {" + text_at + "};\n"
            "\n"
            "constinit const FactEntry fact_entries[] = {\n" + facts + "};\n"
            "\n"
            "constinit const std::uint16_t fact_runs[] = {\n" + runs + "    0,\n};\n"
            "\n"
            "constinit const std::uint32_t fact_sequence_at[] = {\n" + sequence_at + "};\n"
            "\n"
            "constinit const std::uint16_t entry_sequences[] = {\n" + entries + "    0,\n};\n"
            "\n"
            "constinit const std::uint32_t table_sequences_at[TABLE_COUNT] = {\n" + table_at + "};\n"
            "\n"
            "}  // namespace morvad::directory\n",
            ""};
}

}  // namespace gen_fields
