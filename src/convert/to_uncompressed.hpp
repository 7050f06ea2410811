// Compressed (level A or B) to the fixed-width uncompressed form.
#pragma once

#include "convert/layout.hpp"
#include "io/settings.hpp"

namespace morvad::convert {

// Convert one segment whose tag was just read, in the run's direction; returns
// the byte that follows the segment in the input.
int read_tag(const char* definition, const Seps& seps, const Settings& settings);

// The compressed-to-uncompressed direction of read_tag.
int read_tag_cu(const char* definition, const Seps& seps, const Settings& settings);

}  // namespace morvad::convert
