#include "directory/groups.hpp"

#include <cstring>

#include "directory/in_force.hpp"
#include "directory/registry.hpp"
#include "directory/registry_data.hpp"

namespace morvad::directory {

namespace {
char message_type[6];
bool type_known;
}  // namespace

void note_message_type(const char* text, std::size_t n) {
    while (n > 0 && text[n - 1] == ' ') --n;
    // With trailing blanks dropped, only a type of exactly six bytes counts; message_type has no
    // room for a final NUL.
    type_known = n == 6;
    if (type_known) std::memcpy(message_type, text, 6);
}

void clear_message_type() { type_known = false; }

namespace {

// The entry of group_releases for a release code; -1 for none.
int group_release(const char* release_code) {
    for (int r = 0; r < GROUP_RELEASES; ++r)
        if (std::strcmp(group_releases[r].code, release_code) == 0) return r;
    return -1;
}

// The structure of message type `type` in group_releases[r] (r may be -1).
Structure structure_in(int r, const char* type) {
    if (r < 0) return Structure{nullptr, 0};
    const GroupRelease& g = group_releases[r];
    // Binary search by type.
    int lo = g.first, hi = g.first + g.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = std::memcmp(message_structures[mid].type, type, 6);
        if (c == 0) {
            int s = message_structures[mid].structure;
            return Structure{group_entries + structure_starts[s],
                             static_cast<int>(structure_starts[s + 1] - structure_starts[s])};
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return Structure{nullptr, 0};
}

// group_release of a release code number (1-based), each looked up once.
int group_release_of(int code) {
    static int at[RELEASE_CODES + 1] = {};  // the entry + 2; 0 for not looked up yet
    if (at[code] == 0) at[code] = group_release(release_codes[code - 1]) + 2;
    return at[code] - 2;
}

}  // namespace

Structure structure_in_force() {
    if (!type_known || DIRECNO < 1 || DIRECNO > RELEASE_CODES || MSTYPEVER[0] != 'D' || MSTYPEVER[1] != '\0')
        return Structure{nullptr, 0};
    // Messages come in runs of one type and release: the last answer first.
    static int last_release = 0;
    static char last_type[6];
    static Structure last{nullptr, 0};
    if (DIRECNO != last_release || std::memcmp(last_type, message_type, 6) != 0) {
        last = structure_in(group_release_of(DIRECNO), message_type);
        last_release = DIRECNO;
        std::memcpy(last_type, message_type, 6);
    }
    return last;
}

StructureName structure_name_in_force() {
    // As structure_in_force: the last answer first.
    static int last_release = -1;
    static char last_type[6];
    static bool last_known = false;
    static StructureName n{};
    if (DIRECNO == last_release && type_known == last_known && std::memcmp(last_type, message_type, 6) == 0)
        return n;
    last_release = DIRECNO;
    last_known = type_known;
    std::memcpy(last_type, message_type, 6);
    n = StructureName{};
    if (type_known) std::memcpy(n.type, message_type, 6);
    if (DIRECNO >= 1 && DIRECNO <= RELEASE_CODES) {
        n.release[0] = 'D';
        n.release[1] = '.';
        const char* code = release_codes[DIRECNO - 1];
        for (std::size_t i = 0; i < sizeof n.release - 3 && code[i] != '\0'; ++i) n.release[2 + i] = code[i];
    }
    return n;
}

Structure find_structure(const char* release_code, const char* type) {
    return structure_in(group_release(release_code), type);
}

}  // namespace morvad::directory
