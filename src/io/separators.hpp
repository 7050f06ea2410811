// The separator sets of the compressed levels, and which line breaks are
// transport, not data, under them.
#pragma once

#include <cstdint>
#include <cstring>

namespace morvad {

// The separator set: element separator, component separator, segment
// terminator, release character (0 = none, as at level B).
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

inline constexpr Seps LEVEL_A{'+', ':', '\'', '?'};
inline constexpr Seps LEVEL_B{0x1D, 0x1F, 0x1C, 0};

}  // namespace morvad
