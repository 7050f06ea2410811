// The character repertoires that -check knows by the interchange's syntax
// identifier: which bytes each holds, tested a byte, sixteen lanes or a
// whole block at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/inline.hpp"

namespace morvad::convert {

// The character repertoire of the interchange's syntax identifier (UNB,
// element 1, component 1); `none` outside an interchange and for
// identifiers that are not checked.
enum class Repertoire : std::uint8_t { none, unoa, unob, unoc, unow };

// Whether byte c is in the repertoire r (UNOW: ASCII; see outside_16).
constexpr bool byte_in(Repertoire r, unsigned char c) {
    switch (r) {
        case Repertoire::unoa: return c >= 0x20 && c <= 0x5A && c != '#' && c != '$' && c != '@';
        case Repertoire::unob:
            return (c >= 0x20 && c <= 0x5A && c != '#' && c != '$' && c != '@') || (c >= 'a' && c <= 'z');
        case Repertoire::unoc: return c >= 0x20 && c != 0x7F && (c < 0x80 || c > 0x9F);
        case Repertoire::unow: return c < 0x80;
        case Repertoire::none: break;
    }
    return true;
}

#if defined(__SSE2__)
MORVAD_INLINE __m128i bytes_of(int c) { return _mm_set1_epi8(static_cast<char>(c)); }

// The lanes of v in the byte range [lo, hi] (0 <= lo <= hi < 0x80), and
// those outside it: v - lo + 0x80 as a signed byte is below -128 + hi - lo + 1
// exactly in the range; one add and one compare each.
MORVAD_INLINE __m128i shifted_16(__m128i v, int lo) { return _mm_add_epi8(v, bytes_of(0x80 - lo)); }
MORVAD_INLINE __m128i in_range_16(__m128i v, int lo, int hi) {
    return _mm_cmplt_epi8(shifted_16(v, lo), bytes_of(-128 + hi - lo + 1));
}
MORVAD_INLINE __m128i outside_range_16(__m128i v, int lo, int hi) {
    return _mm_cmpgt_epi8(shifted_16(v, lo), bytes_of(-128 + hi - lo));
}

// The lanes of v outside the repertoire r, all ones each (UNOW: the bytes
// from 0x80 on, which the slow way reads as UTF-8).
MORVAD_INLINE __m128i outside_lanes_16(Repertoire r, __m128i v) {
    __m128i bad;
    if (r <= Repertoire::unob) {  // the common ones first
        // UNOA: 0x20 to 0x5A but '#', '$' and '@'; UNOB: also 'a' to 'z'.
        bad = _mm_or_si128(_mm_or_si128(outside_range_16(v, 0x20, 0x5A), in_range_16(v, '#', '$')),
                           _mm_cmpeq_epi8(v, bytes_of('@')));
        if (r == Repertoire::unob) bad = _mm_andnot_si128(in_range_16(v, 'a', 'z'), bad);
    } else if (r == Repertoire::unoc) {
        // 0x00-0x1F, 0x7F, 0x80-0x9F (as signed bytes -128 to -97).
        bad = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(v, bytes_of(-1)), _mm_cmplt_epi8(v, bytes_of(0x20))),
                           _mm_or_si128(_mm_cmpeq_epi8(v, bytes_of(0x7F)), _mm_cmplt_epi8(v, bytes_of(-96))));
    } else {
        bad = v;  // UNOW: the bytes from 0x80 on (their top bit)
    }
    return bad;
}

// The same, a bit each.
MORVAD_INLINE unsigned outside_16(Repertoire r, __m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(outside_lanes_16(r, v)));
}
#endif

// The block scan of whole input buffers (-check under -au/-bu): which bytes
// it flags, made for a repertoire and the separator set in force. It passes
// over the bytes that are never data: the line breaks (read over as
// transport, or separators that cannot be released), and without a release
// character the separators. Everything else outside the repertoire is
// flagged.
struct BlockScan {
    // The flagged bytes as two tables of sixteen, by the byte's low four bits
    // and by its high four: c is flagged exactly when lo[c % 16] & hi[c / 16]
    // is not 0 (each bit stands for one set of low nibbles that some high
    // nibbles flag).
    alignas(16) std::uint8_t lo[16] = {}, hi[16] = {};
    Repertoire repertoire = Repertoire::none;
    unsigned char passed[5] = {};  // the bytes passed over though outside it
    int passed_count = 0;
};

// The scan for r under the separator set s. Eight sets of low nibbles are
// enough for every repertoire with the line breaks passed over; when the
// separators passed over too would take more, they are flagged instead
// (the scan then flags more than it must, never less).
BlockScan block_scan(Repertoire r, unsigned char es, unsigned char cs, unsigned char st, unsigned char rc);

// Whether the n bytes at p hold a byte the scan flags. 32 bytes a step where
// the processor has AVX2, else 16 (SSE2) or one.
bool holds_flagged(const BlockScan& t, const unsigned char* p, std::size_t n);

// holds_flagged without AVX2 (what it does on a processor without it).
bool holds_flagged_narrow(const BlockScan& t, const unsigned char* p, std::size_t n);

}  // namespace morvad::convert
