// Round trips, checked against an independent reading of the interchange.
//
// -au then -ua, and -bu then -ub, must give back every segment whose values
// fit their fields, up to what compression normalises: empty trailing
// components and elements go, numeric values are zero-suppressed, trailing
// blanks of alphanumeric values go, tags come out in upper case. -ab then -ba
// must give back the input up to released characters that are not
// separators and the syntax identifier UNB+UNOB, which comes back as UNOA.
//
// The reader below finds segments the way the scanning loop does (three
// letters in a row, line breaks left out, looked up in the release in force,
// which message headers switch) and reads each one by its segment
// definition, loaded from the data files; line breaks inside a segment are
// skipped. It runs over real interchanges (when ../shared/corpus is there) and
// over generated ones that use every definition of every table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "directory/tables.hpp"
#include "harness.hpp"
#include "value_places.hpp"

namespace morvad::test {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- definitions

struct Pos {
    char type;
    std::size_t width;
};

struct Def {
    std::string text;
    std::string tag;
    std::vector<std::vector<Pos>> elements;
};

Def parse_def(const std::string& text) {
    Def d;
    d.text = text;
    d.tag = text.substr(0, 3);
    for (std::size_t i = 4; i < text.size() && text[i] != '\'';) {
        char mark = text[i];
        Pos p{text[i + 1], 0};  // F: a number of fixed length
        i += 2;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') p.width = p.width * 10 + (text[i++] - '0');
        if (mark == '+') d.elements.emplace_back();
        d.elements.back().push_back(p);
    }
    return d;
}

using Table = std::map<std::string, Def>;

// The built-in table of that name, or null.
const directory::Table* built_in(const std::string& name) {
    for (std::size_t i = 0; i < directory::TABLE_COUNT; ++i)
        if (name == directory::all_tables[i]->name) return directory::all_tables[i];
    return nullptr;
}

// The numbers of fixed length ("F") of the built-in definition: the same
// positions of d are marked so, so that their zeros are expected back.
void mark_fixed_length(Def& d, const directory::Table* t) {
    if (t == nullptr) return;
    const char* text = directory::find(*t, directory::tag_index(d.tag[0], d.tag[1], d.tag[2]));
    if (text == nullptr) return;
    Def b = parse_def(text);
    if (b.elements.size() != d.elements.size()) return;
    for (std::size_t e = 0; e < b.elements.size(); ++e)
        for (std::size_t c = 0; c < b.elements[e].size() && c < d.elements[e].size(); ++c)
            if (b.elements[e][c].type == 'F') d.elements[e][c].type = 'F';
}

// Every table of data/directories by its name ("D.96A", "I.97B", "default").
const std::map<std::string, Table>& tables() {
    static const std::map<std::string, Table> all = [] {
        std::map<std::string, Table> t;
        for (const auto& entry : fs::directory_iterator(MORVAD_DATA_DIR)) {
            if (entry.path().extension() != ".txt") continue;
            std::ifstream f(entry.path());
            Table table;
            const directory::Table* compiled = built_in(entry.path().stem().string());
            for (std::string line; std::getline(f, line);) {
                if (line.size() < 8 || line[3] != '+') continue;
                Def d = parse_def(line);
                mark_fixed_length(d, compiled);
                table.emplace(d.tag, d);
            }
            t.emplace(entry.path().stem().string(), std::move(table));
        }
        return t;
    }();
    return all;
}

const Table& table(const std::string& name) { return tables().at(name); }

// Release code -> table name: "911" for 91.1, "96A" for D.96A, one for every
// such file of data/directories.
const std::map<std::string, std::string> RELEASES = [] {
    std::map<std::string, std::string> r;
    for (const auto& [name, t] : tables()) {
        if (name.size() == 4 && name[2] == '.') r.emplace(name.substr(0, 2) + name[3], name);
        if (name.size() == 5 && name.rfind("D.", 0) == 0) r.emplace(name.substr(2), name);
    }
    return r;
}();

// The releases after D.99A, known only under -X: 99B, and the years 00 on.
bool later_release(const std::string& code) {
    return code.size() == 3 && std::isalpha(static_cast<unsigned char>(code[2])) &&
           (code[0] < '9' || code.compare("99A") > 0);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A message version or release as the header takes it over: at most 24
// bytes, blanks trimmed at both ends, upper-cased.
std::string clean(std::string s) {
    if (s.size() > 24) s.resize(24);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return upper(s.substr(b));
}

// The release in force and the lookup of a tag.
struct Releases {
    bool interactive = false;
    bool later = false;  // -X
    std::string direc;    // release code, as the last header or -D left it
    std::string version;  // message version

    static Releases from_args(const std::vector<std::string>& args) {
        Releases r;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "-I") r.interactive = true;
            if (args[i] == "-X") r.later = true;
        }
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "-D") {
                std::string name = args[++i];
                if (name == "S.93A") r.version = "S";
                for (const auto& [code, tname] : RELEASES)
                    if ((tname == name || (name == "S.93A" && code == "93A")) && (r.later || !later_release(code)))
                        r.direc = code;
            }
        }
        return r;
    }

    // The definition of a tag, or null; *header is set for the tracked header.
    const Def* lookup(const std::string& tag, bool* header) const {
        *header = false;
        auto rel = RELEASES.find(direc);
        if (rel != RELEASES.end() && (later || !later_release(direc))) {
            std::string name = rel->second;
            if (interactive && tables().count("I." + name.substr(2))) {
                const Table& it = table("I." + name.substr(2));
                if (auto f = it.find(tag); f != it.end()) return &f->second;
            }
            if (direc == "93A" && version == "S") name = "S.93A";
            const Table& t = table(name);
            if (auto f = t.find(tag); f != t.end()) return &f->second;
        }
        const Table& d = table("default");
        auto f = d.find(tag);
        if (f == d.end()) return nullptr;
        *header = tag == "UNH";
        return &f->second;
    }

    void header(const std::string& v3, const std::string& v4) {
        version = clean(v3);
        direc = clean(v4);
    }
};

// ---------------------------------------------------------------- the reader

struct Seps {
    int es, cs, st, rc;  // rc 0: none
};
const Seps A{'+', ':', '\'', '?'};
const Seps B{0x1d, 0x1f, 0x1c, 0};

constexpr int END = -1;

using Values = std::vector<std::vector<std::optional<std::string>>>;  // nullopt: absent

struct Segment {
    const Def* def;
    Values values;
    std::string trouble;  // why it cannot come back; empty when it can
    std::size_t begin, end;
    int line = 0;  // the line of the tag's last letter
    // The input positions (element, component) from which data had no place
    // in the definition, in input order: components beyond an element of the
    // definition, then elements beyond its last.
    std::vector<std::pair<int, int>> beyond = {};
    std::vector<int> repeats = {};  // input elements given more than once (syntax version 4)
    bool glued = false;  // data right after the tag
    std::size_t after_tag = 0;  // where the bytes after the tag begin
};

