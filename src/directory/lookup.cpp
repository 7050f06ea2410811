/*
 * Handles the slower paths of the tag lookup: user definitions first, then the built-in tables,
 * and last the default table with its warnings. A message header found on the way goes through
 * begin_message_header, which starts its tracking.
 */
#include "directory/lookup.hpp"

#include <cstring>

#include "directory/header.hpp"
#include "directory/registry_data.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

const char* lookup_user_first(const char* window, int index, bool interactive) {
    // A service string advice stays what it is.
    if (index != tag_index('U', 'N', 'A'))
        if (const char* def = find_user(user_in_force.slot, user_in_force.scopes, index, interactive))
            return index == tag_index('U', 'N', 'H') ? begin_message_header(def) : def;
    return lookup_tables(window, index, interactive);
}

const char* lookup_rest(const char* window, int index) {
    // Tags such as UNB or UNZ go to the default table without the not-found warning.
    bool service = window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N');
    if (tables_in_force.release != nullptr && !service)
        warn("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC, io::LINENO);
    // Comes before the default table, since a definition returned from there would leave the
    // header untracked.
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
