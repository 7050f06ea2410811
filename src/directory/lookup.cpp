#include "directory/lookup.hpp"

#include <cstring>

#include "directory/header.hpp"
#include "directory/registry.hpp"
#include "directory/registry_data.hpp"
#include "directory/user_definitions.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"
#include "io/settings.hpp"

namespace morvad::directory {

namespace {

inline int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

TablesInForce tables_in_force;

void select_tables() {
    tables_in_force = TablesInForce{};
    if (DIRECNO >= 1 && DIRECNO <= RELEASE_CODES) {
        if (interactive_table[DIRECNO] >= 0) tables_in_force.interactive = &slot_tables[interactive_table[DIRECNO]];
        int t = release_table[DIRECNO];
        if (version_table[DIRECNO] >= 0 && std::strcmp(MSTYPEVER, "S") == 0) t = version_table[DIRECNO];
        tables_in_force.release = &slot_tables[t];
    }
    select_user_scopes();
}

const char* lookup_tag(const char* window) {
    int t0 = upper(static_cast<unsigned char>(window[0]));
    int t1 = upper(static_cast<unsigned char>(window[1]));
    int t2 = upper(static_cast<unsigned char>(window[2]));
    if (t0 < 'A' || t0 > 'Z' || t1 < 'A' || t1 > 'Z' || t2 < 'A' || t2 > 'Z') return nullptr;
    int index = tag_index(t0, t1, t2);

    // User definitions first; a service string advice stays what it is.
    if (user_in_force.slot != nullptr && index != tag_index('U', 'N', 'A'))
        if (const char* def = find_user(user_in_force.slot, user_in_force.scopes, index, INTERACTIVE != 0))
            return index == tag_index('U', 'N', 'H') ? begin_message_header(def) : def;

    // The tables of the release in force.
    if (const TablesInForce& f = tables_in_force; f.release != nullptr) {
        int slot = tag_slots.slot[index];
        if (INTERACTIVE && f.interactive != nullptr)
            if (const char* def = definitions[f.interactive->definition[slot]]) return def;
        if (const char* def = definitions[f.release->definition[slot]]) return def;
        if (!(window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N')))
            say("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC,
                io::LINENO);
    }

    if (index == tag_index('U', 'N', 'H')) return begin_message_header();
    if (const char* def = find_slot(DEFAULT_TABLE, index)) return def;
    say(UNKNOWN_TAG_MESSAGE, window, io::LINENO);
    return nullptr;
}

}  // namespace morvad::directory
