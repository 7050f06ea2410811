#include "directory/in_force.hpp"

#include <cstring>
#include <vector>

#include "directory/registry.hpp"
#include "directory/registry_data.hpp"
#include "directory/release_name.hpp"
#include "directory/user_definitions.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

char DIREC[TEXTLEN];
char PREVDIREC[TEXTLEN];
char MSTYPEVER[TEXTLEN];
char PREVMSTYPEVER[TEXTLEN];
int DIRECNO;

TablesInForce tables_in_force;
std::uint64_t tables_epoch = 1;

namespace {

// Whether this run knows the releases after D.99A (-X), as reset was told.
bool later_known = false;

// The later releases a run without -X has pointed to -X for, by directory
// code: once each.
bool pointed_to_x[RELEASE_CODES + 1];

bool known_code(int code) { return code >= 1 && code <= RELEASE_CODES; }

// What select_tables selected last, and every selection of the run by its
// epoch (the first's epoch is `first_epoch`): a selection made again takes
// its epoch again.
struct Selection {
    const SlotTable* interactive = nullptr;
    const SlotTable* release = nullptr;
    int code = -1;
    bool version = false;
    bool operator==(const Selection&) const = default;
};
bool epochs_kept = false;  // tables_epoch is kept up (see reset)
Selection selection;
std::vector<Selection> selections;
std::uint64_t first_epoch = 1;

std::uint64_t epoch_of(const Selection& s) {
    for (std::size_t k = 0; k < selections.size(); ++k)
        if (selections[k] == s) return first_epoch + k;
    selections.push_back(s);
    return first_epoch + selections.size() - 1;
}

#if defined(__GNUC__)
#define MORVAD_DIRECTORY_NOINLINE __attribute__((noinline))
#else
#define MORVAD_DIRECTORY_NOINLINE
#endif

// A selection other than the last: its epoch. Apart, so that keep_epoch,
// nearly always a compare, saves no registers for the search.
MORVAD_DIRECTORY_NOINLINE void take_epoch(const Selection& now) {
    selection = now;
    tables_epoch = epoch_of(now);
}

// tables_epoch for the tables in force, of message version S or not. Out
// of line, so that select_tables saves no registers for it.
MORVAD_DIRECTORY_NOINLINE void keep_epoch(bool version) {
    const Selection now{tables_in_force.interactive, tables_in_force.release, DIRECNO, version};
    if (!(now == selection)) take_epoch(now);
}

// Whether the message version in force selects the release's table of
// message version S: MSTYPEVER is "S" and the release has one.
bool version_s() {
    return known_code(DIRECNO) && version_table[DIRECNO] >= 0 && std::strcmp(MSTYPEVER, "S") == 0;
}

}  // namespace

void reset(bool later_releases, bool epochs) {
    later_known = later_releases;
    epochs_kept = epochs;
    for (bool& p : pointed_to_x) p = false;
    DIREC[0] = PREVDIREC[0] = MSTYPEVER[0] = PREVMSTYPEVER[0] = '\0';
    DIRECNO = 0;
    selection = Selection{};
    first_epoch += selections.size() + 1;  // no key of an earlier run fits
    selections.clear();
    select_tables();
}

// Copies at most 24 bytes, so the zero always fits in a buffer of TEXTLEN; clean_name works in
// place and gives the position for it.
void take_name(char* dst, const char* s, std::size_t n) {
    if (n > TEXTLEN - 1) n = TEXTLEN - 1;
    std::size_t i = 0;
    for (; i < n && s[i] != '\0'; ++i) dst[i] = s[i];
    dst[clean_name(dst, i)] = '\0';
}

// An unknown code keeps both numbers at -1. A release without a table for version S falls back to
// its ordinary one.
TableNumbers tables_for(int code, bool version) {
    TableNumbers t;
    if (!known_code(code)) return t;
    t.interactive = interactive_table[code];
    t.release = version && version_table[code] >= 0 ? version_table[code] : release_table[code];
    return t;
}

void select_tables() {
    const bool version = version_s();
    const TableNumbers t = tables_for(DIRECNO, version);
    tables_in_force.interactive = t.interactive >= 0 ? &slot_tables[t.interactive] : nullptr;
    tables_in_force.release = t.release >= 0 ? &slot_tables[t.release] : nullptr;
    if (epochs_kept) keep_epoch(version);
    select_user_scopes(DIRECNO, version);
}

int findTheDIREC(const char* name) {
    char text[TEXTLEN];
    take_name(text, name, TEXTLEN - 1);

    const ReleaseName r = resolve_release(text, later_known);
    if (r.kind == ReleaseName::RELEASE || r.kind == ReleaseName::VERSION) {
        std::strcpy(DIREC, code_text(r.code));
        // Set before findDirec, whose select_tables call reads MSTYPEVER.
        if (r.kind == ReleaseName::VERSION) std::strcpy(MSTYPEVER, "S");
        findDirec(DIREC);
        return 1;
    }
    // "I.96A" is retried as "D.96A". The retried name begins with "D", so this recursion happens
    // at most once.
    if (text[0] == 'I') {
        text[0] = 'D';
        say("You specified an interactive directory to be used\n"
            "Use the -I option to make use of interactive directories\n"
            "For now I'll assume '%s' and try again\n",
            text);
        return findTheDIREC(text);
    }
    return 0;
}

void findDirec(const char* code) {
    DIRECNO = code_number(code, later_known);
    select_tables();
    if (DIRECNO != 0) return;
    warn("Warning: I don't know of directory '%s'\n", code);
    const int later = later_known ? 0 : code_number(code, true);
    if (later != 0 && !pointed_to_x[later]) {
        pointed_to_x[later] = true;
        inform("Directory '%s' is known with -X\n", code);
    }
}

}  // namespace morvad::directory
