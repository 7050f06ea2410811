// Segment tag lookup: from the scanning loop's tag window to a segment
// definition of the release in force (or the default table), and on to the
// converter.
#pragma once

#include "directory/tables.hpp"
#include "driver/settings.hpp"

namespace morvad::directory {

// The tag index of three letters, upper case, first letter lowest.
constexpr int tag_index(int t0, int t1, int t2) { return (t0 - 65) + 32 * (t1 - 65) + 1024 * (t2 - 65); }

inline constexpr int MAX_TAG_INDEX = tag_index('Z', 'Z', 'Z');

// Generated with the tables: every tag that some table holds has a slot from
// 1 up (0 for the others), and every table of all_tables its definitions by
// slot (nullptr where it lacks the tag), so a lookup is two array reads.
struct TagSlots {
    unsigned char slot[MAX_TAG_INDEX + 1];
};
struct SlotTable {
    const char* definition[256];
};
extern const TagSlots tag_slots;
extern const SlotTable slot_tables[24];

// The definition table number `table` of all_tables holds for a tag index
// (0 to MAX_TAG_INDEX), or nullptr.
inline const char* find_slot(int table, int index) {
    return slot_tables[table].definition[tag_slots.slot[index]];
}

// Convert the segment with this definition and hand the byte after it back
// into the tag window: window = 0, 0, byte.
void handover(char* window, const char* definition, const Seps& seps, const LineFlags& flags);

// Ask one table: 1 when it held the tag and the segment was converted, else 0
// with nothing read, written or changed.
int ask(const Table& table, int index, char* window, const Seps& seps, const LineFlags& flags);

// The lookup proper, for a window of three letters.
void lookup_tag(char* window, const Seps& seps, const LineFlags& flags);

// Whether a byte can be part of a tag: a letter, upper or lower case.
inline bool tag_letter(char c) {
    unsigned char u = static_cast<unsigned char>(c) & 0xDF;  // upper case for letters
    return u >= 'A' && u <= 'Z';
}

// Called after every byte the scanning loop reads: a window that is not
// three letters (upper or lower case) is left at once.
inline void ifthenelse(char* window, const Seps& seps, const LineFlags& flags) {
    for (int i = 0; i < 3; ++i)
        if (!tag_letter(window[i])) return;
    lookup_tag(window, seps, flags);
}

}  // namespace morvad::directory
