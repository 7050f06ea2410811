#include "directory/release.hpp"

#include <cctype>
#include <cstring>

#include "directory/registry.hpp"

namespace morvad::directory {

namespace {

// The table whose name, upper-cased, is `text`, or nullptr.
const Table* table_named(const char* text, bool later) {
    for (const Table* t : all_tables) {
        if (!later && needs_later_releases(*t)) continue;
        const char* a = t->name;
        const char* b = text;
        while (*a != '\0' && std::toupper(static_cast<unsigned char>(*a)) == *b) ++a, ++b;
        if (*a == '\0' && *b == '\0') return t;
    }
    return nullptr;
}

}  // namespace

bool needs_later_releases(const Table& table) {
    for (std::size_t i = 0; i < EARLY_TABLES; ++i)
        if (all_tables[i] == &table) return false;
    return true;
}

bool find_release(const char* name, bool later, ReleaseTables& out) {
    char text[TEXTLEN];
    copy_text(text, name, TEXTLEN - 1);
    clean_text(text);

    out.count = 0;
    const Table* t = table_named(text, later);
    if (t == nullptr && text[0] == 'I') {
        // As -D: an interactive name without a table of its own is the D. name.
        text[0] = 'D';
        t = table_named(text, later);
    }
    if (t == nullptr) return false;
    if (t != &default_table) {
        out.tables[out.count++] = t;
        if (text[0] == 'I') {
            text[0] = 'D';
            if (const Table* d = table_named(text, later)) out.tables[out.count++] = d;
        }
    }
    out.tables[out.count++] = &default_table;
    return true;
}

}  // namespace morvad::directory