struct Reading {
    std::vector<Segment> segments;
    int unknown = 0;  // three-letter windows that no table holds
};


bool letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The set a service string advice UNA at `at` declares, when -au takes it: six
// characters follow, the three separators differ, none of them (nor the
// release character) a letter, digit, blank, ";" or NUL; blank release: none.
std::optional<Seps> advice_at(const std::string& in, std::size_t at) {
    if (in.compare(at, 3, "UNA") != 0 || at + 9 > in.size()) return std::nullopt;
    auto u = [&](std::size_t k) { return static_cast<unsigned char>(in[at + 3 + k]); };
    auto usable = [](int c) { return !letter(c) && !(c >= '0' && c <= '9') && c != ' ' && c != ';' && c != 0; };
    Seps s{u(1), u(0), u(5), u(3) == ' ' ? 0 : u(3)};
    if (!usable(s.es) || !usable(s.cs) || !usable(s.st) || s.es == s.cs || s.es == s.st || s.cs == s.st) return std::nullopt;
    if (u(3) != ' ' && (u(3) == 0 || u(3) == s.es || u(3) == s.cs || u(3) == s.st)) return std::nullopt;
    return s;
}


// The repetition separator of a syntax version 4 interchange from the fifth
// character of the last advice (a blank: none), "*" without one, when it is
// no other separator.
int repetition_separator(unsigned char advised, const Seps& s) {
    auto usable = [](int c) { return !letter(c) && !(c >= '0' && c <= '9') && c != ' ' && c != ';' && c != 0; };
    if (!usable(advised) || advised == s.es || advised == s.cs || advised == s.st || advised == s.rc) return 0;
    return advised;
}

Reading read_interchange(const std::string& in, const Seps& s, Releases rel) {
    Reading out;
    std::size_t i = 0;
    auto get = [&]() -> int { return i < in.size() ? static_cast<unsigned char>(in[i++]) : END; };
    // A CR or LF that is no separator is transport.
    auto line_break = [&](int c) {
        return (c == '\r' || c == '\n') && c != s.es && c != s.cs && c != s.st && c != s.rc;
    };
    auto get_data = [&]() -> int {
        int c = get();
        while (line_break(c)) c = get();
        return c;
    };
    int w[3] = {0, 0, 0};
    std::size_t at[3] = {0, 0, 0};  // where each byte of the window stands
    // The line of the byte at pos, counted on from the last call.
    std::size_t counted = 0;
    int line = 1;
    auto line_of = [&](std::size_t pos) {
        for (; counted < pos; ++counted)
            if (in[counted] == '\n') ++line;
        return line;
    };
    // Where a segment may begin: letters right after the input's start or a
    // segment's end (blanks and line breaks before them) make a tag; anywhere
    // else only three letters before a separator do.
    bool start = true;
    int lead = 0;  // letters read since the segment start
    auto at_start = [&](int c) {
        if (!start) return;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0 || c == 0x1A) {
            if (lead > 0) start = false;
        } else if (letter(c)) {
            ++lead;
        } else {
            start = false;
        }
    };
    auto begin_segment = [&]() {
        start = true;
        lead = 0;
        w[0] = w[1] = w[2] = 0;
    };
    auto separator_next = [&]() {
        std::size_t j = i;
        while (j < in.size() && line_break(static_cast<unsigned char>(in[j]))) ++j;
        if (j == in.size()) return false;
        int c = static_cast<unsigned char>(in[j]);
        return c == s.es || c == s.cs || c == s.st;
    };
    // Up to and with the segment's terminator; a release character makes the
    // byte after it data.
    auto skip_to_terminator = [&]() {
        for (int c = get(); c != END && c != s.st; c = get())
            if (s.rc != 0 && c == s.rc && get_data() == END) return;
    };
    unsigned char advised = '*';  // the fifth character of the last advice
    int rs = 0;                   // the repetition separator in force, 0 for none
    while (i < in.size()) {
        w[2] = get();
        at[2] = i - 1;
        if (line_break(w[2])) continue;
        if (w[2] == ';')
            while (i < in.size())
                if ((w[2] = get()) == '\n') break;
        at_start(w[2]);
        bool tag_here = letter(w[0]) && letter(w[1]) && letter(w[2]) &&
                        ((start && lead == 3) || (!start && separator_next()));
        if (tag_here) {
            std::string tag = upper(std::string{static_cast<char>(w[0]), static_cast<char>(w[1]),
                                                static_cast<char>(w[2])});
            bool header = false;
            const Def* def = rel.lookup(tag, &header);
            if (tag == "UNZ") rs = 0;
            if (def == nullptr) {
                ++out.unknown;
                if (auto d = advice_at(in, at[0]); d && tag == "UNA") advised = static_cast<unsigned char>(in[at[0] + 7]);
                if (w[0] == 'U' && w[1] == 'N' && w[2] == 'A') {
                    for (int k = 0; k < 6; ++k) {
                        int c = get();
                        if (c == END || c == s.st || c == '\n') break;
                    }
                    begin_segment();
                } else if (separator_next()) {
                    skip_to_terminator();
                    begin_segment();
                } else {
                    start = false;
                    w[0] = w[1] = w[2] = 0;
                }
                continue;
            } else {
                Segment seg{def, {}, "", at[0], 0, line_of(at[2])};
                seg.after_tag = at[2] + 1;
                int cur = get_data();
                if (cur != s.es && cur != s.st) seg.trouble = "tag not followed by a separator";
                seg.glued = cur != s.es && cur != s.cs && cur != s.st && cur != END;
                auto gather = [&]() {
                    std::string v;
                    int c = get_data();
                    if (c == s.es || c == s.cs) {
                        cur = c;
                        return v;
                    }
                    for (;;) {
                        if (c == s.st || c == END || (rs != 0 && c == rs)) break;
                        if (s.rc != 0 && c == s.rc && (c = get_data()) == END) break;
                        v += static_cast<char>(c);
                        c = get_data();
                        if (c == s.es || c == s.cs) break;
                    }
                    cur = c;
                    return v;
                };
                // Further occurrences of an element, up to the next element separator.
                auto skip_repetitions = [&](int element) {
                    int c = get_data();
                    for (; c != s.es && c != s.st && c != END; c = get_data())
                        if (s.rc != 0 && c == s.rc && (c = get_data()) == END) break;
                    cur = c;
                    seg.repeats.push_back(element);
                    if (seg.trouble.empty()) seg.trouble = "an element repeated";
                };
                std::string v3, v4;
                int fieldno = 0;
                int in_element = 0;  // elements of the input taken
                for (const auto& element : def->elements) {
                    seg.values.emplace_back();
                    for (std::size_t k = 0; k < element.size(); ++k) {
                        std::optional<std::string> v;
                        if (cur == (k == 0 ? s.es : s.cs)) {
                            if (k == 0) ++in_element;
                            v = gather();
                        }
                        ++fieldno;
                        if (fieldno == 3) v3 = v.value_or("");
                        if (fieldno == 4) v4 = v.value_or("");
                        if (v && seg.trouble.empty()) {
                            if (v->size() > element[k].width)
                                seg.trouble = "value longer than its field";
                            else if (v->find('\0') != std::string::npos)
                                seg.trouble = "NUL byte inside a value";
                        }
                        seg.values.back().push_back(v);
                        if (rs != 0 && cur == rs) skip_repetitions(in_element);
                    }
                    // Components where the definition's element has ended
                    // are read over up to the next element separator.
                    if (cur != s.cs) continue;
                    bool data = false;
                    int c = get_data();
                    for (; c != s.es && c != s.st && c != END; c = get_data()) {
                        if (c == s.cs) continue;
                        data = true;
                        if (s.rc != 0 && c == s.rc && (c = get_data()) == END) break;
                    }
                    cur = c;
                    if (!data) continue;
                    seg.beyond.emplace_back(static_cast<int>(seg.values.size()), static_cast<int>(element.size()) + 1);
                    if (seg.trouble.empty()) seg.trouble = "more data than the layout has room for";
                }
                if (seg.trouble.empty() && cur != s.st)
                    seg.trouble = cur == END ? "input ends inside the segment" : "more data than the layout has room for";
                seg.end = i;
                if (cur == s.es) {
                    // Data before the terminator: any byte but the separators and line breaks.
                    std::size_t j = i;
                    while (j < in.size() && static_cast<unsigned char>(in[j]) != s.st &&
                           (static_cast<unsigned char>(in[j]) == s.es || static_cast<unsigned char>(in[j]) == s.cs ||
                            line_break(static_cast<unsigned char>(in[j]))))
                        ++j;
                    if (j < in.size() && static_cast<unsigned char>(in[j]) != s.st)
                        seg.beyond.emplace_back(in_element + 1, 1);
                }
                if (header) rel.header(v3, v4);
                if (tag == "UNB")
                    rs = seg.values.size() > 0 && seg.values[0].size() > 1 && seg.values[0][1] == "4"
                             ? repetition_separator(advised, s)
                             : 0;
                // The rest of a segment with more data stays with it; bytes
                // right after the tag are text.
                if (cur == s.es) skip_to_terminator();
                int next = seg.glued ? cur : get();
                begin_segment();
                if (seg.glued) start = false;
                at_start(next);
                at[2] = i - 1;
                w[2] = next;
                out.segments.push_back(std::move(seg));
            }
        }
        w[0] = w[1];
        at[0] = at[1];
        at[1] = at[2];
        w[1] = w[2];
    }
    return out;
}

