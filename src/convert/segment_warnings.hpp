// The warnings of -au/-bu about one segment, each with the segment's tag, the
// line of its tag and the place (element, component) it is about: a value
// too long for its field, data the definition has no place for, data right
// after the tag, text that is not UTF-8.
#pragma once

#include <cstddef>

#include "convert/inline.hpp"

namespace morvad::convert {

// The segment being converted: its definition and the line of its tag's last
// letter. Its not-UTF-8 warning is not yet given.
void warnings_for(const char* definition, int line);

// A place in the input: element and component, counted from 1.
struct Position {
    int element, component;
};

// The warning for a byte that begins no character (-utf8), once a segment.
MORVAD_NOINLINE void not_utf8();

// The warning for a value of n characters (bytes without -utf8) written into
// field `fieldno` (0-based) of width w, when it does not fit.
MORVAD_NOINLINE void value_too_long(int fieldno, std::size_t n, std::size_t w);

// The warning for data of the segment from input position `at` on, which the
// definition has no place for.
MORVAD_NOINLINE void more_data(Position at);

// The same for components read over after field `fieldno` (0-based, the last
// of its element): they begin at the next component of its element.
MORVAD_NOINLINE void more_components(int fieldno);

// The warning for data that stands right after the tag.
MORVAD_NOINLINE void data_after_tag();

}  // namespace morvad::convert
