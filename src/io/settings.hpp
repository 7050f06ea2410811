// Run settings shared by the driver and the converters.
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

// The settings of a run, fixed once the command line is read and handed
// down to the scanning loop, the lookup, the converters and the messages.
struct Settings {
    bool direction = false;        // -ua, -ub: uncompressed to compressed
    bool at = false;               // -@: '@' at the end of a segment line
    bool cr = false;               // -M: a carriage return before the line feed
    bool force = false;            // -f: fill empty fields with a small value
    char zero = ' ';               // -0: '0' fills empty numeric fields
    bool totals = false;           // -num: fill the count segment with the total
    bool remove_comments = false;  // -R: -ab/-ba leave out comment lines
    bool interactive = false;      // -I: interactive tables asked first
    bool later_releases = false;   // -X: the releases after D.99A are known
    bool quiet = false;            // -q: no information lines
    bool strict = false;           // -strict: findings about the input make status 2
    bool utf8 = false;             // -utf8: the uncompressed form's widths count UTF-8 characters
    bool group_context = false;    // -g: uncompressed lines begin with their segment-group context
};

}  // namespace morvad