// ---------------------------------------------------------------- normal form

std::string pad_number(const std::string& v, std::size_t w) {
    std::string zeros(v.size() < w ? w - v.size() : 0, '0');
    if (!v.empty() && v[0] == '-') return "-" + zeros + v.substr(1);
    return zeros + v;
}

// Zero suppression of a numeric field as read from an uncompressed line.
std::string suppress(const std::string& t) {
    bool minus = !t.empty() && t[0] == '-';
    bool zero = false;
    std::size_t i = 0;
    for (; i < t.size() && (t[i] == '0' || t[i] == '-' || t[i] == ' '); ++i) zero = zero || t[i] == '0';
    if (i == t.size() && zero) return "0";
    if (i > 0 && i < t.size() && (t[i] == '.' || t[i] == ',') && t[i - 1] == '0') --i;  // a digit before the mark
    if (i > 0 && minus) return "-" + t.substr(i);
    return t.substr(i);
}

// A value as it comes back from the uncompressed form.
std::string normal_value(const std::optional<std::string>& v, const Pos& p) {
    bool text = v && !v->empty();
    switch (p.type) {
        case 'N':
            return text ? suppress(pad_number(*v, p.width)) : "";
        case 'F': {  // fixed length: zeros kept, leading blanks dropped
            std::string s = text ? pad_number(*v, p.width) : "";
            return s.substr(std::min(s.find_first_not_of(' '), s.size()));
        }
        case 'n':
            return text ? pad_number(*v, p.width) : std::string(p.width, ' ');
        default: {
            std::string s = v.value_or("");
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        }
    }
}

// A segment's values in normal form, trailing empty components and elements dropped.
std::vector<std::vector<std::string>> normal_elements(const Segment& seg) {
    std::vector<std::vector<std::string>> elements;
    for (std::size_t e = 0; e < seg.values.size(); ++e) {
        std::vector<std::string> comps;
        for (std::size_t k = 0; k < seg.values[e].size(); ++k)
            comps.push_back(normal_value(seg.values[e][k], seg.def->elements[e][k]));
        while (!comps.empty() && comps.back().empty()) comps.pop_back();
        elements.push_back(comps);
    }
    while (!elements.empty() && elements.back().empty()) elements.pop_back();
    return elements;
}

