#include "io/utf8.hpp"

#include <bit>
#include <cstring>

#include "io/byteio.hpp"

namespace morvad::io {

std::size_t continuation_bytes(const unsigned char* p, std::size_t n, bool* malformed) {
    std::size_t extra = 0;
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = sequence_length(p + i, n - i);
        if (len == 0) {
            *malformed = true;
            len = 1;
        }
        extra += len - 1;
        i += len;
    }
    return extra;
}

std::size_t char_span(const unsigned char* p, std::size_t n, std::size_t chars, bool* malformed) {
    if (chars <= n && !has_high(p, chars)) return chars;  // ASCII: a byte each
    std::size_t i = 0;
    for (; chars > 0 && i < n; --chars) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = sequence_length(p + i, n - i);
        if (len == 0) {
            *malformed = true;
            len = 1;
        }
        i += len;
    }
    return i + chars;
}

void CharCount::feed(unsigned char b) {
    if (n_held > 0) {
        held[n_held++] = b;
        std::size_t len = sequence_length(held, n_held);
        if (len == n_held) {  // complete
            ++chars;
            n_held = 0;
            return;
        }
        // Still a well-formed beginning: the lead byte asks for more.
        unsigned lead = held[0];
        std::size_t want = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (len == 0 && n_held < want) {
            unsigned char probe[4];
            std::memcpy(probe, held, n_held);
            // Completed with continuation bytes, would the bytes so far be a sequence?
            for (std::size_t k = n_held; k < want; ++k) probe[k] = 0x80;
            if (sequence_length(probe, want) == want) return;
        }
        // The bytes held before b begin no sequence: one character each.
        chars += n_held - 1;
        malformed = true;
        n_held = 0;
    }
    if (b < 0x80) {
        ++chars;
    } else if (b >= 0xC2 && b <= 0xF4) {
        held[0] = b;
        n_held = 1;
    } else {
        ++chars;
        malformed = true;
    }
}

void CharCount::finish() {
    if (n_held == 0) return;
    chars += n_held;
    malformed = true;
    n_held = 0;
}

namespace {
// The ASCII bytes other than a line feed that begin p[0, n) (an input
// buffer: whole 16-byte steps are read).
std::size_t plain_run(const unsigned char* p, std::size_t n) {
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (std::size_t k = 0; k < n; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, nl))));
        if (stop != 0) {
            k += static_cast<std::size_t>(std::countr_zero(stop));
            return k < n ? k : n;
        }
    }
    return n;
#else
    std::size_t k = 0;
    while (k < n && p[k] < 0x80 && p[k] != '\n') ++k;
    return k;
#endif
}
}  // namespace

std::size_t read_chars_upto_line_end(char* dst, std::size_t chars, std::size_t max_bytes, bool* eol, bool* eof,
                                     bool* malformed) {
    std::size_t count = 0;
    *eol = *eof = false;
    while (chars > 0 && count < max_bytes) {
        if (INBUF == BUFLEN) {
            int c = refill();
            if (FEOF()) {
                *eof = true;
                return count;
            }
            // Not taken yet: the byte is looked at below.
            --INBUF;
            if (c == '\n') --LINENO;
        }
        // A sequence begun near the end of the buffer: peek_bytes joins the
        // next block to it.
        if (FBUF[INBUF] >= 0xC2 && BUFLEN - INBUF < 4) peek_bytes(4);
        const unsigned char* p = FBUF + INBUF;
        std::size_t left = static_cast<std::size_t>(BUFLEN - INBUF);
        std::size_t room = max_bytes - count;
        std::size_t k = plain_run(p, chars < left ? (chars < room ? chars : room) : (left < room ? left : room));
        if (k > 0) {
            std::memcpy(dst + count, p, k);
            INBUF += static_cast<int>(k);
            count += k;
            chars -= k;
            continue;
        }
        if (*p == '\n') {
            ++INBUF;
            ++LINENO;
            *eol = true;
            return count;
        }
        std::size_t len = sequence_length(p, left);
        if (len == 0) {
            *malformed = true;
            len = 1;
        }
        if (len > room) break;
        std::memcpy(dst + count, p, len);
        INBUF += static_cast<int>(len);
        count += len;
        --chars;
    }
    return count;
}

}  // namespace morvad::io
