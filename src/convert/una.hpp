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

// The repetition separator in force under -au/-bu, 0 for none: from a UNB
// that names syntax version 4 to its UNZ, the fifth character of the last
// usable advice (a blank: none), else "*". Outside it is data.
extern unsigned char repetition;

// At the tag of an interchange header UNB (`header`) or trailer UNZ, just
// read under -au/-bu with the separators `seps`: sets `repetition`.
void interchange_syntax(bool header, const Seps& seps);

// Forget the advice of an earlier run.
void reset_advice();

}  // namespace morvad::convert
