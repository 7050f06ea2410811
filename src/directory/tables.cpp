// Lookup in the built-in segment tables. The tables themselves are generated
// at build time from data/directories/*.txt (tools/gen_tables.cpp).
#include "directory/tables.hpp"

#include <algorithm>

namespace morvad::directory {

const char* find(const Table& table, int index) noexcept {
    // A built-in table: its definitions by slot.
    for (std::size_t i = 0; i < TABLE_COUNT; ++i)
        if (all_tables[i] == &table)
            return index >= 0 && index <= MAX_TAG_INDEX ? find_slot(static_cast<int>(i), index) : nullptr;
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
