// Compressed (level A or B) to the fixed-width uncompressed form.
#pragma once

#include "convert/definition_walk.hpp"
#include "io/settings.hpp"

namespace morvad::convert {

// How the segment read_tag_cu converted last ended: at its terminator, with
// the input (no terminator), or with bytes right after its tag that are no
// separator (the byte handed back begins text outside any segment).
enum class SegmentEnd : unsigned char { terminator, input_end, text };
extern SegmentEnd segment_end;

// Convert one segment whose tag was just read from compressed to
// uncompressed (-au, -bu); returns the byte that follows the segment (see
// segment_end).
int read_tag_cu(const char* definition, const Seps& seps, const Settings& settings);

// The same under -check: every value is checked as it is gathered, and the
// segment's findings are said once it is converted (check.hpp).
int read_tag_cu_checked(const char* definition, const Seps& seps, const Settings& settings);

// A run starts: the stop bytes are made again for its first segment (and
// -check told its separators).
void reset_uncompressed();

}  // namespace morvad::convert
