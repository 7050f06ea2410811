// -g: the segment-group context of every uncompressed line. Each converted
// segment of a message is walked through its message's structure (first
// match: the innermost open group that can take the tag wins) and its line
// begins with the context (see group_context.hpp).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "directory/groups.hpp"
#include "io/settings.hpp"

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
    // and whether it is the child taken there last (a repeat, or a group's
    // next occurrence), which its count must then allow. The open levels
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
    // -1 for an unplaced segment, which changes nothing.
    int take(const char* tag, int* level);
};

static_assert(sizeof(GroupWalk::Found) == 16);

// Convert one segment (read_tag_cu) with its context in front: under -g.
int read_tag_in_group(const char* definition, const Seps& seps, const Settings& settings);

// A run starts: no message yet.
void reset_group_walk();

}  // namespace morvad::convert
