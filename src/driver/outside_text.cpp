/*
 * Ends a stretch with at most one warning, then empties it for the next.
 */
#include "driver/outside_text.hpp"

#include "io/messages.hpp"

namespace morvad {

void say_text(int line, long bytes) { warn("Warning: line %d: %ld bytes outside any segment skipped\n", line, bytes); }

void OutsideText::end() {
    // Both ends count: 5 to 9 is 5 bytes.
    if (last >= 0 && !said) say_text(first_line, last - first + 1);
    first = last = -1;
    said = false;
    before[0] = before[1] = before[2] = -1;
}

}  // namespace morvad
