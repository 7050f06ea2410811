/*
 * Parses a sectioned text format for end-to-end tests into Case records, and writes bytes in the
 * format's escape notation. Parser reads line by line and gathers the raw fields of the open
 * section; a case is built when its section closes, a table row as soon as it is read. Macros and
 * defaults therefore reach only the cases that come after them. Values stay undecoded until then,
 * when decode or split_words expands escapes and macros. Format errors leave through fail as
 * ParseError, and run puts the file and line in front.
 */
#include "case_file.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

namespace e2e {
namespace {

using Macros = std::map<std::string, std::string>;

constexpr std::size_t kMaxRepeatBytes = 64u << 20;

[[noreturn]] void fail(const std::string& what) { throw ParseError(what); }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A carriage return is blank, so a case file with CR LF line ends reads like one with LF: getline
// leaves the CR and rtrim drops it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string rtrim(const std::string& s) {
    std::size_t e = s.size();
    while (e > 0 && is_blank(s[e - 1])) --e;
    return s.substr(0, e);
}

// Index of the ')' that closes a group whose body starts at `i`.
std::size_t group_end(const std::string& raw, std::size_t i) {
    // Only \( opens a nested group; a bare '(' is plain text. Escapes are stepped over as pairs,
    // so \) closes nothing. In a\(b)*2) the depth goes to 1 and back to 0, and the last ')' is
    // returned.
    int depth = 0;
    while (i < raw.size()) {
        if (raw[i] == '\\') {
            if (i + 1 < raw.size() && raw[i + 1] == '(') ++depth;
            i += 2;
            continue;
        }
        if (raw[i] == ')') {
            if (depth == 0) return i;
            --depth;
        }
        ++i;
    }
    fail("unterminated \\( group");
}

// Decodes the escape that starts at raw[i] == '\\'; returns the index after it.
std::size_t decode_escape(const std::string& raw, std::size_t i, const Macros& macros, std::string& out) {
    if (i + 1 >= raw.size()) fail("backslash at the end of the value");
    char n = raw[i + 1];
    switch (n) {
        case 'n': out += '\n'; return i + 2;
        case 'r': out += '\r'; return i + 2;
        case 't': out += '\t'; return i + 2;
        case '0': out += '\0'; return i + 2;
        case 's': out += ' '; return i + 2;
        case '\\': case '|': case '"': case '\'': case '#': case '[': case ']': case ')':
            out += n;
            return i + 2;
        case 'x': {
            // -1 also covers a digit past the end, so a cut-off \x4 fails like \xzz. \x41 gives 4
            // * 16 + 1 = 65, an 'A'.
            int hi = i + 2 < raw.size() ? hex_value(raw[i + 2]) : -1;
            int lo = i + 3 < raw.size() ? hex_value(raw[i + 3]) : -1;
            if (hi < 0 || lo < 0) fail("\\x needs two hex digits");
            out += static_cast<char>(hi * 16 + lo);
            return i + 4;
        }
        case '(': {
            std::size_t close = group_end(raw, i + 2);
            // The body is decoded once, inner groups and macros included, and then repeated:
            // \(a\(b)*2)*3 has the body abb and gives abbabbabb. A count of 0 adds nothing.
            std::string body = decode(raw.substr(i + 2, close - (i + 2)), macros);
            std::size_t j = close + 1;
            if (j >= raw.size() || raw[j] != '*') fail("\\(...) must be followed by *COUNT");
            ++j;
            // The count takes every digit that follows, so a literal digit after a repeat has to
            // be escaped: \(a)*3\x35 gives aaa5.
            std::size_t digits = j;
            while (j < raw.size() && std::isdigit(static_cast<unsigned char>(raw[j]))) ++j;
            if (j == digits) fail("\\(...)* needs a decimal count");
            unsigned long long count = std::stoull(raw.substr(digits, j - digits));
            if (count * body.size() > kMaxRepeatBytes) fail("repeat too large");
            for (unsigned long long k = 0; k < count; ++k) out += body;
            return j;
        }
        default: break;
    }
    fail(std::string("unknown escape \\") + n);
}

}  // namespace

