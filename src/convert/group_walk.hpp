// -g: the segment-group context of every uncompressed line. Each converted
// segment of a message is walked through its message's structure (first
// match: the innermost open group that can take the tag wins) and its line
// begins with the context (see group_context.hpp).
#pragma once

#include <cstdint>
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
    directory::Structure s{nullptr, 0};
    Level levels[9];
    int depth = 0;  // groups open: levels[1 .. depth]
    // For each entry, the tag bits (tag_bit) of it and of the children of
    // its parent after it: a level whose bits lack a tag is passed over.
    std::vector<std::uint64_t> later_tags;
    const directory::GroupEntry* later_tags_of = nullptr;  // the structure they were made for
    int later_tags_count = 0;

    // Starts over in structure s: nothing taken.
    void start(directory::Structure structure);

    // Takes a segment of tag index `tag`: the entry index it takes (a group's
    // trigger for a group's new occurrence) and *level, the level whose
    // child was taken; -1 for an unplaced segment, which changes nothing.
    int take(int tag, int* level);
};

// One of 64 bits for a tag index.
inline std::uint64_t tag_bit(int tag) { return std::uint64_t{1} << ((static_cast<std::uint32_t>(tag) * 0x9E3779B1u) >> 26); }

// Convert one segment (read_tag_cu) with its context in front: under -g.
int read_tag_in_group(const char* definition, const Seps& seps, const Settings& settings);

// A run starts: no message yet.
void reset_group_walk();

}  // namespace morvad::convert
