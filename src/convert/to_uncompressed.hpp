// Compressed (level A or B) to the fixed-width uncompressed form.
#pragma once

#include "convert/layout.hpp"
#include "io/settings.hpp"

namespace morvad::convert {

extern int cu_fieldno;  // fields of the current segment written so far

// Convert one segment whose tag was just read, in the run's direction; returns
// the byte that follows the segment in the input.
int read_tag(const char* definition, const Seps& seps, const LineFlags& flags);

// The compressed-to-uncompressed direction of read_tag.
int read_tag_cu(const char* definition, const Seps& seps, bool at, bool cr);

}  // namespace morvad::convert
