// The columns of the uncompressed form, as CSV: one row per field of a
// segment definition, for the consumers of fixed-width files.
#pragma once

#include <string>

#include "convert/layout_select.hpp"

namespace morvad::convert {

inline constexpr char LAYOUT_HEADER[] = "release,tag,field,element,component,type,width,start,end\n";

// Appends the rows of one definition: field, element and component numbers
// from 1, the type letter (A or N), the width and the first and last column.
// Columns 1 to 3 hold the tag, so the first field starts at column 4.
void layout_rows(std::string& out, const char* release, const char* definition);

// The header and the rows of every chosen definition.
void layout_csv(const LayoutChoice& choice, std::string& out);

}  // namespace morvad::convert
