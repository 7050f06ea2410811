// Interchanges that end their segments with line feeds and have no segment
// terminator at all (-au, -bu): found at the first segment, before any UNA
// and any terminator.
#pragma once

#include "io/settings.hpp"

namespace morvad {

// The first segment's tag was just read, and neither a UNA nor a segment
// terminator came before it. When the segment's first line feed comes before
// any terminator, the next line begins as a segment does (three letters A to
// Z and the element separator) and holds no terminator either, and the line
// after that (where the input at hand reaches it) begins so too, line feeds
// end segments from that first one on: it becomes the terminator of `seps`
// and the change is said (true). Otherwise nothing changes. Reads nothing:
// the bytes are looked at where they lie in the input buffer.
bool line_feeds_end_segments(Seps& seps);

}  // namespace morvad
