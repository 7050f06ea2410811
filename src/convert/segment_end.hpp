// Where a compressed segment ends (-au, -bu): at its terminator, the first
// one that no release character makes data. Whatever skips the rest of a
// segment (an unknown segment, data beyond a definition) skips it here.
#pragma once

#include "io/byteio.hpp"
#include "io/separators.hpp"

namespace morvad::convert {

// Read over the rest of the current segment, up to and with its terminator
// (the set's `st`: an apostrophe, a level B byte, or a line feed under the
// line-feed rule or a service string advice). A release character makes the
// byte after it data, line breaks that are transport skipped on the way, as
// the converter reads values. Returns false when the input ends first.
inline bool skip_to_terminator(const Seps& s) {
    for (;;) {
        int c = io::FGETC();
        if (io::FEOF()) return false;
        if (c == s.st) return true;
        if (s.rc != 0 && c == s.rc) {
            do {
                c = io::FGETC();
                if (io::FEOF()) return false;
            } while (skipped_break(s, c));
        }
    }
}

}  // namespace morvad::convert
