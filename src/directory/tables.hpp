// Built-in segment tables: constant maps from tag index to segment definition.
// The contents are generated at build time from data/directories/*.txt.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvad::directory {

// One table entry: the tag index of the definition's tag and the definition text.
struct Entry {
    std::uint16_t index;
    const char* definition;
};

// A table: its entries sorted by tag index, ascending.
struct Table {
    const char* name;  // directory name as listed, "D.96A", "I.97B", "default"
    const Entry* entries;
    std::size_t count;
};

// The definition a table holds for a tag index, or nullptr.
const char* find(const Table& table, int index) noexcept;

extern const Table dir911, dir912, dir921, dir932;
extern const Table dirD_93A, dirS_93A, dirD_94A, dirD_94B, dirD_95A, dirD_95B, dirD_96A;
extern const Table dirD_96B, dirD_97A, dirD_97B, dirD_98A, dirD_98B, dirD_99A;
extern const Table dirI_96B, dirI_97A, dirI_97B, dirI_98A, dirI_98B, dirI_99A;
extern const Table default_table;

// Every table above, for tests and tools: the 17 releases, the 6 interactive
// tables and the default table, in that order.
extern const Table* const all_tables[24];

}  // namespace morvad::directory
