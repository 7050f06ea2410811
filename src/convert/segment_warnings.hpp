// The warnings of -au/-bu about one segment, each with the segment's tag, the
// line of its tag and the place (element, component) it is about: a value
// too long for its field, data the definition has no place for, data right
// after the tag, text that is not UTF-8.
#pragma once

#include <cstddef>
#include <cstring>

#include "convert/definition_walk.hpp"
#include "convert/inline.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

// Like value_scan.hpp, for the -au/-bu converter alone (to_uncompressed.cpp):
// in a nameless namespace, so that the calls on its hot paths cost no more
// than calls within the file.
namespace {

// The segment being converted, for warnings: its definition and the line of
// its tag's last letter; whether it was said not to be UTF-8.
const char* seg_definition;
int seg_line;
bool seg_not_utf8;

// The segment being converted: its definition and the line of its tag's last
// letter. Its not-UTF-8 warning is not yet given.
void warnings_for(const char* definition, int line) {
    seg_definition = definition;
    seg_line = line;
    seg_not_utf8 = false;
}

// A place in the input: element and component, counted from 1.
struct Position {
    int element, component;
};

// The element and component (1-based; 1 for a simple element) of field i
// (0-based) of the definition whose element list begins at p.
Position position_of(const char* p, int i) {
    FieldWalk w(p);
    for (int k = 0; w.next() && k < i; ++k) {
    }
    return Position{w.element, w.component};
}

// A count as decimal text (no printf length modifier that every C library
// takes for std::size_t).
struct Count {
    char text[24];
};
Count count_text(std::size_t n) {
    Count t;
    char* e = t.text + sizeof t.text - 1;
    *e = '\0';
    do {
        *--e = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    std::memmove(t.text, e, static_cast<std::size_t>(t.text + sizeof t.text - e));
    return t;
}

// The warning for a byte that begins no character (-utf8), once a segment.
MORVAD_NOINLINE void not_utf8() {
    if (seg_not_utf8) return;
    seg_not_utf8 = true;
    warn("Warning: segment '%.3s' at line %d is not UTF-8 (such bytes counted as one character each)\n",
        seg_definition, seg_line);
}

// The warning for a value of n characters (bytes without -utf8) written into
// field `fieldno` (0-based) of width w, when it does not fit.
MORVAD_NOINLINE void value_too_long(int fieldno, std::size_t n, std::size_t w) {
    if (n <= w) return;
    Position at = position_of(seg_definition + 4, fieldno);
    warn("Warning: value too long in segment '%.3s' at line %d (element %d, component %d: %s characters, width %s)\n",
        seg_definition, seg_line, at.element, at.component, count_text(n).text, count_text(w).text);
}

// The warning for data of the segment from input position `at` on, which the
// definition has no place for.
MORVAD_NOINLINE void more_data(Position at) {
    warn("Warning: segment '%.3s' at line %d has more data than its definition (from element %d, component %d on, "
        "not converted)\n",
        seg_definition, seg_line, at.element, at.component);
}

// The same for components read over after field `fieldno` (0-based, the last
// of its element): they begin at the next component of its element.
MORVAD_NOINLINE void more_components(int fieldno) {
    Position at = position_of(seg_definition + 4, fieldno);
    more_data(Position{at.element, at.component + 1});
}

// The warning for the further occurrences of input element `element`
// (1-based), read over.
MORVAD_NOINLINE void repeats(int element) {
    warn("Warning: segment '%.3s' at line %d repeats element %d (from its 2nd occurrence on, not converted)\n",
        seg_definition, seg_line, element);
}

// The warning for data that stands right after the tag.
MORVAD_NOINLINE void data_after_tag() {
    warn("Warning: segment '%.3s' at line %d has data right after its tag (not converted)\n", seg_definition,
        seg_line);
}

}  // namespace

}  // namespace morvad::convert
