// Lookup in the built-in segment tables. The tables themselves are generated
// at build time from data/directories/*.txt (cmake/gen_tables.cmake).
#include "directory/tables.hpp"

#include <algorithm>

namespace morvad::directory {

const char* find(const Table& table, int index) noexcept {
    const Entry* first = table.entries;
    const Entry* last = table.entries + table.count;
    const Entry* it = std::lower_bound(first, last, index,
                                       [](const Entry& e, int key) { return e.index < key; });
    if (it == last || it->index != index) {
        return nullptr;
    }
    return it->definition;
}

}  // namespace morvad::directory
