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

// The D. table of each directory code, and the interactive table asked first under -I.
const Table* const release_table[17] = {
    nullptr,   &dir911,   &dir912,   &dir921,   &dir932,   &dirD_93A, &dirD_94A, &dirD_94B, &dirD_95A,
    &dirD_95B, &dirD_96A, &dirD_96B, &dirD_97A, &dirD_97B, &dirD_98A, &dirD_98B, &dirD_99A,
};
const Table* const interactive_table[17] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, &dirI_96B, &dirI_97A, &dirI_97B, &dirI_98A, &dirI_98B, &dirI_99A,
};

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
        if (INTERACTIVE && interactive_table[_DIREC] != nullptr &&
            ask(*interactive_table[_DIREC], index, window, seps, flags))
            return;
        const Table* t = release_table[_DIREC];
        if (_DIREC == 5 && std::strcmp(MSTYPEVER, "S") == 0) t = &dirS_93A;
        if (ask(*t, index, window, seps, flags)) return;
    }
    if (asked && !(window[0] == 'U' && (window[1] == 'C' || window[1] == 'S' || window[1] == 'N')))
        say("Warning: tag %s not found in directory %s at line %d (using default)\n", window, DIREC,
            io::LINENO);

    if (index == tag_index('U', 'N', 'H')) {
        message_header(window, seps, flags);
        return;
    }
    if (ask(default_table, index, window, seps, flags)) return;
    say("Can't uncompress/compress tag '%s' (line %d), tag is unknown to me\n", window, io::LINENO);
}

}  // namespace morvad::directory
