#include "directory/lookup.hpp"

#include <cstring>

#include "directory/header.hpp"
#include "directory/registry.hpp"
#include "directory/registry_data.hpp"
#include "directory/user_definitions.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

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

const char* lookup_user_first(const char* window, int index, bool interactive) {
    // A service string advice stays what it is.
    if (index != tag_index('U', 'N', 'A'))
        if (const char* def = find_user(user_in_force.slot, user_in_force.scopes, index, interactive))
            return index == tag_index('U', 'N', 'H') ? begin_message_header(def) : def;
    return lookup_tables(window, index, interactive);
}

const char* lookup_rest(const char* window, int index) {
    bool service = window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N');
    if (tables_in_force.release != nullptr && !service)
        warn("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC, io::LINENO);
    if (index == tag_index('U', 'N', 'H')) return begin_message_header();
    if (const char* def = find_slot(DEFAULT_TABLE, index)) return def;
    // A service string advice is no table's tag: its message says nothing
    // about the data.
    if (std::strcmp(window, "UNA") == 0) {
        inform(UNKNOWN_TAG_MESSAGE, window, io::LINENO);
    } else {
        warn(UNKNOWN_TAG_MESSAGE, window, io::LINENO);
    }
    return nullptr;
}

}  // namespace morvad::directory
