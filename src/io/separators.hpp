// The separator sets of the compressed levels, and which line breaks are
// transport, not data, under them.
#pragma once

#include <cstdint>
#include <cstring>

namespace morvad {

// The separator set: element separator, component separator, segment
// terminator, release character (0 = none, as at level B). The repetition
// separator of syntax version 4 lives apart (convert/una.hpp), so that the
// set stays one word.
struct Seps {
    unsigned char es, cs, st, rc;
};

// Whether two sets are the same, compared as one word.
inline bool same_seps(const Seps& a, const Seps& b) {
    std::uint32_t x, y;
    static_assert(sizeof x == sizeof a);
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Whether byte c is a line break that -au and -bu skip, inside a segment and
// in the tag window: a CR or LF that is none of the separators (a service
// string advice may make LF the terminator).
inline bool skipped_break(const Seps& s, int c) {
    return (c == '\n' || c == '\r') && c != s.es && c != s.cs && c != s.st && c != s.rc;
}

// Whether a byte can be a separator: no letter or digit (they make tags and
// values), no blank, no ";" (which begins a comment line) and no NUL (which
// stands for "no release character").
inline bool usable_separator(unsigned char c) {
    unsigned char u = c & 0xDF;  // upper case for letters
    return !(u >= 'A' && u <= 'Z') && !(c >= '0' && c <= '9') && c != ' ' && c != ';' && c != 0;
}

// The set that the six characters of a service string advice UNA declare
// (component separator, element separator, decimal mark, release character,
// a reserved character, segment terminator), when they make a usable one:
// three usable, different separators, and a release character that is a
// blank (none) or another byte.
inline bool advised_seps(const unsigned char* b, Seps* out) {
    unsigned char cs = b[0], es = b[1], rc = b[3], st = b[5];
    bool separators = usable_separator(cs) && usable_separator(es) && usable_separator(st) && cs != es &&
                      cs != st && es != st;
    bool release = rc == ' ' || (rc != 0 && rc != cs && rc != es && rc != st);
    if (!separators || !release) return false;
    *out = Seps{es, cs, st, static_cast<unsigned char>(rc == ' ' ? 0 : rc)};
    return true;
}

inline constexpr Seps LEVEL_A{'+', ':', '\'', '?'};
inline constexpr Seps LEVEL_B{0x1D, 0x1F, 0x1C, 0};

}  // namespace morvad
