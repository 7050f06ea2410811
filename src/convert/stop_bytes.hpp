// The stop bytes of -au/-bu: the bytes that end or interrupt a run of plain
// value bytes (the separators, the release character, the line breaks), and
// the SSE2 scans that find them sixteen or sixty-four bytes at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/inline.hpp"
#include "io/byteio.hpp"
#include "io/separators.hpp"

namespace morvad::convert {

// Stop bytes, sixteen lanes each: the separators, the release character (NUL
// lanes without one, which the byte-wise path then takes as data), and `low`,
// the highest control byte that a line break can be: the bytes up to it (CR,
// LF and the rarer ones the byte-wise path takes as data) take one compare.
// Without SSE2, the byte table of Stops.
struct StopVecs {
#if defined(__SSE2__)
    __m128i es, cs, st, rc, low;
#else
    const unsigned char* is;
#endif
};

#if defined(__SSE2__)
// The lanes of v that hold a control byte up to '\r'.
MORVAD_INLINE __m128i low_bytes(__m128i v, __m128i low) { return _mm_cmpeq_epi8(_mm_min_epu8(v, low), v); }
#endif

// The stop bytes for the separator set last used, as a byte table and as
// lanes.
struct Stops {
    Seps seps{0, 0, 0, 0};
    io::ByteClass is = {};
    StopVecs v;  // the same bytes, sixteen lanes each
};

// Make `stops` the stop bytes of s (the set starts as all NUL, which no level
// has).
inline void set_stop_bytes(Stops& stops, const Seps& s) {
    if (!same_seps(s, stops.seps)) {
        std::memset(stops.is, 0, sizeof stops.is);
        stops.is[static_cast<unsigned char>('\n')] = stops.is[static_cast<unsigned char>('\r')] = stops.is[s.es] = stops.is[s.cs] = stops.is[s.st] = 1;
        if (s.rc != 0) stops.is[s.rc] = 1;
        stops.seps = s;
#if defined(__SSE2__)
        stops.v.es = _mm_set1_epi8(static_cast<char>(s.es));
        stops.v.cs = _mm_set1_epi8(static_cast<char>(s.cs));
        stops.v.st = _mm_set1_epi8(static_cast<char>(s.st));
        stops.v.rc = _mm_set1_epi8(static_cast<char>(s.rc));
        stops.v.low = _mm_set1_epi8('\r');
#else
        stops.v.is = stops.is;
#endif
    }
}

#if defined(__SSE2__)
// The first stop byte at or after q, or e when there is none before e.
// Reads whole 16-byte steps: FBUF has spare bytes behind its end.
MORVAD_INLINE const unsigned char* find_stop(const StopVecs& k, const unsigned char* q, const unsigned char* e) {
    for (; q < e; q += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, k.es), _mm_cmpeq_epi8(v, k.cs)),
            _mm_or_si128(_mm_cmpeq_epi8(v, k.st), _mm_or_si128(_mm_cmpeq_epi8(v, k.rc), low_bytes(v, k.low))));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            q += std::countr_zero(mask);
            return q < e ? q : e;
        }
    }
    return e;
}

// Classify the 64 bytes from `in` on (FBUF has 64 spare bytes behind its
// end), a bit each: into `seps` the separators and terminators, into `others`
// the bytes that need the byte-wise path (release character, line breaks,
// past `end`). Each value then ends at the lowest bit of seps: taking them one
// after the other is a chain of bit operations, not of loads and compares.
MORVAD_INLINE void look_ahead(const StopVecs& k, const unsigned char* in, const unsigned char* end,
                              std::uint64_t& seps_out, std::uint64_t& others_out) {
    std::uint64_t seps = 0, others = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
        __m128i sep = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, k.es), _mm_cmpeq_epi8(v, k.cs)),
                                   _mm_cmpeq_epi8(v, k.st));
        __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, k.rc), low_bytes(v, k.low));
        seps |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(sep))) << (16 * i);
        others |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(other))) << (16 * i);
    }
    std::size_t valid = static_cast<std::size_t>(end - in);
    if (valid < 64) {
        std::uint64_t inside = (std::uint64_t{1} << valid) - 1;
        seps &= inside;
        others |= ~inside;
    }
    seps_out = seps;
    others_out = others;
}
#else
MORVAD_INLINE const unsigned char* find_stop(const StopVecs& k, const unsigned char* q, const unsigned char* e) {
    while (q < e && !k.is[*q]) ++q;
    return q;
}
#endif

}  // namespace morvad::convert
