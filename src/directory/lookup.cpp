#include "directory/lookup.hpp"

#include <cstring>

#include "directory/header.hpp"
#include "directory/registry.hpp"
#include "directory/registry_data.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"
#include "io/settings.hpp"

namespace morvad::directory {

namespace {

inline int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

const char* lookup_tag(const char* window) {
    int t0 = upper(static_cast<unsigned char>(window[0]));
    int t1 = upper(static_cast<unsigned char>(window[1]));
    int t2 = upper(static_cast<unsigned char>(window[2]));
    if (t0 < 'A' || t0 > 'Z' || t1 < 'A' || t1 > 'Z' || t2 < 'A' || t2 > 'Z') return nullptr;
    int index = tag_index(t0, t1, t2);

    bool asked = false;
    // The registry's tables of the directory code in force (registry_data.hpp).
    if (DIRECNO >= 1 && DIRECNO <= RELEASE_CODES) {
        asked = true;
        if (INTERACTIVE && interactive_table[DIRECNO] >= 0)
            if (const char* def = find_slot(interactive_table[DIRECNO], index)) return def;
        int t = release_table[DIRECNO];
        if (version_table[DIRECNO] >= 0 && std::strcmp(MSTYPEVER, "S") == 0) t = version_table[DIRECNO];
        if (const char* def = find_slot(t, index)) return def;
    }
    if (asked && !(window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N')))
        say("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC,
            io::LINENO);

    if (index == tag_index('U', 'N', 'H')) return begin_message_header();
    if (const char* def = find_slot(DEFAULT_TABLE, index)) return def;
    // A service string advice is no table's tag: its message says nothing
    // about the data.
    if (std::strcmp(window, "UNA") == 0) {
        inform(UNKNOWN_TAG_MESSAGE, window, io::LINENO);
    } else {
        say(UNKNOWN_TAG_MESSAGE, window, io::LINENO);
        note_finding();
    }
    return nullptr;
}

}  // namespace morvad::directory
