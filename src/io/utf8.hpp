// Characters of UTF-8 text (-utf8): a well-formed sequence (a lead byte 0xC2
// to 0xF4 with the continuation bytes it calls for, no overlong or surrogate
// form) or any other single byte.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvad::io {

// The length of the well-formed sequence that begins p (n >= 1 bytes
// readable there; an ASCII byte is a sequence of 1), or 0 when p[0] begins
// none: a byte from 0x80 on that no sequence of the n bytes takes.
inline std::size_t sequence_length(const unsigned char* p, std::size_t n) {
    unsigned b = p[0];
    if (b < 0x80) return 1;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    std::size_t len;
    if (b < 0xC2 || b > 0xF4) return 0;
    if (b < 0xE0) {
        len = 2;
    } else if (b < 0xF0) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;  // overlong
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else {
        len = 4;
        if (b == 0xF0) lo = 0x90;  // overlong
        if (b == 0xF4) hi = 0x8F;  // past U+10FFFF
    }
    if (n < len || p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return len;
}

// Whether any of the n bytes at p is 0x80 or above. Reads whole 16-byte
// steps: p + n must have spare bytes behind it.
inline bool has_high(const unsigned char* p, std::size_t n) {
#if defined(__SSE2__)
    if (n <= 16) {
        unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        return (m & ((1u << n) - 1)) != 0;
    }
    __m128i any = _mm_setzero_si128();
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(any));
    if (k < n)
        m |= static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)))) &
             ((1u << (n - k)) - 1);
    return m != 0;
#else
    for (std::size_t k = 0; k < n; ++k)
        if (p[k] >= 0x80) return true;
    return false;
#endif
}

// The bytes of p[0, n) that continue a well-formed sequence: n minus the
// characters. *malformed is set when a byte begins none and is not ASCII.
std::size_t continuation_bytes(const unsigned char* p, std::size_t n, bool* malformed);

// The bytes that the first `chars` characters of p[0, n) take; when p[0, n)
// holds fewer characters, n plus the number missing (so more than n). A
// sequence cut at n is not well-formed. *malformed as above, for the bytes
// taken. Reads whole 16-byte steps: p + n must have spare bytes behind it.
std::size_t char_span(const unsigned char* p, std::size_t n, std::size_t chars, bool* malformed);

// The same count fed a byte at a time (a value streamed out as it comes):
// after finish(), chars holds the characters fed.
struct CharCount {
    std::size_t chars = 0;
    bool malformed = false;
    unsigned char held[4] = {};
    std::size_t n_held = 0;  // a sequence begun and not yet complete

    void feed(unsigned char b);
    void finish();
};

// Read a field of up to `chars` characters (at most max_bytes bytes) into
// dst, as read_upto_line_end reads bytes: a line feed ends the reading early
// (consumed, not stored) and sets *eol; *eof is set when the input ended
// first. Returns the bytes stored; *malformed as above.
std::size_t read_chars_upto_line_end(char* dst, std::size_t chars, std::size_t max_bytes, bool* eol, bool* eof,
                                     bool* malformed);

}  // namespace morvad::io
