// The service string advice UNA under -au: the six characters behind the tag
// name the separators of the segments that follow (component separator,
// element separator, decimal mark, release character, a reserved character,
// segment terminator).
#pragma once

#include "io/separators.hpp"

namespace morvad::convert {

// Read the advice whose tag UNA was just read. When its characters make a
// usable set other than `seps`, they become `seps`, are consumed and the
// change is said (true). Otherwise nothing is consumed, so the characters are
// scanned as any text between segments; an unusable advice gets a warning.
bool service_advice(Seps& seps);

}  // namespace morvad::convert
