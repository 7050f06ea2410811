// Compressed (level A or B) to the fixed-width uncompressed form.
#pragma once

#include "convert/definition_walk.hpp"
#include "io/settings.hpp"

namespace morvad::convert {

// Convert one segment whose tag was just read from compressed to
// uncompressed (-au, -bu); returns the byte that follows the segment.
int read_tag_cu(const char* definition, const Seps& seps, const Settings& settings);

// The same under -check: every value is checked as it is gathered (check.hpp).
int read_tag_cu_checked(const char* definition, const Seps& seps, const Settings& settings);

}  // namespace morvad::convert