// With line_end given, a lone backslash at the very end is dropped and clears the flag; nothing
// here sets it to true, so the caller has to start it at true. A doubled backslash at the end is
// an ordinary escape, since decode_escape takes both at once.
std::string decode(const std::string& raw, const Macros& macros, bool* line_end) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 == raw.size() && line_end != nullptr) {
            *line_end = false;
            break;
        }
        if (i + 1 < raw.size() && raw[i + 1] == '{') {
            std::size_t close = raw.find('}', i + 2);
            if (close == std::string::npos) fail("unterminated \\{name}");
            std::string name = raw.substr(i + 2, close - (i + 2));
            auto it = macros.find(name);
            if (it == macros.end()) fail("unknown macro \\{" + name + "}");
            // The value goes in as it is, without a second pass, so a backslash in it stays a
            // plain byte.
            out += it->second;
            i = close + 1;
            continue;
        }
        i = decode_escape(raw, i, macros, out);
    }
    return out;
}

// Pieces that touch join into one word, whatever their quoting: a'b c'"\n" is a single word of a,
// b, a space, c and a line feed.
std::vector<std::string> split_words(const std::string& raw, const Macros& macros) {
    std::vector<std::string> words;
    std::string cur;
    // Kept apart from cur so that '' or "" gives an empty word instead of none.
    bool in_word = false;
    std::size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (is_blank(c)) {
            if (in_word) words.push_back(cur);
            cur.clear();
            in_word = false;
            ++i;
            continue;
        }
        in_word = true;
        if (c == '\'') {
            std::size_t close = raw.find('\'', i + 1);
            if (close == std::string::npos) fail("unterminated '...' in args");
            cur += raw.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '"') {
            // The search steps over escapes as pairs, so \" does not end the piece. A backslash as
            // the last byte carries j past the end, which counts as unterminated.
            std::size_t j = i + 1;
            while (j < raw.size() && raw[j] != '"') j += raw[j] == '\\' ? 2 : 1;
            if (j >= raw.size()) fail("unterminated \"...\" in args");
            cur += decode(raw.substr(i + 1, j - i - 1), macros);
            i = j + 1;
        } else if (c == '\\') {
            // Only the length of the escape is found here; decode checks and expands it. The
            // result is added to the word without splitting, so \s or a macro holding blanks does
            // not start a new argument.
            std::size_t j = i + 1;
            if (j < raw.size() && raw[j] == '(') {
                j = group_end(raw, i + 2) + 1;
                if (j < raw.size() && raw[j] == '*') ++j;
                while (j < raw.size() && std::isdigit(static_cast<unsigned char>(raw[j]))) ++j;
            } else if (j < raw.size() && raw[j] == '{') {
                std::size_t close = raw.find('}', j);
                j = close == std::string::npos ? raw.size() : close + 1;
            } else if (j < raw.size() && raw[j] == 'x') {
                j = std::min(raw.size(), j + 3);
            } else {
                j = std::min(raw.size(), j + 1);
            }
            cur += decode(raw.substr(i, j - i), macros);
            i = j;
        } else {
            cur += c;
            ++i;
        }
    }
    if (in_word) words.push_back(cur);
    return words;
}

namespace {

// Kept raw, so that a default that names a macro takes the value the macro has when a case is
// built, even if the macro is defined after the defaults.
struct RawField {
    std::string key;        // without the @platform qualifier
    std::string platform;   // empty: every platform
    std::string inline_raw; // text after the colon
    std::vector<std::string> block;  // raw '|' lines, without the bar
    int line = 0;
};

// A table keeps only its columns, because each row is built as it is read.
struct Section {
    enum Kind { None, Defaults, Macros, Case, Table } kind = None;
    std::string name;
    int line = 0;
    std::vector<RawField> fields;      // Defaults, Macros, Case
    std::vector<std::string> columns;  // Table
};

// build has a branch for each of these keys and for each prefix in valid_key. A key added here
// without one there would be accepted and then ignored.
const std::set<std::string> kPlainKeys = {"args",   "stdin",  "stdin-kind", "stdout", "stdout-kind",
                                          "stderr", "status", "dir",        "absent", "platform"};

bool valid_key(const std::string& key) {
    if (kPlainKeys.count(key) != 0) return true;
    for (const char* prefix : {"file ", "output ", "link ", "symlink "}) {
        std::string p(prefix);
        if (key.size() > p.size() && key.compare(0, p.size(), p) == 0) return true;
    }
    return false;
}

// "stderr@windows" -> ("stderr", "windows"): a trailing @word is a platform.
void split_qualifier(const std::string& full, std::string& key, std::string& platform) {
    std::size_t at = full.rfind('@');
    bool word = at != std::string::npos && at + 1 < full.size() &&
                std::all_of(full.begin() + static_cast<std::ptrdiff_t>(at) + 1, full.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                });
    key = word ? trim(full.substr(0, at)) : full;
    platform = word ? full.substr(at + 1) : std::string();
}

