// Where the values of a compressed segment land in its uncompressed line: an
// independent reading by input position (element and component, counted on
// the input's own separators), set against the definition's fields in line
// order (FieldWalk, as -layout lists them).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "convert/definition_walk.hpp"

namespace morvad::test {

struct PlacedField {
    int element, component;
    char type;
    std::size_t width, start;  // start: 0-based column
};

// The fields of a definition ("TAG++A3:N6+A35'") with their columns.
inline std::vector<PlacedField> placed_fields(const std::string& definition) {
    std::vector<PlacedField> out;
    std::size_t start = 3;
    convert::FieldWalk w(definition.c_str() + 4);
    while (w.next()) {
        convert::FieldSpec f = convert::field_spec(w.p);
        std::size_t width = f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
        out.push_back(PlacedField{w.element, w.component, f.type, width, start});
        start += width;
    }
    return out;
}

struct InputValue {
    int element, component;  // element 0: bytes glued to the tag
    std::string text;
};

// The values of the segment whose tag ends before in[at], up to its first
// unreleased terminator, with the level A separators (or those given): line
// breaks are transport, a release character takes the next byte as data.
inline std::vector<InputValue> input_values(const std::string& in, std::size_t at, char es = '+', char cs = ':',
                                            char st = '\'', char rc = '?') {
    std::vector<InputValue> out{InputValue{0, 0, ""}};
    for (std::size_t i = at; i < in.size() && in[i] != st; ++i) {
        char c = in[i];
        if (c == '\r' || c == '\n') continue;
        if (c == es) {
            out.push_back(InputValue{out.back().element + 1, 1, ""});
        } else if (c == cs) {
            InputValue& last = out.back();
            out.push_back(last.element == 0 ? InputValue{1, 2, ""} : InputValue{last.element, last.component + 1, ""});
        } else {
            if (c == rc) {
                while (i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n')) ++i;
                if (++i == in.size()) break;
                c = in[i];
            }
            out.back().text += c;
        }
    }
    if (out.front().text.empty()) out.erase(out.begin());
    return out;
}

// A value as its field holds it (the uncompressed form without -f and -0).
inline std::string field_text(const std::string& v, const PlacedField& f) {
    std::size_t fill = v.size() < f.width ? f.width - v.size() : 0;
    if (v.empty()) return std::string(f.width, ' ');
    if (!convert::is_numeric(f.type)) return v + std::string(fill, ' ');
    if (v[0] == '-') return "-" + std::string(fill, '0') + v.substr(1);
    return std::string(fill, '0') + v;
}

// The input positions ("E:C") of the values that do not stand in their own
// field of `line`, or have data and no field.
inline std::vector<std::string> misplaced(const std::vector<InputValue>& values, const std::string& definition,
                                          const std::string& line) {
    std::vector<PlacedField> fields = placed_fields(definition);
    std::vector<std::string> out;
    for (const InputValue& v : values) {
        const PlacedField* f = nullptr;
        for (const PlacedField& p : fields)
            if (p.element == v.element && p.component == v.component) f = &p;
        std::string at = std::to_string(v.element) + ":" + std::to_string(v.component);
        if (f == nullptr) {
            if (!v.text.empty()) out.push_back(at);
            continue;
        }
        std::string want = field_text(v.text, *f);
        if (f->start > line.size() || line.compare(f->start, want.size(), want) != 0) out.push_back(at);
    }
    return out;
}

}  // namespace morvad::test
