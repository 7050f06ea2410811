#include "directory/lookup.hpp"

#include <cstring>

#include "directory/header.hpp"
#include "directory/registry.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"
#include "io/settings.hpp"

namespace morvad::directory {

namespace {

inline int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The numbers in all_tables of the D. table of each directory code, of the
// interactive table asked first under -I (-1 for none), of S.93A and of the
// default table.
constexpr int release_table[17] = {-1, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int interactive_table[17] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 17, 18, 19, 20, 21, 22};
constexpr int S_93A = 5;
constexpr int DEFAULT = 23;

}  // namespace

const char* lookup_tag(const char* window) {
    int t0 = upper(static_cast<unsigned char>(window[0]));
    int t1 = upper(static_cast<unsigned char>(window[1]));
    int t2 = upper(static_cast<unsigned char>(window[2]));
    if (t0 < 'A' || t0 > 'Z' || t1 < 'A' || t1 > 'Z' || t2 < 'A' || t2 > 'Z') return nullptr;
    int index = tag_index(t0, t1, t2);

    bool asked = false;
    if (DIRECNO >= 1 && DIRECNO <= 16) {
        asked = true;
        if (INTERACTIVE && interactive_table[DIRECNO] >= 0)
            if (const char* def = find_slot(interactive_table[DIRECNO], index)) return def;
        int t = release_table[DIRECNO];
        if (DIRECNO == 5 && std::strcmp(MSTYPEVER, "S") == 0) t = S_93A;
        if (const char* def = find_slot(t, index)) return def;
    }
    if (asked && !(window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N')))
        say("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC,
            io::LINENO);

    if (index == tag_index('U', 'N', 'H')) return begin_message_header();
    if (const char* def = find_slot(DEFAULT, index)) return def;
    say(UNKNOWN_TAG_MESSAGE, window, io::LINENO);
    return nullptr;
}

}  // namespace morvad::directory
