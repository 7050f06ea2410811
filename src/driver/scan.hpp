// The scanning loop of -au, -bu, -ua and -ub: every three-byte window of the
// input goes to the tag lookup, and the segment of a tag it knows to the
// converter.
#pragma once

#include "io/settings.hpp"

namespace morvad {

// Read the whole input, converting segment after segment, and write the
// writer's pending text at the end (-ua/-ub).
void scan(const Seps& seps, const Settings& settings);

}  // namespace morvad
