// The tag index: three letters as one number, first letter lowest. The lookup,
// the table generator, -c and the tests all number tags with this one formula;
// it depends on nothing, so the generator can use it before any table exists.
#pragma once

namespace morvad::directory {

// The tag index of three letters (upper case A to Z give 0 to MAX_TAG_INDEX;
// -c hands in any bytes and shows what comes out).
constexpr int tag_index(int t0, int t1, int t2) { return (t0 - 65) + 32 * (t1 - 65) + 1024 * (t2 - 65); }

inline constexpr int MAX_TAG_INDEX = tag_index('Z', 'Z', 'Z');

}  // namespace morvad::directory
