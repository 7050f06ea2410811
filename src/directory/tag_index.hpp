// The tag index: three letters as one number, first letter lowest. The lookup,
// the table generator, -c and the tests all number tags with this one formula;
// it depends on nothing, so the generator can use it before any table exists.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace morvad::directory {

// The tag index of three letters (upper case A to Z give 0 to MAX_TAG_INDEX;
// -c hands in any bytes and shows what comes out).
constexpr int tag_index(int t0, int t1, int t2) { return (t0 - 65) + 32 * (t1 - 65) + 1024 * (t2 - 65); }

inline constexpr int MAX_TAG_INDEX = tag_index('Z', 'Z', 'Z');

// A tag's three letters' bytes read as one word (a fourth byte readable
// behind them): a key for caches by tag, cheaper than tag_index.
inline std::uint32_t tag_key(const char* tag) {
    std::uint32_t k;
    std::memcpy(&k, tag, 4);
    if constexpr (std::endian::native == std::endian::little)
        return k & 0xFFFFFFu;
    else
        return k >> 8;
}

}  // namespace morvad::directory
