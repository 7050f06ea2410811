// The columns of the uncompressed form, as CSV: one row per field of a
// segment definition, for the consumers of fixed-width files.
#pragma once

#include <string>
#include <vector>

namespace morvad::convert {

inline constexpr char LAYOUT_HEADER[] = "release,tag,field,element,component,type,width,start,end\n";

// Appends the rows of one definition: field, element and component numbers
// from 1, the type letter (A or N), the width and the first and last column.
// Columns 1 to 3 hold the tag, so the first field starts at column 4; with
// `shift`, at column 4 + shift.
void layout_rows(std::string& out, const char* release, const char* definition, int shift = 0);

// The rows of the -g context (tag CTX), one per field, a slot taking one row.
void context_rows(std::string& out, const char* release);

// The layout of a release name and tags (every tag of the release when there
// are none): the header and the rows into `out`, the tags that no table of
// the release holds into `unknown`. `later` admits the releases of -X.
// Returns false, with its message on standard error, for a name that names
// no release. Under -g the context's rows (tag CTX) come first and every
// other row moves by its width.
bool layout_csv(const char* release, int ntags, const char* const* tags, bool later, std::string& out,
                std::vector<const char*>& unknown);

// The unknown-tag message of the lookup for each of these tags.
void report_unknown_tags(const std::vector<const char*>& unknown);

}  // namespace morvad::convert