// A segment as text: TAG|e1c1:e1c2|e2c1 with trailing empties dropped and
// every byte escaped, so that a difference shows readably.
std::string normal_form(const Segment& seg) {
    std::string out = seg.def->tag;
    for (const auto& comps : normal_elements(seg)) {
        out += '|';
        for (std::size_t k = 0; k < comps.size(); ++k) {
            if (k > 0) out += ':';
            for (unsigned char c : comps[k]) {
                if (c < 0x20 || c >= 0x7f || c == '|' || c == ':' || c == '\\') {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
            }
        }
    }
    return out;
}

std::vector<std::string> normal_forms(const Reading& r) {
    std::vector<std::string> out;
    for (const Segment& s : r.segments) out.push_back(normal_form(s));
    return out;
}

struct LineEnd {
    bool at = false, cr = false;
    std::string text() const { return std::string(at ? "@" : "") + (cr ? "\r" : "") + "\n"; }
};

LineEnd line_end_of(const std::vector<std::string>& opts) {
    LineEnd e;
    for (const std::string& o : opts) {
        if (o == "-@") e.at = true;
        if (o == "-M") e.cr = true;
    }
    return e;
}

// The uncompressed form of segments that fit: the tag, every field at its width.
std::string layout(const Reading& r, const LineEnd& end) {
    std::string out;
    for (const Segment& seg : r.segments) {
        out += seg.def->tag;
        for (std::size_t e = 0; e < seg.values.size(); ++e)
            for (std::size_t k = 0; k < seg.values[e].size(); ++k) {
                const Pos& p = seg.def->elements[e][k];
                const auto& v = seg.values[e][k];
                if (!v || v->empty())
                    out += std::string(p.width, ' ');
                else if (p.type == 'N' || p.type == 'n' || p.type == 'F')
                    out += pad_number(*v, p.width);
                else
                    out += *v + std::string(p.width - v->size(), ' ');
            }
        out += end.text();
    }
    return out;
}

// What compression writes for segments that fit: the normal form, every
// separator character in a value released at level A.
std::string compressed(const Reading& r, const Seps& s, const LineEnd& end) {
    std::string out;
    for (const Segment& seg : r.segments) {
        out += seg.def->tag;
        for (const auto& comps : normal_elements(seg)) {
            out += static_cast<char>(s.es);
            for (std::size_t k = 0; k < comps.size(); ++k) {
                if (k > 0) out += static_cast<char>(s.cs);
                for (char c : comps[k]) {
                    int u = static_cast<unsigned char>(c);
                    if (s.rc != 0 && (u == s.es || u == s.cs || u == s.st || u == s.rc)) out += static_cast<char>(s.rc);
                    out += c;
                }
            }
        }
        out += static_cast<char>(s.st);
        out += end.text();
    }
    return out;
}

// Line by line, so that a difference names its segment.
void expect_same_lines(const std::string& got, const std::string& want, const std::string& what) {
    std::istringstream g(got), w(want);
    std::string gl, wl;
    for (int line = 1;; ++line) {
        bool more_g = static_cast<bool>(std::getline(g, gl)), more_w = static_cast<bool>(std::getline(w, wl));
        if (!more_g && !more_w) break;
        if (gl != wl || more_g != more_w) {
            ADD_FAILURE() << what << ", line " << line << "\n got: " << (more_g ? gl : "(end)")
                          << "\nwant: " << (more_w ? wl : "(end)");
            return;
        }
    }
    EXPECT_EQ(got.size(), want.size()) << what;
}

// -ab then -ba: every value comes back with + : ' ? (a service string advice
// at the start or after a terminator declares the separators it is read
// with, and comes back as UNA:+ with its decimal mark, ? and its fifth
// character); releases of characters that are not separators go; the syntax
// identifier UNB+UNOB comes back as UNB+UNOA.
std::string transliterated_back(const std::string& in) {
    std::string out;
    Seps s = A;
    bool after = true;  // an advice may begin here
    auto data = [&](char c) {
        if (c == '+' || c == ':' || c == '\'' || c == '?') out += '?';
        out += c;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        std::optional<Seps> declared = after ? advice_at(in, i) : std::nullopt;
        if (declared) {
            out += std::string("UNA:+") + in[i + 5] + '?' + in[i + 7] + '\'';
            s = *declared;
            i += 8;
            continue;
        }
        if (s.rc != 0 && c == s.rc && i + 1 < in.size()) {
            data(in[++i]);
            after = false;
        } else if (c == s.es) {
            out += '+';
            after = false;
        } else if (c == s.cs) {
            out += ':';
            after = false;
        } else if (c == s.st) {
            out += '\'';
            after = true;
        } else {
            data(static_cast<char>(c));
            if (c != ' ' && c != '\n' && c != '\r') after = false;
        }
    }
    for (std::size_t p = 0; (p = out.find("UNB+UNOB", p)) != std::string::npos; p += 8) out[p + 7] = 'A';
    return out;
}

// ---------------------------------------------------------------- running

Result run_std(std::vector<std::string> args, const std::string& in) {
    args.push_back("-");
    args.push_back("-");
    return invoke(args, in);
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What had to be left out of an input before the round trip, by reason.
using Exclusions = std::map<std::string, int>;

// The input without the segments that cannot come back: each kept segment
// with the line break that followed it. Repeated while leaving out a message
// header changes the release of what follows.
std::string fitting_part(const std::string& in, const Seps& s, const Releases& rel, Exclusions& why) {
    std::string cur = in;
    for (int round = 0; round < 8; ++round) {
        Reading r = read_interchange(cur, s, rel);
        bool clean_run = r.unknown == 0;
        for (const Segment& seg : r.segments) clean_run = clean_run && seg.trouble.empty();
        if (clean_run) return cur;
        if (r.unknown > 0) why["three letters that no table holds (no segment)"] += r.unknown;
        std::string next;
        for (const Segment& seg : r.segments) {
            if (!seg.trouble.empty()) {
                ++why[seg.trouble];
                continue;
            }
            std::size_t e = seg.end;
            while (e < cur.size() && (cur[e] == '\r' || cur[e] == '\n')) ++e;
            next += cur.substr(seg.begin, e - seg.begin);
        }
        cur = next;
    }
    ADD_FAILURE() << "the fitting part does not settle";
    return cur;
}

// -au/-ua (or -bu/-ub) over an input all of whose segments fit: the
// uncompressed form is exactly the layout, and compression gives back every
// segment in its normal form.
void expect_round_trip(const std::string& in, bool level_b, const std::vector<std::string>& common,
                       const std::vector<std::string>& to_u, const std::vector<std::string>& to_c,
                       const std::string& what) {
    const Seps& s = level_b ? B : A;
    Reading r = read_interchange(in, s, Releases::from_args(common));
    Result u = run_std(with(with({level_b ? "-bu" : "-au"}, common), to_u), in);
    ASSERT_EQ(u.status, 0) << what << "\n" << u.err;
    expect_same_lines(u.out, layout(r, line_end_of(to_u)), what + ", uncompressed");
    Result c = run_std(with(with({level_b ? "-ub" : "-ua"}, common), to_c), u.out);
    ASSERT_EQ(c.status, 0) << what << "\n" << c.err;
    expect_same_lines(c.out, compressed(r, s, line_end_of(to_c)), what + ", compressed again");
}

void expect_transliteration_round_trip(const std::string& in, const std::vector<std::string>& opts,
                                       const std::string& what) {
    Result b = run_std(with({"-ab"}, opts), in);
    ASSERT_EQ(b.status, 0) << what;
    Result a = run_std(with({"-ba"}, opts), b.out);
    ASSERT_EQ(a.status, 0) << what;
    EXPECT_EQ(a.out, transliterated_back(in)) << what;
}

bool has_level_b_bytes(const std::string& s) {
    return s.find_first_of(std::string("\x1c\x1d\x1f", 3)) != std::string::npos;
}

// ---------------------------------------------------------------- real files

TEST(RoundTrip, CorpusFiles) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    bool report = std::getenv("MORVAD_ROUNDTRIP_REPORT") != nullptr;
    Exclusions total;
    int files = 0, whole = 0, segments = 0, later_files = 0;
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        std::string name = p.filename().string();
        ++files;

        // The transliteration needs no segment to fit.
        if (!has_level_b_bytes(text) && (text.empty() || text.back() != '?'))
            expect_transliteration_round_trip(text, {}, name);
        else
            ++total["-ab/-ba: level B bytes in level A input, or a release character last"];

        Exclusions why;
        Releases rel;
        std::string fit = fitting_part(text, A, rel, why);
        if (why.empty()) ++whole;
        segments += static_cast<int>(read_interchange(fit, A, rel).segments.size());
        expect_round_trip(fit, false, {}, {}, {}, name + " (-au/-ua)");

        // The same segments at level B.
        std::string level_b = run_std({"-ab"}, fit).out;
        Exclusions why_b;
        std::string fit_b = fitting_part(level_b, B, rel, why_b);
        EXPECT_TRUE(why_b.empty()) << name << ": the level B form of fitting segments has segments that do not fit";
        expect_round_trip(fit_b, true, {}, {}, {}, name + " (-bu/-ub)");

        // Under -X the messages of the later releases take their own layouts.
        Releases later = Releases::from_args({"-X"});
        Exclusions why_x;
        std::string fit_x = fitting_part(text, A, later, why_x);
        Reading with_x = read_interchange(fit_x, A, later);
        Reading without_x = read_interchange(fit_x, A, rel);
        bool differs = with_x.segments.size() != without_x.segments.size();
        for (std::size_t k = 0; !differs && k < with_x.segments.size(); ++k)
            differs = with_x.segments[k].def != without_x.segments[k].def;
        if (differs) {
            ++later_files;
            expect_round_trip(fit_x, false, {"-X"}, {}, {}, name + " (-X -au/-ua)");
            std::string level_b_x = run_std({"-ab"}, fit_x).out;
            expect_round_trip(level_b_x, true, {"-X"}, {}, {}, name + " (-X -bu/-ub)");
        }

        for (const auto& [reason, n] : why) total[reason] += n;
        if (report && !why.empty()) {
            std::cout << name << ":";
            for (const auto& [reason, n] : why) std::cout << " " << n << " " << reason << ";";
            std::cout << "\n";
        }
    }
    if (report) {
        std::cout << files << " files, " << whole << " round trip whole, " << segments << " segments compared, "
                  << later_files << " files again under -X\n";
        for (const auto& [reason, n] : total) std::cout << "  left out: " << n << " " << reason << "\n";
    }
}

