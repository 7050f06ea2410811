// The walk of each message through its message's structure (first match: the
// innermost open group that can take the tag wins). It answers, for one
// segment, what it found: placed or not, the entry taken, a maximum reached,
// the mandatory entries passed over. -g writes the answer as the context in
// front of the line (context_writer.hpp), -check as findings (check.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "convert/inline.hpp"
#include "directory/groups.hpp"
#include "directory/tag_index.hpp"

namespace morvad::convert {

// The walk through one structure. Levels are the open groups, outermost
// first, level 0 being the message itself.
struct GroupWalk {
    struct Level {
        int group;           // entry index of the group; -1 for the message
        int position;        // entry index of the child taken last; -1 for none
        unsigned long count;  // how often that child was taken in a row
    };
    // What a tag finds where the walk stands, counts aside: the first child
    // by the rule, `entry` of the level `up` levels above the innermost one,
    // and whether it is the child taken last (a repeat, or a group's next
    // occurrence), which its count must then allow. The open levels
    // follow from the innermost position (each level's position is the
    // group of the level inside it), so the answer is the same each time the
    // walk stands at that position: it is worked out once and kept.
    struct Found {
        std::uint32_t key = 0;    // the tag's letters (tag_key); 0 for a way not yet used
        std::uint16_t entry = 0;  // the child's entry index
        std::uint16_t group = 0;  // n of SGn for a group (the segment is its trigger); 0 for a segment
        std::uint8_t up = NOWHERE;
        bool again = false;
        std::uint8_t most = 0;    // the child's maximum, as its index in group_maxima
        char number[4] = {};      // the entry number the segment takes, as the context shows it
        // Taking it passes over a mandatory entry; true too where no level
        // takes the tag (up NOWHERE), so that one test tells a segment that
        // can be taken as it is.
        bool misses = true;
    };
    static constexpr std::uint8_t NOWHERE = 0xFF;  // `up` of a tag no level takes
    static constexpr int WAYS = 4;                 // memo entries per position

    directory::Structure s{nullptr, 0};
    Level levels[9];
    int depth = 0;  // groups open: levels[1 .. depth]
    // WAYS ways per entry of s: what the last tags asked there found.
    Found* memo = nullptr;
    directory::Structure memo_of{nullptr, 0};  // the structure memo belongs to
    Found found;  // what a search outside the memo found
    bool asks_misses = false;  // the searches work out Found::misses (-check)
    // The memos of every structure walked so far, kept while the walk lives:
    // a structure is known by where its entries lie, which must not change
    // meanwhile (the generated ones never do). At most WAYS * 16 bytes an
    // entry of the structures walked.
    std::unordered_map<const directory::GroupEntry*, std::vector<Found>> memos;

    // Starts over in structure s: nothing taken.
    void start(directory::Structure structure);

    // Takes a segment of tag `tag` (three letters, a fourth byte readable
    // behind them): the entry index it takes (a group's trigger for a
    // group's new occurrence) and *level, the level whose child was taken;
    // -1 for an unplaced segment, which changes nothing. The converters
    // take through the memo (take_in); the tests walk by this.
    int take(const char* tag, int* level);
};

static_assert(sizeof(GroupWalk::Found) == 16);

using Found = GroupWalk::Found;

// The memo's key of a tag.
using directory::tag_key;

// The memo's way at the walk's position that holds `tag`, or null (nothing
// taken yet, or not asked there lately).
MORVAD_INLINE Found* remembered(GroupWalk& w, const char* tag) {
    const int p = w.levels[w.depth].position;
    if (p < 0) return nullptr;
    const std::uint32_t key = tag_key(tag);
    Found* ways = w.memo + static_cast<std::size_t>(p) * GroupWalk::WAYS;
    for (int k = 0; k < GroupWalk::WAYS; ++k)
        if (ways[k].key == key) return &ways[k];
    return nullptr;
}

// Whether f, found where the walk stands, can be taken as it is: not the
// child taken last, or that child below its maximum.
MORVAD_INLINE bool takes(const GroupWalk& w, const Found& f) {
    return !f.again || w.levels[w.depth - f.up].count < directory::group_maxima[f.most];
}

// Takes f (placed, and takes(w, f)).
MORVAD_INLINE void take_found(GroupWalk& w, const Found& f) {
    const int l = w.depth - f.up;
    GroupWalk::Level& lv = w.levels[l];
    lv.count = f.again ? lv.count + 1 : 1;
    lv.position = f.entry;
    w.depth = l;
    if (f.group != 0) w.levels[++w.depth] = GroupWalk::Level{f.entry, f.entry + 1, 1};
}

// Takes a segment the way of the rule, memo or not: what it took, or null
// (unplaced, nothing changed). With `passed`, the entries that the taking
// passes over and that are mandatory are added to it first, in structure
// order.
const Found* take_in(GroupWalk& w, const char* tag, std::vector<std::uint16_t>* passed = nullptr);

// A segment no level takes: the child at a level's position, innermost
// first, that takes the tag but is at its maximum; null for none.
const directory::GroupEntry* beyond_maximum(const GroupWalk& w, const char* tag);

// What the walk found for one segment: `state` 'P' placed (found: the child
// taken, at depth `old` - found->up), 'U' unplaced, 'N' a message without a
// structure, ' ' outside a message; `missed`: the taking passed over
// mandatory entries (MessageWalk::passed), when they were asked for.
struct Step {
    char state;
    const Found* found;
    int old;  // the walk's depth before the segment
    bool missed = false;
};

// The run's message and its walk: from a message header to its trailer (or
// the next header).
struct MessageWalk {
    bool in_message = false;
    GroupWalk walk;
    // The mandatory entries that the last segment passed over, in structure
    // order, when asked for (-check) and Step::missed.
    std::vector<std::uint16_t> passed;
};
extern MessageWalk message_walk;

// A message header begins a new message; its structure is known once the
// header's fields are read (walk_header_ends, which takes the header).
void walk_header_begins();
Step walk_header_ends();

// A segment of the message (not its header) that the memo cannot answer as
// it stands: taken by the rule (see take_in); with `passed`, what it passes
// over goes to MessageWalk::passed.
Step walk_slowly(const char* tag, bool passed);

// A segment of the message, not its header: placed, unplaced or neither.
// With PASSED, the mandatory entries passed over are asked for.
template <bool PASSED>
MORVAD_INLINE Step walk_segment(const char* tag) {
    GroupWalk& w = message_walk.walk;
    if (!message_walk.in_message) return Step{' ', nullptr, 0};
    if (w.s.count == 0) return Step{'N', nullptr, 0};
    const Found* f = remembered(w, tag);
    const bool unplaced = f != nullptr && f->up == GroupWalk::NOWHERE;
    if (f == nullptr || (!unplaced && (!takes(w, *f) || (PASSED && f->misses)))) return walk_slowly(tag, PASSED);
    const int old = w.depth;
    if (unplaced) return Step{'U', nullptr, old};
    take_found(w, *f);
    return Step{'P', f, old};
}

// Whether a definition is the message trailer's.
MORVAD_INLINE bool is_trailer(const char* definition) {
    return definition[0] == 'U' && definition[1] == 'N' && definition[2] == 'T';
}

// A run starts: no message yet; with `misses` (-check), what a segment
// passes over is asked for.
void reset_message_walk(bool misses);

}  // namespace morvad::convert
