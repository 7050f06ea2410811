// Message structures: for every batch message of the releases D.93A on, its
// segment table as entries in table order (generated at build time from
// data/messages/*.txt). Identical structures are stored once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvad::directory {

// One entry of a structure. Its children (for the structure, the entries at
// depth 0; for a group, the entries right inside it) are linked by `next`,
// the first child of a group being the entry right after it (its trigger).
struct GroupEntry {
    std::uint16_t tag;   // tag index of the segment, or of a group's trigger
    std::uint16_t next;  // index in the structure of the next child of the same parent; 0 for none
    std::uint16_t info;  // 32768 when mandatory (status M) + group number n of SGn (0 for a segment) * 64
                         // + index in group_maxima
    std::uint16_t group() const { return static_cast<std::uint16_t>((info >> 6) & 511u); }
    bool mandatory() const { return (info & 32768u) != 0; }
};

// A structure: its entries, group_entries[first, first + count).
struct Structure {
    const GroupEntry* entries;
    int count;
};

extern const std::uint32_t group_maxima[];  // the distinct maximum repetitions

// The maximum repetitions of an entry, and where group_maxima holds it.
inline unsigned maximum_index(const GroupEntry& e) { return e.info & 63u; }
inline std::uint32_t maximum_of(const GroupEntry& e) { return group_maxima[maximum_index(e)]; }

// The structure of a message type ("ORDERS", six bytes, need not end in NUL)
// in a release code ("96A"); count 0 when the release has no such message.
Structure find_structure(const char* release_code, const char* type);

// The message type of the message header being converted (field 2, as
// read); cleared when a message header begins.
void note_message_type(const char* text, std::size_t n);
void clear_message_type();

// The structure of the message whose header was converted last: its type in
// the release in force (DIRECNO), for message version D; count 0 for none.
Structure structure_in_force();

// The message type and release that structure_in_force looks for, as
// messages name them: "ORDERS", "D.96A".
struct StructureName {
    char type[7];
    char release[16];
};
StructureName structure_name_in_force();

// Generated: the structures and the messages of each release.
struct MessageStructure {
    char type[6];             // "ORDERS"
    std::uint16_t structure;  // index in structure_starts
};
struct GroupRelease {
    const char* code;  // "96A"
    int first, count;  // message_structures[first, first + count), sorted by type
};
extern const GroupEntry group_entries[];
extern const std::uint32_t structure_starts[];  // structure s: [starts[s], starts[s + 1])
extern const MessageStructure message_structures[];
extern const GroupRelease group_releases[];
extern const int GROUP_RELEASES;

}  // namespace morvad::directory
