// The columns of the uncompressed form, as CSV: one row per field of a
// segment definition, for the consumers of fixed-width files.
#pragma once

#include <string>

#include "convert/layout_select.hpp"

namespace morvad::convert {

inline constexpr char LAYOUT_HEADER[] =
    "release,tag,field,element,component,type,width,start,end,id,format,status,name\n";

// Appends the rows of one definition: field, element and component numbers
// from 1, the type letter (A or N), the width and the first and last column,
// then the field's facts (id, format, status, name; "?" where unknown), a
// text CSV-quoted where it holds a comma or a quote. Columns 1 to 3 hold the
// tag, so the first field starts at column 4; with `shift`, at column 4 + shift.
void layout_rows(std::string& out, const char* release, const char* definition, int shift = 0,
                 directory::DefinitionFacts facts = {});

// The rows of the -g context (tag CTX), one per field, a slot taking one row;
// their facts are "?".
void context_rows(std::string& out, const char* release);

// The header and the rows of every chosen definition; with `context` (-g)
// the context's rows (tag CTX) first, and every other row moved by its width.
void layout_csv(const LayoutChoice& choice, bool context, std::string& out);

}  // namespace morvad::convert
