#include "convert/layout_select.hpp"

#include <algorithm>
#include <cstring>

#include "directory/lookup.hpp"
#include "directory/release.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

namespace {

// The definition the user definitions or the tables hold for a tag given on
// the command line (three letters, either case, as the lookup takes them),
// asked in order; nullptr when none holds it.
const char* definition_of(const directory::ReleaseTables& rt, const directory::UserScopes* user, const char* tag) {
    if (std::strlen(tag) != 3 || !directory::tag_window(tag)) return nullptr;
    auto up = [](char c) { return static_cast<unsigned char>(c) & 0xDF; };
    int index = directory::tag_index(up(tag[0]), up(tag[1]), up(tag[2]));
    if (user != nullptr)
        if (const char* def = directory::find_user(directory::user_in_force.slot, *user, index, true)) return def;
    for (int i = 0; i < rt.count; ++i)
        if (const char* def = directory::find(*rt.tables[i], index)) return def;
    return nullptr;
}

// Every user definition in force, every definition of the release's own
// tables (all but the default table, unless that is the release) and the
// service segments (tags beginning with U) that a conversion under the
// release takes from the default table, ordered by tag.
std::vector<const char*> own_definitions(const directory::ReleaseTables& rt, const directory::UserScopes* user) {
    std::vector<const char*> defs;
    if (user != nullptr) directory::user_definitions_of(*user, defs);
    int own = rt.count > 1 ? rt.count - 1 : 1;  // the last table asked is the default table
    for (int i = 0; i < rt.count; ++i)
        for (std::size_t e = 0; e < rt.tables[i]->count; ++e)
            if (const char* def = rt.tables[i]->entries[e].definition(); i < own || def[0] == 'U') defs.push_back(def);
    std::stable_sort(defs.begin(), defs.end(), [](const char* a, const char* b) { return std::strncmp(a, b, 3) < 0; });
    // A tag two tables hold keeps the definition asked first.
    defs.erase(std::unique(defs.begin(), defs.end(), [](const char* a, const char* b) { return std::strncmp(a, b, 3) == 0; }),
               defs.end());
    return defs;
}

}  // namespace

bool choose_layout(const char* release, int ntags, const char* const* tags, bool later, LayoutChoice& out) {
    directory::ReleaseTables rt;
    if (!directory::find_release(release, later, rt)) {
        say("directory %s not supported\n", release);
        return false;
    }
    out.release = rt.tables[0]->name;
    std::copy(rt.tables, rt.tables + rt.count, out.tables);
    out.table_count = rt.count;
    const directory::UserScopes* user = rt.has_user ? &rt.user : nullptr;
    if (ntags == 0) {
        out.definitions = own_definitions(rt, user);
        return true;
    }
    for (int i = 0; i < ntags; ++i) {
        if (const char* def = definition_of(rt, user, tags[i]))
            out.definitions.push_back(def);
        else
            out.unknown.push_back(tags[i]);
    }
    return true;
}

directory::DefinitionFacts facts_of(const LayoutChoice& choice, const char* definition) {
    int index = directory::tag_index(definition[0], definition[1], definition[2]);
    for (int i = 0; i < choice.table_count; ++i)
        if (const char* def = directory::find(*choice.tables[i], index))
            return def == definition ? directory::table_facts(*choice.tables[i], index) : directory::DefinitionFacts{};
    return {};
}

void report_unknown_tags(const std::vector<const char*>& unknown) {
    // No input line is being read: line 0.
    for (const char* tag : unknown) say(directory::UNKNOWN_TAG_MESSAGE, tag, 0);
}

}  // namespace morvad::convert
