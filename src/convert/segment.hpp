// One segment converted in the run's direction: what the scanning loop calls
// for every tag that a table knows.
#pragma once

#include "io/settings.hpp"

namespace morvad::convert {

// Convert one segment whose tag was just read, in the run's direction (-ua/-ub
// to_compr, -au/-bu read_tag_cu, under -g with its group context in front);
// returns the byte that follows the segment in the input.
int read_tag(const char* definition, const Seps& seps, const Settings& settings);

}  // namespace morvad::convert
