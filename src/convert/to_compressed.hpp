// The fixed-width uncompressed form back to compressed level A or B.
#pragma once

#include "io/settings.hpp"

namespace morvad::convert {

// Convert one uncompressed line whose tag was just read; returns the byte read
// after the segment's last field.
int to_compr(const char* definition, const Seps& seps, const Settings& settings);

// The same under -check: every value is checked as it is written, and the
// segment's findings are said once it is converted (check.hpp).
int to_compr_checked(const char* definition, const Seps& seps, const Settings& settings);

}  // namespace morvad::convert
