#include "convert/segment.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/check.hpp"
#include "convert/context_writer.hpp"
#include "convert/inline.hpp"
#include "convert/message_walk.hpp"
#include "convert/to_compressed.hpp"
#include "convert/to_uncompressed.hpp"
#include "convert/total.hpp"
#include "convert/una.hpp"
#include "directory/header.hpp"
#include "io/byteio.hpp"

namespace morvad::convert {

namespace {

// -g. Each way ends in a tail call of the converter, so that the common path
// saves no registers; what is slower is a function of its own.

// The converted segment after its context: a message trailer ends the
// message first (its context is out already).
MORVAD_NOINLINE int trailer_in_group(const char* definition, const Seps& seps, const Settings& settings) {
    message_walk.in_message = false;
    context_outside();
    return read_tag_cu(definition, seps, settings);
}

MORVAD_INLINE int convert_after_context(const char* definition, const Seps& seps, const Settings& settings) {
    if (message_walk.in_message && is_trailer(definition)) return trailer_in_group(definition, seps, settings);
    return read_tag_cu(definition, seps, settings);
}

MORVAD_NOINLINE int line_slowly(const char* definition, const Seps& seps, const Settings& settings) {
    context_out();
    return convert_after_context(definition, seps, settings);
}

// The line of a segment whose context is set: the context, then the
// converted segment.
MORVAD_INLINE int line_in_group(const char* definition, const Seps& seps, const Settings& settings) {
    if (!context_fits()) return line_slowly(definition, seps, settings);
    context_into_buffer();
    return convert_after_context(definition, seps, settings);
}

// A segment of a message whose answer the memo lacks, or which reached a
// maximum.
MORVAD_NOINLINE int walked_slowly(const char* definition, const Seps& seps, const Settings& settings) {
    context_taken(walk_slowly(definition, false));
    return line_in_group(definition, seps, settings);
}

// A message header and its line.
MORVAD_NOINLINE int header_in_group(const char* definition, const Seps& seps, const Settings& settings) {
    walk_header_begins();
    context_header_begins();
    int c = read_tag_cu(definition, seps, settings);
    context_header_ends(walk_header_ends());
    return c;
}

MORVAD_NOINLINE int in_group(const char* definition, const Seps& seps, const Settings& settings) {
    if (directory::inUNH) return header_in_group(definition, seps, settings);
    if (message_walk.in_message) {
        context_counts_segment();
        GroupWalk& w = message_walk.walk;
        if (w.s.count != 0) {  // else "N", as set for the header
            const Found* f = remembered(w, definition);
            const bool unplaced = f != nullptr && f->up == GroupWalk::NOWHERE;
            if (f == nullptr || (!unplaced && !takes(w, *f))) return walked_slowly(definition, seps, settings);
            const int old = w.depth;
            if (!unplaced) take_found(w, *f);
            context_taken(Step{unplaced ? 'U' : 'P', unplaced ? nullptr : f, old});
        }
    }
    return line_in_group(definition, seps, settings);
}

// -check: the converter of the run's direction, which says the segment's
// findings once it is converted.
MORVAD_INLINE int convert_checked(const char* definition, const Seps& seps, const Settings& settings) {
    return settings.direction ? to_compr_checked(definition, seps, settings)
                              : read_tag_cu_checked(definition, seps, settings);
}

// -check, with or without -g, once the envelope has counted the segment: the
// walk and the context before the converter.
MORVAD_INLINE int walk_checked(const char* definition, const Seps& seps, const Settings& settings) {
    const bool group = settings.group_context && !settings.direction;
    if (directory::inUNH) {
        walk_header_begins();
        if (group) context_header_begins();
        int c = convert_checked(definition, seps, settings);
        const Step st = walk_header_ends();
        if (group) context_header_ends(st);
        check_header_ends(st);
        return c;
    }
    const bool in_message = message_walk.in_message;
    const Step st = walk_segment<true>(definition);
    if (st.state == 'U' || st.missed) check_step(st);
    if (group) {
        if (in_message) context_counts_segment();
        if (st.state == 'P' || st.state == 'U') context_taken(st);
        context_out();
    }
    if (in_message && is_trailer(definition)) {
        message_walk.in_message = false;
        if (group) context_outside();
    }
    return convert_checked(definition, seps, settings);
}

MORVAD_NOINLINE int checked_slowly(const char* definition, const Seps& seps, const Settings& settings) {
    return walk_checked(definition, seps, settings);
}

// -check, every segment but the common one the whole way: the envelope
// counts it, then the walk (with -g the context) before the converter. Under
// -g every segment, and every service segment (from service_segment), a
// segment whose plan is to be made or that stands outside a message.
MORVAD_NOINLINE int checked_whole_way(const char* definition, const Seps& seps, const Settings& settings) {
    check_begins(definition, io::LINENO);
    return walk_checked(definition, seps, settings);
}

// -check without -g under -au/-bu, and under -ua/-ub (whose -g only reads
// the context columns over, so that the walk is the same), for a segment
// that is no service segment (checked_whole_way takes those, the message
// header and trailer among them): the envelope counts the segment, on the
// common path without a call, so that it saves no registers. Once
// check_begins_inline has taken it, it stands in an open message.
// An instance for each direction (UNCOMPRESS: -au/-bu), so that the
// converter is called without a test.
template <bool UNCOMPRESS>
MORVAD_NOINLINE int checked(const char* definition, const Seps& seps, const Settings& settings) {
    if (!check_begins_inline(definition, io::LINENO)) [[unlikely]]
        return checked_whole_way(definition, seps, settings);
    GroupWalk& w = message_walk.walk;
    // A message without a structure takes nothing: the memo answers none.
    if (message_walk.in_message) {
        const Found* f = remembered(w, definition);
        if (f != nullptr && !f->misses && takes(w, *f)) {  // placed, passing over nothing mandatory
            take_found(w, *f);
            if constexpr (UNCOMPRESS)
                return read_tag_cu_checked(definition, seps, settings);
            else
                return to_compr_checked(definition, seps, settings);
        }
    }
    return checked_slowly(definition, seps, settings);
}

// INCNTNUM, then the walk and its readers where -g or -check asks for them,
// and the converter of the run's direction. Under -check the converter tells
// a count segment itself (read_tag_cu_checked, for -num only).
inline int convert_segment(const char* definition, const Seps& seps, const Settings& settings) {
    if (settings.direction) {
        if (settings.check) [[unlikely]]
            return checked<false>(definition, seps, settings);
        INCNTNUM = std::strncmp(definition, "CNT", 3) == 0;
        return to_compr(definition, seps, settings);
    }
    // One test for both -g and -check, which lie side by side, so that a
    // plain run pays nothing for either.
    static_assert(offsetof(Settings, check) == offsetof(Settings, group_context) + 1);
    std::uint16_t walks;
    std::memcpy(&walks, &settings.group_context, sizeof walks);
    if (walks != 0) {
        if (settings.check) [[unlikely]]
            return settings.group_context ? checked_whole_way(definition, seps, settings)
                                          : checked<true>(definition, seps, settings);
        INCNTNUM = std::strncmp(definition, "CNT", 3) == 0;
        return in_group(definition, seps, settings);
    }
    INCNTNUM = std::strncmp(definition, "CNT", 3) == 0;
    return read_tag_cu(definition, seps, settings);
}

// A service segment UN?: a message header resets the total; under -au/-bu an
// interchange header or trailer sets the repetition separator in force.
MORVAD_NOINLINE int service_segment(const char* definition, const Seps& seps, const Settings& settings) {
    if (definition[2] == 'H')
        cntnum = 0;
    else if ((definition[2] == 'B' || definition[2] == 'Z') && !settings.direction)
        interchange_syntax(definition[2] == 'B', seps);
    if (settings.check) return checked_whole_way(definition, seps, settings);
    return convert_segment(definition, seps, settings);
}

}  // namespace

int read_tag(const char* definition, const Seps& seps, const Settings& settings) {
    if (definition[0] == 'U' && definition[1] == 'N') [[unlikely]]
        return service_segment(definition, seps, settings);
    return convert_segment(definition, seps, settings);
}

}  // namespace morvad::convert