// ---------------------------------------------------------------- declared separators

// The interchange written with the ordinary separators: every advice becomes
// UNA:+ with its decimal mark and reserved character kept, separators are
// mapped, data characters that are level A separators are released. A line
// feed terminator becomes ' and the line feed, so that lines stay lines.
// (An advice is looked for everywhere, as the corpus has none inside values.)
std::string with_ordinary_separators(const std::string& in, int* advices) {
    std::string out;
    Seps s = A;
    *advices = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (auto d = advice_at(in, i)) {
            s = *d;
            if (s.es != A.es || s.cs != A.cs || s.st != A.st || s.rc != A.rc) ++*advices;
            out += "UNA:+";
            out += in[i + 5];
            out += '?';
            out += in[i + 7];
            out += in[i + 8] == '\n' ? "'\n" : "'";
            i += 8;
            continue;
        }
        int c = static_cast<unsigned char>(in[i]);
        if (c == s.es) {
            out += '+';
        } else if (c == s.cs) {
            out += ':';
        } else if (c == s.st) {
            out += c == '\n' ? "'\n" : "'";
        } else {
            if (s.rc != 0 && c == s.rc && i + 1 < in.size()) c = static_cast<unsigned char>(in[++i]);
            if (c == '+' || c == ':' || c == '\'' || c == '?') out += '?';
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Messages without the ones that say a change of separators.
std::string without_new_separators(const std::string& err) {
    std::istringstream in(err);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("New separators (UNA)", 0) != 0) out += line + "\n";
    return out;
}

// A file that declares its own separators converts as its twin written with
// the ordinary ones: the same uncompressed lines and messages (but the one
// that says the change), and so the same segments back from -ua. The twin
// itself goes through the round trip of ordinary files.
TEST(RoundTrip, CorpusFilesWithServiceStringAdvice) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    int declaring = 0;
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        if (text.find("UNA") == std::string::npos) continue;
        std::string name = p.filename().string();
        int advices = 0;
        std::string twin = with_ordinary_separators(text, &advices);
        if (advices > 0) ++declaring;

        Result u = run_std({"-au"}, text), ut = run_std({"-au"}, twin);
        EXPECT_EQ(u.status, ut.status) << name;
        expect_same_lines(u.out, ut.out, name + ", -au against its twin");
        EXPECT_EQ(without_new_separators(u.err), ut.err) << name;
        EXPECT_EQ(u.err.find("New separators (UNA)") != std::string::npos, advices > 0) << name;
        expect_same_lines(run_std({"-ua"}, u.out).out, run_std({"-ua"}, ut.out).out, name + ", back from -au");

        Exclusions why;
        expect_round_trip(fitting_part(twin, A, Releases{}, why), false, {}, {}, {}, name + " (twin)");
    }
    EXPECT_GE(declaring, 1) << "no corpus file declares other separators";
}

// Over the corpus, -au names what does not fit: every line longer than its
// definition has a warning naming the segment's tag and line (and no other
// line has one), and every segment with data beyond its definition has a
// warning naming where that data begins.
// The tags of an interchange's segments, cut apart on their own: at the
// terminator the advice declares (after a byte order mark; the apostrophe without one, the line feed
// in a file that has no apostrophe), a released terminator being data; each
// tag is the three bytes before the segment's first separator.
std::vector<std::string> segment_tags(const std::string& in) {
    char st = in.find('\'') == std::string::npos ? '\n' : '\'';
    char rc = '?', es = '+', cs = ':';
    std::size_t i = in.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte order mark
    std::vector<std::string> tags;
    std::string seg;
    for (; i <= in.size(); ++i) {
        if (i == in.size() || in[i] == st) {
            // The three bytes before its first separator (line breaks
            // left out), or its first three: text in front is no part of it.
            std::string bytes;
            for (char c : seg)
                if (c != '\r' && c != '\n') bytes += c;
            std::size_t sep = bytes.find_first_of(std::string{es, cs});
            std::size_t b = bytes.find_first_not_of(" \t");
            if (b != std::string::npos) {
                std::string tag = sep != std::string::npos && sep >= 3 ? bytes.substr(sep - 3, 3) : bytes.substr(b, 3);
                for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                tags.push_back(tag);
            }
            seg.clear();
            continue;
        }
        // A service string advice where a segment begins sets the separators.
        if (seg.find_first_not_of(" \t\r\n") == std::string::npos && in.compare(i, 3, "UNA") == 0 &&
            in.size() >= i + 9) {
            cs = in[i + 3];
            es = in[i + 4];
            rc = in[i + 6] == ' ' ? 0 : in[i + 6];
            st = in[i + 8];
            i += 8;
            seg.clear();
            continue;
        }
        seg += in[i];
        if (rc != 0 && in[i] == rc && i + 1 < in.size()) seg += in[++i];
    }
    return tags;
}

