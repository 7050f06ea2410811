// The release in force: the release and message version that the segments
// follow, set by -D and taken over from every message header, and the tables
// chosen for it. Every change of it goes through here, and -layout takes the
// tables of a release name from here too, so that both choose alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "directory/tables.hpp"

namespace morvad::directory {

inline constexpr int TEXTLEN = 25;  // at most 24 characters and a zero

extern char DIREC[TEXTLEN];          // release code in force, "96A"; empty for none
extern char PREVDIREC[TEXTLEN];      // release code before the current message header
extern char MSTYPEVER[TEXTLEN];      // message version in force; "S" selects S.93A
extern char PREVMSTYPEVER[TEXTLEN];  // message version before the current message header
extern int DIRECNO;                  // directory code 1 up (registry order), 0 for none

// No release in force; the releases after D.99A known only with
// `later_releases` (-X) until the next reset; with `epochs` (-check) the
// tables' epoch kept up.
void reset(bool later_releases = false, bool epochs = false);

// Copies at most n bytes of s (at most TEXTLEN - 1, fewer when s ends first)
// into dst as a clean release name: blanks trimmed, upper case.
void take_name(char* dst, const char* s, std::size_t n);

// Select a release by the name given with -D; 1 when supported, else 0. The
// releases after D.99A are known only under -X (see reset).
int findTheDIREC(const char* name);

// Set the directory code from a release code such as "96A"; warns when unknown
// (without -X, the codes of the later releases are unknown, and the first
// warning for each of them is followed by an information line naming -X).
void findDirec(const char* code);

// The built-in tables of a release, as numbers in all_tables (-1 for none):
// its interactive table (asked under -I only) and its table, of message
// version S where `version` and the release has one; both -1 for directory
// code 0.
struct TableNumbers {
    int interactive = -1;
    int release = -1;
};
TableNumbers tables_for(int code, bool version);

// The built-in tables of the release in force, by slot, as tables_for gives
// them; nullptr for none, and both nullptr while no release is in force.
struct TablesInForce {
    const SlotTable* interactive;
    const SlotTable* release;
};
extern TablesInForce tables_in_force;

// Takes over the release in force (DIRECNO, MSTYPEVER) for the lookup: the
// built-in tables and the -T sections; called wherever they change.
void select_tables();

// A number for what select_tables selected (tables and sections), kept up
// when reset was asked to: the same number for the same selection within a
// run, another one for another selection or in another run (never 0). While
// it stays, a tag looks up the same definition, so a cache may key on tag
// and epoch.
extern std::uint64_t tables_epoch;

}  // namespace morvad::directory
