// Level A <-> level B transliteration (-ab, -ba): byte by byte, with the
// syntax identifier of the interchange header rewritten and, under -R,
// comment lines and empty lines dropped.
#pragma once

#include "io/settings.hpp"

namespace morvad::levels {

// Level A to level B: a = level A set, b = level B set (its release character
// unused); `remove_comments` (-R) drops comment lines and empty lines.
void AB(const Seps& a, const Seps& b, bool remove_comments);
// Level B to level A.
void BA(const Seps& a, const Seps& b, bool remove_comments);

}  // namespace morvad::levels
