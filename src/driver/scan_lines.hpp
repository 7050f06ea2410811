// The scanning loop of -ua and -ub: one segment a line, its tag the line's
// first three bytes (after the -g context).
#pragma once

#include "io/settings.hpp"

namespace morvad {

// Read the whole uncompressed input, converting line after line, and write
// the writer's pending text at the end.
void scan_lines(const Seps& seps, const Settings& settings);

}  // namespace morvad