// Escape pairs are copied whole, backslash included, so \| parts nothing and is decoded later with
// its cell. The text after the last bar is a cell as well: a | b\|c | gives three cells, the last
// one empty.
std::vector<std::string> split_cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cur;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size()) {
            cur += row[i];
            cur += row[i + 1];
            ++i;
        } else if (row[i] == '|') {
            cells.push_back(trim(cur));
            cur.clear();
        } else {
            cur += row[i];
        }
    }
    cells.push_back(trim(cur));
    return cells;
}

std::string value_of(const RawField& f, const Macros& macros) {
    std::string out = decode(f.inline_raw, macros);
    for (const std::string& line : f.block) {
        bool line_end = true;
        out += decode(line, macros, &line_end);
        if (line_end) out += '\n';
    }
    return out;
}

class Parser {
public:
    Parser(const std::string& file, const Context& ctx) : file_(file), ctx_(ctx) {
        macros_["stamp"] = ctx.stamp;
    }

    std::vector<Case> run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        int lineno = 0;
        while (std::getline(in, line)) {
            ++lineno;
            line_ = lineno;
            try {
                // Blanks at the end go even on '|' lines, so a value that ends in a space has to
                // write it as \s.
                handle(rtrim(line));
            } catch (const ParseError& e) {
                throw ParseError(where(lineno) + e.what());
            }
        }
        try {
            // The last section has no header after it to close it; without this call a final case
            // would be lost.
            close_section();
        } catch (const ParseError& e) {
            throw ParseError(where(lineno) + e.what());
        }
        return std::move(cases_);
    }

