#include "directory/lookup.hpp"

#include <cstring>

#include "convert/to_uncompressed.hpp"
#include "directory/header.hpp"
#include "directory/registry.hpp"
#include "driver/byteio.hpp"
#include "driver/messages.hpp"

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

// Ask one table by its number: true when it held the tag and the segment was
// converted, else false with nothing read, written or changed.
inline bool ask_table(int table, int index, char* window, const Seps& seps, const LineFlags& flags) {
    const char* def = find_slot(table, index);
    if (def == nullptr) return false;
    handover(window, def, seps, flags);
    return true;
}

}  // namespace

void handover(char* window, const char* definition, const Seps& seps, const LineFlags& flags) {
    int c = convert::read_tag(definition, seps, flags);
    window[0] = 0;
    window[1] = 0;
    window[2] = static_cast<char>(c);
}

int ask(const Table& table, int index, char* window, const Seps& seps, const LineFlags& flags) {
    const char* def = find(table, index);
    if (def == nullptr) return 0;
    handover(window, def, seps, flags);
    return 1;
}

void lookup_tag(char* window, const Seps& seps, const LineFlags& flags) {
    int t0 = upper(static_cast<unsigned char>(window[0]));
    int t1 = upper(static_cast<unsigned char>(window[1]));
    int t2 = upper(static_cast<unsigned char>(window[2]));
    if (t0 < 'A' || t0 > 'Z' || t1 < 'A' || t1 > 'Z' || t2 < 'A' || t2 > 'Z') return;
    int index = tag_index(t0, t1, t2);

    bool asked = false;
    if (_DIREC >= 1 && _DIREC <= 16) {
        asked = true;
        if (INTERACTIVE && interactive_table[_DIREC] >= 0 &&
            ask_table(interactive_table[_DIREC], index, window, seps, flags))
            return;
        int t = release_table[_DIREC];
        if (_DIREC == 5 && std::strcmp(MSTYPEVER, "S") == 0) t = S_93A;
        if (ask_table(t, index, window, seps, flags)) return;
    }
    if (asked && !(window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N')))
        say("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC,
            io::LINENO);

    if (index == tag_index('U', 'N', 'H')) {
        message_header(window, seps, flags);
        return;
    }
    if (ask_table(DEFAULT, index, window, seps, flags)) return;
    say("Can't uncompress/compress tag '%s' (line %d), tag is unknown to me\n", window, io::LINENO);
}

}  // namespace morvad::directory
