// A release named on the command line, as the tables the converter would ask
// for its tags, in the order it asks them.
#pragma once

#include "directory/tables.hpp"
#include "directory/user_definitions.hpp"

namespace morvad::directory {

// The tables for one release name, first asked first; the last is always the
// default table. With -T files, their definitions of the release's sections
// and outside sections are asked before the tables.
struct ReleaseTables {
    const Table* tables[3];
    int count;
    bool has_user;  // a -T file was read: `user` is asked first
    UserScopes user;
};

// Whether a table belongs to the releases that only -X makes available. The
// one place that says which releases need -X.
bool needs_later_releases(const Table& table);

// The tables for a release name as -D takes it (blanks trimmed, upper case),
// chosen as the release in force chooses them: a release ("D.96A", "S.93A",
// "91.1"): its table, then the default table; an interactive name ("I.97A"):
// the interactive table, the D. table of the same name, the default table, as
// under -I; "default": the default table alone. An interactive name without a
// table of its own is taken as the D. name, as -D does. `later` admits the
// releases of -X. Returns false for a name that names no release.
bool find_release(const char* name, bool later, ReleaseTables& out);

}  // namespace morvad::directory