private:
    std::string where(int line) const { return file_ + ":" + std::to_string(line) + ": "; }

    // The first visible character decides what a line is, so a line of a value that is empty or
    // starts with '#' or '[' has to stand behind a '|'.
    void handle(const std::string& line) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') return;
        if (t[0] == '|') {
            if (cur_.kind == Section::Table || cur_.kind == Section::None || cur_.fields.empty())
                fail("'|' line without a field to continue");
            std::string body = line.substr(line.find('|') + 1);
            // One space after the bar is layout; a second one belongs to the value.
            if (!body.empty() && body[0] == ' ') body.erase(0, 1);
            cur_.fields.back().block.push_back(body);
            return;
        }
        if (t[0] == '[') {
            if (t.back() != ']') fail("section header must end with ']'");
            // Closing comes first because it builds the pending case from cur_, which open_section
            // overwrites.
            close_section();
            open_section(trim(t.substr(1, t.size() - 2)));
            return;
        }
        if (cur_.kind == Section::Table) {
            add_row(t);
            return;
        }
        if (cur_.kind == Section::None) fail("text outside a section");
        std::size_t colon = t.find(':');
        if (colon == std::string::npos) fail("expected 'key: value'");
        RawField f;
        split_qualifier(trim(t.substr(0, colon)), f.key, f.platform);
        f.inline_raw = trim(t.substr(colon + 1));
        f.line = line_;
        if (cur_.kind != Section::Macros && !valid_key(f.key)) fail("unknown field '" + f.key + "'");
        if (cur_.kind == Section::Macros && !f.platform.empty()) fail("macros take no @platform");
        cur_.fields.push_back(std::move(f));
    }

    void open_section(const std::string& head) {
        cur_ = Section{};
        cur_.line = line_;
        if (head == "defaults") {
            cur_.kind = Section::Defaults;
        } else if (head == "macros") {
            cur_.kind = Section::Macros;
        } else if (head.rfind("case ", 0) == 0) {
            cur_.kind = Section::Case;
            cur_.name = trim(head.substr(5));
            if (cur_.name.empty()) fail("case without a name");
        } else if (head.rfind("table ", 0) == 0) {
            cur_.kind = Section::Table;
            cur_.columns = split_cells(head.substr(6));
            if (cur_.columns.empty() || cur_.columns[0] != "name")
                fail("the first column of a table is 'name'");
            for (std::size_t i = 1; i < cur_.columns.size(); ++i) {
                std::string key, platform;
                split_qualifier(cur_.columns[i], key, platform);
                if (!valid_key(key)) fail("unknown column '" + cur_.columns[i] + "'");
            }
        } else {
            fail("unknown section [" + head + "]");
        }
    }

    void close_section() {
        switch (cur_.kind) {
            case Section::Defaults:
                // A second defaults section replaces the first as a whole; nothing is merged.
                defaults_ = cur_.fields;
                break;
            case Section::Macros:
                // Fields go in as written, so a macro can use those above it. Macros from earlier
                // sections stay, and a name used again takes the new value for later cases.
                for (const RawField& f : cur_.fields) {
                    line_ = f.line;
                    macros_[f.key] = value_of(f, macros_);
                }
                break;
            case Section::Case:
                line_ = cur_.line;
                build(cur_.name, cur_.line, cur_.fields);
                break;
            default:
                break;
        }
        cur_ = Section{};
    }

    void add_row(const std::string& row) {
        std::vector<std::string> cells = split_cells(row);
        if (cells.size() != cur_.columns.size())
            fail("row has " + std::to_string(cells.size()) + " cells, the table has " +
                 std::to_string(cur_.columns.size()) + " columns");
        std::vector<RawField> fields;
        // An empty cell still makes a field, so it overrides a default of the same key and
        // qualifier with the empty value.
        for (std::size_t i = 1; i < cells.size(); ++i) {
            RawField f;
            split_qualifier(cur_.columns[i], f.key, f.platform);
            f.inline_raw = cells[i];
            f.line = line_;
            fields.push_back(std::move(f));
        }
        build(cells[0], line_, fields);
    }

    // Runs with the macros and defaults known at that moment. A failed check throws before the
    // push_back at the end, so cases_ never holds half a case.
    void build(const std::string& name, int line, const std::vector<RawField>& own) {
        // Case fields replace defaults of the same key and qualifier; a field
        // qualified for the current platform beats the unqualified one.
        std::map<std::string, const RawField*> plain, qualified;
        std::vector<std::string> order;
        auto take = [&](const RawField& f) {
            if (!f.platform.empty() && f.platform != ctx_.platform) return;
            auto& slot = f.platform.empty() ? plain : qualified;
            if (plain.count(f.key) == 0 && qualified.count(f.key) == 0) order.push_back(f.key);
            // A key repeated in one list keeps its place in order and takes the last value. The
            // pointers refer into defaults_ and own, which stay unchanged until build returns.
            slot[f.key] = &f;
        };
        std::set<std::string> own_keys;
        // The qualifier is part of the comparison: a case's own stdout drops the default stdout
        // but not a default stdout@windows.
        for (const RawField& f : own) own_keys.insert(f.key + "@" + f.platform);
        for (const RawField& f : defaults_)
            if (own_keys.count(f.key + "@" + f.platform) == 0) take(f);
        for (const RawField& f : own) take(f);

        // Windows writes standard output, standard error and the output file
        // as text streams: there an expectation written for every platform
        // has each LF as CR LF; a field qualified @windows is taken as it is.
        const bool text_mode = ctx_.platform == "windows";
        // Each LF gets a CR in front, even one that has a CR already: CR LF becomes CR CR LF, as a
        // Windows text stream writes it.
        auto to_crlf = [](const std::string& v) {
            std::string crlf;
            for (char ch : v) {
                if (ch == '\n') crlf += '\r';
                crlf += ch;
            }
            return crlf;
        };
        auto expected = [&](const RawField& f) {
            std::string v = value_of(f, macros_);
            return text_mode && f.platform.empty() ? to_crlf(v) : v;
        };
        // The conversion of output files waits until all fields are read, because the fixture to
        // compare with may come later in order.
        std::vector<bool> output_plain;  // per expect_files entry: unqualified field

        Case c;
        c.file = file_;
        c.name = name;
        c.line = line;
        bool has_stdout = false;
        for (const std::string& key : order) {
            // The qualified field wins even when it comes from the defaults and the plain one from
            // the case.
            const RawField& f = qualified.count(key) ? *qualified[key] : *plain[key];
            line_ = f.line;
            if (key == "args") {
                if (!f.block.empty()) fail("args is one line");
                c.args = split_words(f.inline_raw, macros_);
            } else if (key == "platform") {
                c.platforms = split_words(f.inline_raw, macros_);
            } else if (key == "stdin") {
                c.stdin_bytes = value_of(f, macros_);
            } else if (key == "stdin-kind") {
                c.stdin_kind = trim(value_of(f, macros_));
                if (c.stdin_kind != "file" && c.stdin_kind != "pipe" && c.stdin_kind != "closed" &&
                    c.stdin_kind != "directory")
                    fail("stdin-kind is file, pipe, closed or directory");
            } else if (key == "stdout-kind") {
                c.stdout_kind = trim(value_of(f, macros_));
                if (c.stdout_kind != "file" && c.stdout_kind != "full" && c.stdout_kind != "broken-pipe")
                    fail("stdout-kind is file, full or broken-pipe");
            } else if (key == "stdout") {
                c.expect_stdout = expected(f);
                has_stdout = true;
            } else if (key == "stderr") {
                c.expect_stderr = expected(f);
            } else if (key == "status") {
                std::string s = trim(value_of(f, macros_));
                if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
                    fail("status is a number");
                c.expect_status = std::stoi(s);
            } else if (key == "dir") {
                for (const std::string& d : split_words(f.inline_raw, macros_)) c.dirs.push_back(d);
            } else if (key == "absent") {
                for (const std::string& d : split_words(f.inline_raw, macros_)) c.expect_absent.push_back(d);
            } else if (key.rfind("file ", 0) == 0) {
                c.files.push_back({trim(key.substr(5)), value_of(f, macros_)});
            } else if (key.rfind("link ", 0) == 0) {
                c.links.push_back({trim(key.substr(5)), trim(value_of(f, macros_))});
            } else if (key.rfind("symlink ", 0) == 0) {
                c.symlinks.push_back({trim(key.substr(8)), trim(value_of(f, macros_))});
            } else if (key.rfind("output ", 0) == 0) {
                c.expect_files.push_back({trim(key.substr(7)), value_of(f, macros_)});
                output_plain.push_back(f.platform.empty());
            }
        }
        // An output file expected to hold exactly its fixture is one the
        // program must leave alone: its bytes stay as written.
        for (std::size_t i = 0; text_mode && i < c.expect_files.size(); ++i) {
            NamedBytes& out = c.expect_files[i];
            bool untouched = std::any_of(c.files.begin(), c.files.end(), [&](const NamedBytes& in) {
                return in.name == out.name && in.bytes == out.bytes;
            });
            if (output_plain[i] && !untouched) out.bytes = to_crlf(out.bytes);
        }
        if (c.stdout_kind != "file" && has_stdout && !c.expect_stdout.empty())
            fail("stdout cannot be expected with stdout-kind " + c.stdout_kind);
        for (const Case& other : cases_)
            if (other.name == name) fail("second case named '" + name + "'");
        cases_.push_back(std::move(c));
    }

    std::string file_;
    Context ctx_;
    Macros macros_;
    std::vector<RawField> defaults_;
    Section cur_;
    std::vector<Case> cases_;
    int line_ = 0;
};

}  // namespace