// Every -au line stands for a segment of the input, in input order: its tag
// is that of a later segment than the line before it, never one taken from
// the data of another segment.
TEST(RoundTrip, CorpusLinesStandForSegments) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        std::string name = p.filename().string();
        std::vector<std::string> tags = segment_tags(text);
        for (const char* g : {"", "-g"}) {
            std::vector<std::string> args{"-au"};
            if (*g != 0) args.push_back(g);
            std::istringstream out(run_std(args, text).out);
            std::size_t next = 0;
            for (std::string l; std::getline(out, l);) {
                std::string tag = l.substr(*g != 0 ? 98 : 0, 3);
                while (next < tags.size() && tags[next] != tag) ++next;
                ASSERT_LT(next, tags.size()) << name << " " << g << ": line '" << tag << "' stands for no segment";
                ++next;
            }
        }
    }
}

TEST(RoundTrip, CorpusWarningsNameWhatDoesNotFit) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    int too_long = 0, beyond = 0;
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        std::string name = p.filename().string();
        int advices = 0;
        std::string in = with_ordinary_separators(text, &advices);
        Reading r = read_interchange(in, A, Releases{});
        Result u = run_std({"-au"}, in);
        ASSERT_EQ(u.status, 0) << name;

        std::vector<std::string> lines;
        std::istringstream out(u.out);
        for (std::string l; std::getline(out, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), r.segments.size()) << name;
        std::set<std::string> want_long, want_beyond;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Segment& seg = r.segments[k];
            std::size_t width = 3;
            for (const auto& element : seg.def->elements)
                for (const Pos& p : element) width += p.width;
            std::string at = "'" + seg.def->tag + "' at line " + std::to_string(seg.line);
            if (lines[k].size() != width) want_long.insert(at);
            for (const auto& [e, c] : seg.beyond)
                want_beyond.insert(at + " has more data than its definition (from element " + std::to_string(e) +
                                   ", component " + std::to_string(c) + " on, not converted)");
            if (seg.glued) want_beyond.insert(at + " has data right after its tag (not converted)");
            for (int e : seg.repeats)
                want_beyond.insert(at + " repeats element " + std::to_string(e) + " (from its 2nd occurrence on, not converted)");
        }
        std::set<std::string> got_long, got_beyond;
        std::istringstream err(u.err);
        for (std::string l; std::getline(err, l);) {
            const std::string value = "Warning: value too long in segment ", segment = "Warning: segment ";
            if (l.rfind(value, 0) == 0) got_long.insert(l.substr(value.size(), l.find(" (") - value.size()));
            if (l.rfind(segment, 0) == 0) got_beyond.insert(l.substr(segment.size()));
        }
        EXPECT_EQ(got_long, want_long) << name;
        EXPECT_EQ(got_beyond, want_beyond) << name;
        too_long += static_cast<int>(want_long.size());
        beyond += static_cast<int>(want_beyond.size());
    }
    EXPECT_GT(too_long, 0);
    EXPECT_GT(beyond, 0);
}

// Over the corpus, every value of the input lands in the field of its own
// element and component (read by input position, set against the columns of
// the definition), or a warning names its segment.
TEST(RoundTrip, CorpusValuesInTheirOwnFields) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    std::size_t values = 0, warned = 0;
    for (const fs::path& p : paths) {
        std::string name = p.filename().string();
        int advices = 0;
        std::string in = with_ordinary_separators(read_bytes(p), &advices);
        Reading r = read_interchange(in, A, Releases{});
        Result u = run_std({"-au"}, in);
        std::vector<std::string> lines;
        std::istringstream out(u.out);
        for (std::string l; std::getline(out, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), r.segments.size()) << name;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Segment& seg = r.segments[k];
            std::vector<InputValue> in_values = input_values(in, seg.after_tag);
            values += in_values.size();
            std::vector<std::string> wrong = misplaced(in_values, seg.def->text, lines[k]);
            if (wrong.empty()) continue;
            std::string named = "segment '" + seg.def->tag + "' at line " + std::to_string(seg.line);
            ++warned;
            EXPECT_NE(u.err.find(named), std::string::npos)
                << name << ": " << named << ", values out of place at " << ::testing::PrintToString(wrong);
        }
    }
    EXPECT_GT(values, 10000u);
    EXPECT_GT(warned, 0u);
}

