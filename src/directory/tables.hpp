// Built-in segment tables: constant maps from tag index to segment definition.
// The contents are generated at build time from data/directories/*.txt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "directory/tag_index.hpp"

namespace morvad::directory {

// The number of a distinct definition text; 0 for none.
using DefinitionNumber = std::uint16_t;

// Every distinct definition text by its number (generated with the tables);
// definitions[0] is nullptr.
extern const char* const definitions[];

// One table entry: the tag index of the definition's tag and the number of
// the definition text.
struct Entry {
    std::uint16_t index;
    DefinitionNumber number;
    const char* definition() const { return definitions[number]; }
};

// A table: its entries sorted by tag index, ascending.
struct Table {
    const char* name;  // directory name as listed, "D.96A", "I.97B", "default"
    const Entry* entries;
    std::size_t count;
};

// The definition a table holds for a tag index, or nullptr.
const char* find(const Table& table, int index) noexcept;

// The number of a built-in table in all_tables, or -1 for another table.
int table_number(const Table& table) noexcept;

}  // namespace morvad::directory

// Generated with the tables: every table by name, each named after its file
// (dir911, dirD_96A, dirS_93A, dirI_97B, default_table), and all_tables, which
// holds them all for tests and tools: the 17 releases of the built-in set in
// order, their 6 interactive tables and the default table (EARLY_TABLES in
// all), then the later releases from D.99B on (known under -X) and their
// interactive tables.
#include "directory/table_names.hpp"

namespace morvad::directory {

// Generated with the tables: every tag that some table holds has a slot from
// 1 up (0 for the others), and every table of all_tables its definition
// numbers by slot (0 where it lacks the tag), so a lookup is three array reads.
struct TagSlots {
    TagSlot slot[MAX_TAG_INDEX + 1];
};
struct SlotTable {
    DefinitionNumber definition[TAG_SLOTS];
};
extern const TagSlots tag_slots;
extern const SlotTable slot_tables[TABLE_COUNT];

// The definition table number `table` of all_tables holds for a tag index
// (0 to MAX_TAG_INDEX), or nullptr.
inline const char* find_slot(int table, int index) {
    return definitions[slot_tables[table].definition[tag_slots.slot[index]]];
}

}  // namespace morvad::directory