std::vector<Case> parse_cases(const std::string& text, const std::string& file, const Context& ctx) {
    return Parser(file, ctx).run(text);
}

// Bytes without a short form and outside 0x20 to 0x7e become \x and two digits. With
// compress_runs, 12 or more equal bytes in a row become one group, so 20 spaces give \( )*20; a
// shorter run is written byte by byte.
std::string escape(const std::string& bytes, bool compress_runs) {
    // The parameter is unsigned so that bytes from 0x80 up print as two digits: 0xe9 gives \xe9,
    // where a negative char would be widened to more.
    auto one = [](unsigned char c) -> std::string {
        switch (c) {
            case '\n': return "\\n";
            case '\r': return "\\r";
            case '\t': return "\\t";
            case '\\': return "\\\\";
            case '\0': return "\\0";
            default: break;
        }
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            return buf;
        }
        return std::string(1, static_cast<char>(c));
    };
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t j = i;
        while (j < bytes.size() && bytes[j] == bytes[i]) ++j;
        if (compress_runs && j - i >= 12) {
            std::string body = one(static_cast<unsigned char>(bytes[i]));
            // A bare ')' would close the group at once, so twelve of them become \(\))*12. '(' can
            // stay bare, because group_end counts only \(.
            if (body == ")") body = "\\)";
            out += "\\(" + body + ")*" + std::to_string(j - i);
            i = j;
            continue;
        }
        // Spaces at the very end would be invisible.
        bool trailing = compress_runs && bytes[i] == ' ' && bytes.find_first_not_of(' ', i) == std::string::npos;
        // With only spaces left, each becomes \s, as rtrim would cut bare ones from the line: an a
        // and two spaces give a\s\s.
        out += trailing ? std::string("\\s") : one(static_cast<unsigned char>(bytes[i]));
        ++i;
    }
    return out;
}

}  // namespace e2e