// Whether s holds bytes from 0x80 on, each of them in a well-formed UTF-8
// sequence.
bool utf8_text(const std::string& s) {
    bool high = false;
    for (std::size_t i = 0; i < s.size();) {
        unsigned b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        high = true;
        std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        unsigned second = static_cast<unsigned char>(s[i + 1]);
        unsigned lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80, hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
        if (second < lo || second > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return high;
}

// The characters of UTF-8 text, and the text of n characters from character `from` on.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}
std::string char_columns(const std::string& s, std::size_t from, std::size_t n) {
    std::size_t i = 0;
    auto skip = [&](std::size_t chars) {
        std::size_t start = i;
        for (; i < s.size() && chars > 0; --chars)
            do
                ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80);
        return start;
    };
    skip(from);
    std::size_t begin = skip(n);
    return s.substr(begin, i - begin);
}

// Under -utf8, every line of a UTF-8 interchange whose values fit in
// characters is as many characters long as its definition, and each value
// read back by the columns of the layout, counted in characters, is the
// input's value.
TEST(RoundTrip, CorpusUtf8LinesCountCharacters) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    int files = 0, lines_checked = 0, lines_with_text = 0;
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        if (!utf8_text(text)) continue;
        ++files;
        std::string name = p.filename().string();
        int advices = 0;
        std::string in = with_ordinary_separators(text, &advices);
        Reading r = read_interchange(in, A, Releases{});
        Result u = run_std({"-au", "-utf8"}, in);
        ASSERT_EQ(u.status, 0) << name;
        EXPECT_EQ(u.err.find("is not UTF-8"), std::string::npos) << name;
        std::vector<std::string> lines;
        std::istringstream out(u.out);
        for (std::string l; std::getline(out, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), r.segments.size()) << name;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Segment& seg = r.segments[k];
            bool fits = seg.beyond.empty() && !seg.glued;
            std::size_t width = 3;
            for (std::size_t e = 0; e < seg.def->elements.size(); ++e)
                for (std::size_t c = 0; c < seg.def->elements[e].size(); ++c) {
                    width += seg.def->elements[e][c].width;
                    if (e < seg.values.size() && c < seg.values[e].size() && seg.values[e][c] &&
                        characters(*seg.values[e][c]) > seg.def->elements[e][c].width)
                        fits = false;
                }
            if (!fits) continue;  // warned about, and its columns move
            const std::string& line = lines[k];
            std::string at = name + " line " + std::to_string(k + 1);
            ASSERT_EQ(characters(line), width) << at;
            ++lines_checked;
            if (characters(line) != line.size()) ++lines_with_text;
            std::size_t column = 3;
            for (std::size_t e = 0; e < seg.def->elements.size(); ++e)
                for (std::size_t c = 0; c < seg.def->elements[e].size(); ++c) {
                    const Pos& pos = seg.def->elements[e][c];
                    std::string got = char_columns(line, column, pos.width);
                    column += pos.width;
                    std::optional<std::string> v;
                    if (e < seg.values.size() && c < seg.values[e].size()) v = seg.values[e][c];
                    if (pos.type == 'N')
                        got = suppress(got);
                    else if (pos.type == 'F')
                        got = normal_value(got, pos);
                    else if (pos.type != 'n')
                        while (!got.empty() && got.back() == ' ') got.pop_back();
                    EXPECT_EQ(got, normal_value(v, pos)) << at << ", element " << e + 1 << ", component " << c + 1;
                }
        }
    }
    if (files == 0) GTEST_SKIP() << "no UTF-8 interchange in the corpus";
    EXPECT_GT(lines_with_text, 0) << files << " files, " << lines_checked << " lines";
}

// An EANCOM 2002 (D.01B) interchange of several messages, with values that
// fill the wider fields of D.01B: under -X every segment comes back, and the
// uncompressed lines have the D.01B widths, not the default table's.
TEST(RoundTrip, LaterReleaseInterchange) {
    const std::string in =
        "UNB+UNOC:3+4012345000009:14+5412345000013:14+200115:0930+REF0042'\n"
        "UNH+1+ORDERS:D:01B:UN:EAN010'\n"
        "BGM+220+ORD-2020-000123456+9'\n"
        "DTM+137:20200115:102'\n"
        "DTM+2:202001201200:203'\n"
        "FTX+DEL+++PLEASE DELIVER TO THE BACK DOOR BETWEEN 8 AND 12 O?'CLOCK, RING TWICE?: DOCK 4 IS"
        " CLOSED FOR REPAIRS UNTIL FURTHER NOTICE'\n"
        "RFF+CT:FRAMEWORK-AGREEMENT-2019-EUROPE-NORTH-0001'\n"
        "NAD+BY+4012345000009::9++MUSTERMANN HANDELS GMBH+HAUPTSTRASSE 1+BERLIN++10115+DE'\n"
        "CTA+PD+:ANNA SCHMIDT'\n"
        "COM+0049301234567:TE'\n"
        "NAD+SU+5412345000013::9'\n"
        "CUX+2:EUR:9'\n"
        "LIN+1++4000862141404:SRV'\n"
        "PIA+1+ART-123456789012345:SA::91'\n"
        "IMD+F++:::ORGANIC WHOLE MILK 3.8% FAT, 1 LITRE, CARTON OF TWELVE'\n"
        "QTY+21:48:PCE'\n"
        "PRI+AAA:1.05'\n"
        "LIN+2++4000862141411:SRV'\n"
        "QTY+21:-12.5:KGM'\n"
        "UNS+S'\n"
        "CNT+2:2'\n"
        "UNT+21+1'\n"
        "UNH+2+INVOIC:D:01B:UN:EAN011'\n"
        "BGM+380+INV-2020-000987654+9'\n"
        "DTM+137:20200116:102'\n"
        "RFF+ON:ORD-2020-000123456'\n"
        "NAD+SU+5412345000013::9'\n"
        "TAX+7+VAT+++:::19+S'\n"
        "LIN+1++4000862141404:SRV'\n"
        "QTY+47:48:PCE'\n"
        "MOA+203:50.40'\n"
        "UNS+S'\n"
        "MOA+77:59.98'\n"
        "ALC+C++++ABG:::FREIGHT AND INSURANCE SURCHARGE'\n"
        "UNT+13+2'\n"
        "UNZ+2+REF0042'\n";
    Releases later = Releases::from_args({"-X"});
    Reading r = read_interchange(in, A, later);
    EXPECT_EQ(r.unknown, 0);
    for (const Segment& s : r.segments) EXPECT_EQ(s.trouble, "") << s.def->text;
    EXPECT_EQ(r.segments.size(), 36u);
    expect_round_trip(in, false, {"-X"}, {}, {}, "D.01B interchange (-X -au/-ua)");
    expect_round_trip(run_std({"-ab"}, in).out, true, {"-X"}, {"-M"}, {"-@"}, "D.01B interchange (-X -bu/-ub)");

    // The FTX line has the D.01B width (5 x 512 for its text), not the default 5 x 70.
    Result u = run_std({"-X", "-au"}, in);
    std::size_t ftx = u.out.find("\nFTX");
    ASSERT_NE(ftx, std::string::npos);
    EXPECT_EQ(u.out.find('\n', ftx + 1) - ftx - 1, 3u + 3 + 3 + 17 + 17 + 3 + 5 * 512 + 3 + 3);
    // Without -X the messages warn and take the default widths, as before.
    Result d = run_std({"-au"}, in);
    EXPECT_NE(d.err.find("Warning: I don't know of directory '01B'\n"), std::string::npos);
    EXPECT_EQ(d.err.find("Warning: I don't know of directory '01B'\n"),
              d.err.rfind("Warning: I don't know of directory '01B'\n"));
}

// ---------------------------------------------------------------- generated

