#include "directory/release.hpp"

#include "directory/in_force.hpp"
#include "directory/registry.hpp"

namespace morvad::directory {

bool needs_later_releases(const Table& table) {
    int n = table_number(table);
    return n < 0 || static_cast<std::size_t>(n) >= EARLY_TABLES;
}

bool find_release(const char* name, bool later, ReleaseTables& out) {
    char text[TEXTLEN];
    take_name(text, name, TEXTLEN - 1);
    // The sections of -T files follow the name as given.
    const ReleaseName given = resolve_release(text, later);
    ReleaseName r = given;
    if (r.kind == ReleaseName::NONE && text[0] == 'I') {
        // As -D: a name beginning with I is tried as the name beginning with D.
        text[0] = 'D';
        r = resolve_release(text, later);
    }
    if (r.kind == ReleaseName::NONE) return false;

    out.count = 0;
    const TableNumbers t = tables_for(r.code, r.kind == ReleaseName::VERSION);
    if (r.kind == ReleaseName::INTERACTIVE && t.interactive >= 0) out.tables[out.count++] = all_tables[t.interactive];
    if (t.release >= 0) out.tables[out.count++] = all_tables[t.release];
    out.tables[out.count++] = &default_table;

    out.has_user = user_in_force.slot != nullptr;
    out.user = user_scopes_for(given.code, given.kind == ReleaseName::VERSION);
    if (given.kind != ReleaseName::INTERACTIVE) out.user.scope[0] = nullptr;
    return true;
}

}  // namespace morvad::directory
