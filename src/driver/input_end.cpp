/*
 * Remembers the line of the latest open header at each envelope level until its trailer clears it,
 * and warns of those left.
 */
#include "driver/input_end.hpp"

#include <cstring>

#include "io/messages.hpp"

namespace morvad {

void InputEnds::envelope(char kind, int line) {
    switch (kind) {
        // A second UNH before any UNT replaces the line of the first.
        case 'H': message = line; break;
        case 'T': message = 0; break;
        case 'G': group = line; break;
        case 'E': group = 0; break;
        case 'B': interchange = line; break;
        case 'Z': interchange = 0; break;
        default: break;
    }
}

void InputEnds::cut(const char* tag, int line) {
    // The fourth byte keeps its initial zero, which ends the string that say prints.
    std::memcpy(cut_tag, tag, 3);
    cut_line = line;
}

void InputEnds::say() const {
    if (cut_line != 0)
        warn("Warning: the input ends inside segment '%s' of line %d (no segment terminator)\n", cut_tag, cut_line);
    if (message != 0) warn("Warning: the input ends inside the message of line %d (no UNT)\n", message);
    if (group != 0) warn("Warning: the input ends inside the group of line %d (no UNE)\n", group);
    if (interchange != 0) warn("Warning: the input ends inside the interchange of line %d (no UNZ)\n", interchange);
    // cut does not set segment, so a cut segment alone does not suppress this warning.
    if (!segment) warn("Warning: the input holds no segment\n");
}

}  // namespace morvad