struct Gen {
    std::mt19937 rng;
    explicit Gen(std::uint32_t seed) : rng(seed) {}
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : rng() % n; }
    bool chance(int percent) { return static_cast<int>(rng() % 100) < percent; }

    // Data bytes: anything but a line break (CR, LF: transport), NUL and the
    // level B separators.
    char data_byte() {
        static const std::string extra = "+:'?+:'?\t\x1a@;\xe9\xff\x80";
        if (chance(15)) return extra[pick(extra.size())];
        return static_cast<char>(0x20 + pick(0x5f));
    }

    std::string value(const Pos& p) {
        std::size_t limit = p.width > 40 && !chance(10) ? 40 : p.width;
        std::size_t n = chance(25) ? limit : pick(limit + 1);
        std::string v;
        if ((p.type == 'N' || p.type == 'n' || p.type == 'F') && chance(80)) {
            if (n > 0 && chance(25)) v += '-';
            if (chance(20)) v += std::string(pick(3), '0');
            while (v.size() < n) v += (chance(10) && v.find('.') == std::string::npos) ? '.' : char('0' + pick(10));
            if (v.size() > n) v.resize(n);
            return v;
        }
        while (v.size() < n) v += data_byte();
        return v;
    }

    std::string tag_case(const std::string& tag) {
        if (!chance(10)) return tag;
        std::string t = tag;
        for (char& c : t)
            if (chance(50)) c = static_cast<char>(c - 'A' + 'a');
        return t;
    }
};

struct Generated {
    std::string level_a, level_b;
    std::vector<std::string> forms;  // the normal form of every segment
};

void add_segment(Gen& g, const Def& def, bool safe_header, Generated& out) {
    Segment seg{&def, {}, "", 0, 0};
    std::size_t elements = g.chance(40) ? def.elements.size() : g.pick(def.elements.size() + 1);
    if (def.elements.size() > 20) elements = g.pick(6);  // ARR: a few of its hundred elements
    for (std::size_t e = 0; e < def.elements.size(); ++e) {
        seg.values.emplace_back();
        std::size_t comps = e < elements ? 1 + g.pick(def.elements[e].size()) : 0;
        if (def.elements[e].size() > 20 && comps > 0) comps = 1 + g.pick(30);
        for (std::size_t k = 0; k < def.elements[e].size(); ++k) {
            std::optional<std::string> v;
            if (k < comps) v = g.value(def.elements[e][k]);
            seg.values.back().push_back(v);
        }
    }
    if (safe_header) {
        // Keep the release in force: the header names none that exists.
        auto& c = seg.values[1];
        if (c[2] && clean(*c[2]) == "S") c[2] = "D";
        if (c[3] && RELEASES.count(clean(*c[3]))) c[3] = "XYZ";
    }
    // Elements up to the last one with a value; one without any is written
    // empty (it reads like an absent one once trailing empties are dropped).
    std::size_t used = 0;
    for (std::size_t e = 0; e < seg.values.size(); ++e)
        for (const auto& v : seg.values[e])
            if (v) used = e + 1;
    std::string tag = g.tag_case(def.tag);
    std::string a = tag, b = tag;
    for (std::size_t e = 0; e < used; ++e) {
        a += '+';
        b += '\x1d';
        const auto& element = seg.values[e];
        for (std::size_t k = 0; k < element.size() && element[k]; ++k) {
            if (k > 0) {
                a += ':';
                b += '\x1f';
            }
            for (char c : *element[k]) {
                if (c == '+' || c == ':' || c == '\'' || c == '?')
                    a += '?';
                else if (c != ' ' && g.chance(1))
                    a += '?';  // a release of a character that needs none
                a += c;
            }
            b += *element[k];
        }
    }
    static const char* const line_ends[] = {"\n", "\r\n", "", "\n\n"};
    std::string end = line_ends[g.pick(4)];
    out.level_a += a + "'" + end;
    out.level_b += b + "\x1c" + end;
    // Absent and empty read alike once trailing empties are dropped.
    for (auto& element : seg.values)
        for (auto& v : element)
            if (!v) v = "";
    out.forms.push_back(normal_form(seg));
}

Generated generate(Gen& g, const std::string& name, const Releases& rel) {
    Generated out;
    bool default_run = name == "default";
    // An interchange header first, then every definition of the table in a
    // shuffled order, some twice, and some segments the release lacks.
    std::vector<std::string> tags;
    for (const auto& [tag, def] : table(name))
        for (std::size_t n = 1 + g.pick(3); n > 0; --n) tags.push_back(tag);
    for (const auto& [tag, def] : table("default"))
        if (tag != "UNH" && g.chance(8)) tags.push_back(tag);
    std::shuffle(tags.begin(), tags.end(), g.rng);
    std::string charset = g.chance(50) ? "UNOA" : "UNOB";
    out.level_a = "UNB+" + charset + ":1+SENDER+RECEIVER'\n";
    out.level_b = "UNB\x1d" + charset + "\x1f" "1\x1dSENDER\x1dRECEIVER\x1c\n";
    bool header;
    out.forms.push_back(normal_form(read_interchange(out.level_a, A, rel).segments.at(0)));
    for (const std::string& tag : tags) {
        const Def* def = rel.lookup(tag, &header);
        if (def == nullptr) continue;
        add_segment(g, *def, default_run && tag == "UNH", out);
    }
    return out;
}

TEST(RoundTrip, GeneratedInterchangesOfEveryTable) {
    Gen g(20240611);
    ASSERT_EQ(tables().size(), directory::TABLE_COUNT);
    for (const auto& [name, t] : tables()) {
        std::vector<std::string> common;
        if (name.rfind("I.", 0) == 0)
            common = {"-I", "-D", "D." + name.substr(2)};
        else if (name != "default")
            common = {"-D", name};
        if (name.rfind("D.", 0) == 0 && tables().count("I." + name.substr(2)) && g.chance(50))
            common.push_back("-I");
        // The later releases need -X, which acts wherever it stands; the
        // others come out the same with it.
        std::string code = name.size() == 5 ? name.substr(2) : "";
        if (later_release(code) || g.chance(20)) common.insert(g.chance(50) ? common.begin() : common.end(), "-X");
        Releases rel = Releases::from_args(common);
        Generated gen = generate(g, name, rel);

        // The reader sees what was generated.
        Reading ra = read_interchange(gen.level_a, A, rel);
        Reading rb = read_interchange(gen.level_b, B, rel);
        for (const Segment& s : ra.segments) ASSERT_EQ(s.trouble, "") << name << " " << s.def->text;
        ASSERT_EQ(normal_forms(ra), gen.forms) << name;
        ASSERT_EQ(normal_forms(rb), gen.forms) << name;

        // Line ends on either side are for the eye only.
        auto line_opts = [&] {
            std::vector<std::string> o;
            if (g.chance(30)) o.push_back("-@");
            if (g.chance(30)) o.push_back("-M");
            return o;
        };
        expect_round_trip(gen.level_a, false, common, line_opts(), line_opts(), name + " level A");
        expect_round_trip(gen.level_b, true, common, line_opts(), line_opts(), name + " level B");
        expect_transliteration_round_trip(gen.level_a, g.chance(50) ? std::vector<std::string>{"-0"} : common,
                                          name + " -ab/-ba");
    }
}

}  // namespace
}  // namespace morvad::test
