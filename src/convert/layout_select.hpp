// Which segment definitions -layout and -cobol describe: a release name and
// tags from the command line, resolved as the converter would resolve them.
#pragma once

#include <vector>

#include "directory/field_facts.hpp"

namespace morvad::convert {

struct LayoutChoice {
    const char* release = nullptr;         // the name the release's first table goes by
    std::vector<const char*> definitions;  // in the order written
    std::vector<const char*> unknown;      // the tags no table of the release holds
    const directory::Table* tables[3] = {};  // the release's tables, first asked first
    int table_count = 0;
};

// The facts of the fields of a chosen definition: those of the first of the
// release's tables that holds its tag, when that table gave it; none for a
// user definition.
directory::DefinitionFacts facts_of(const LayoutChoice& choice, const char* definition);

// The definitions of a release name and tags: every tag of the release (its
// own tables, the user definitions in force and the service segments it takes
// from the default table, ordered by tag) when there are none, else the tags
// in the order given, each asked as the lookup asks it. `later` admits the releases of -X. Returns false, with the -D message on
// standard error, for a name that names no release.
bool choose_layout(const char* release, int ntags, const char* const* tags, bool later, LayoutChoice& out);

// The unknown-tag message of the lookup for each of these tags.
void report_unknown_tags(const std::vector<const char*>& unknown);

}  // namespace morvad::convert
