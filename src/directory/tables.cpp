// Lookup in the built-in segment tables. The tables themselves are generated
// at build time from data/directories/*.txt (tools/gen_tables.cpp).
#include "directory/tables.hpp"

#include <algorithm>

namespace morvad::directory {

int table_number(const Table& table) noexcept {
    for (std::size_t i = 0; i < TABLE_COUNT; ++i)
        if (all_tables[i] == &table) return static_cast<int>(i);
    return -1;
}

const char* find(const Table& table, int index) noexcept {
    // A built-in table: its definitions by slot.
    if (int n = table_number(table); n >= 0) return index >= 0 && index <= MAX_TAG_INDEX ? find_slot(n, index) : nullptr;
    const Entry* first = table.entries;
    const Entry* last = table.entries + table.count;
    const Entry* it = std::lower_bound(first, last, index,
                                       [](const Entry& e, int key) { return e.index < key; });
    if (it == last || it->index != index) {
        return nullptr;
    }
    return it->definition();
}

}  // namespace morvad::directory
