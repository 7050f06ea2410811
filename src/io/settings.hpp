// Run settings shared by the driver and the converters.
#pragma once

#include "io/separators.hpp"

namespace morvad {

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
    bool check = false;            // -check: warnings for the envelope, structure and syntax findings
                                   // (right after group_context: read_tag tests both at once)
};

}  // namespace morvad
