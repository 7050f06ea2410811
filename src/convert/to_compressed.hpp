// The fixed-width uncompressed form back to compressed level A or B.
#pragma once

#include <cstddef>

#include "io/settings.hpp"

namespace morvad::convert {

// Convert one uncompressed line whose tag was just read; returns the byte read
// after the segment's last field.
int to_compr(const char* definition, const Seps& seps, bool at, bool cr);

// Write one field: trim by type letter, apply -f, add numeric values to the
// running total (under -num), release data characters that equal a
// separator. May change the text in place. The text area holds at least
// eight bytes, and at least 15 readable bytes behind the count.
void prt_field(char* text, char type, std::size_t count, const Seps& seps);

}  // namespace morvad::convert
