// Reading the values of a compressed segment under -au/-bu: the next byte
// (line breaks skipped as transport), a value gathered up to the separator
// that ends it (in place in the input buffer when it can, else into `field`,
// streamed out when it outgrows it), and extra components read over.
#pragma once

#include <cstddef>
#include <cstring>

#include "convert/definition_walk.hpp"
#include "convert/inline.hpp"
#include "convert/segment_warnings.hpp"
#include "convert/stop_bytes.hpp"
#include "convert/una.hpp"
#include "io/byteio.hpp"
#include "io/separators.hpp"
#include "io/utf8.hpp"

namespace morvad::convert {

// The state and the functions here belong to the one file that converts
// -au/-bu (to_uncompressed.cpp), the only one to include this: in a nameless
// namespace, the compiler sees every reader and writer of the state there and
// keeps it in registers across calls (a field costs fewer instructions).
namespace {

// The current byte once the input has ended: matches no separator, so every
// position still open becomes absent.
inline constexpr int END = -1;

inline int next_byte() {
    int c = io::FGETC();
    return io::FEOF() ? END : c;
}

// The next byte inside a segment: line breaks are transport, not data.
inline int next_data(const Seps& s) {
    int c = next_byte();
    while (skipped_break(s, c)) c = next_byte();
    return c;
}

// The stop bytes of the separator set last used (set_stop_bytes).
Stops stops;
// -utf8: field widths count characters (the run's setting, taken per segment).
bool utf8_fields;

// extra_bytes for text with a byte from 0x80 on.
MORVAD_NOINLINE std::size_t counted_extra(const unsigned char* p, std::size_t n) {
    bool malformed = false;
    std::size_t extra = io::continuation_bytes(p, n, &malformed);
    if (malformed) not_utf8();
    return extra;
}

// Under -utf8, the bytes of a value's n bytes of text that continue a
// character (0 for ASCII text, and without -utf8). The text has readable
// spare bytes behind it.
MORVAD_INLINE std::size_t extra_bytes(const char* text, std::size_t n) {
    if (!utf8_fields || n == 0) return 0;
    auto* p = reinterpret_cast<const unsigned char*>(text);
    return io::has_high(p, n) ? counted_extra(p, n) : 0;
}

// A position's value: absent (text null), empty (n is 0) or its text, which
// lies either in the input buffer or in field. Under -utf8, extra counts the
// bytes that continue a character (of the whole value when it spilled): the
// field then takes that many bytes more than its width.
struct Value {
    const char* text;
    std::size_t n;
    std::size_t extra = 0;
};
inline constexpr Value ABSENT{nullptr, 0};

// Set by gather when the value outgrew the field buffer: it has then been
// written out already, field holds its beginning and spilled_length counts
// all of it.
bool spilled;
std::size_t spilled_length;
// The byte that ended a value gathered byte by byte.
int slow_c;

// Values up to this long that lie in the input buffer are used in place.
inline constexpr std::size_t IN_PLACE = 256;

// The byte-wise path of gather: release characters, line breaks (skipped),
// the end of the input buffer or of the input, and values longer than the
// field buffer.
// A value longer than the field buffer is longer than any field, so it would
// be written whole without fill: it is streamed out as it comes (unless
// `keep` is false), and the buffer keeps its beginning. The byte that ended
// the value is left in slow_c.
// With Repeating, the repetition separator in force ends a value too (and
// the value is read a byte at a time: the stop bytes do not hold it).
template <bool Repeating = false>
MORVAD_NOINLINE Value gather_bytes(Seps s, bool keep) {
    const io::ByteClass& stop = stops.is;
    std::size_t n = 0;
    std::size_t more = 0;  // bytes past the field buffer
    io::CharCount spill_chars;  // -utf8: the characters of a spilled value
    int c = next_data(s);
    if (c == s.es || c == s.cs || (Repeating && c == repetition)) {
        field[0] = '\0';
        slow_c = c;
        return Value{field, 0};
    }
    for (;;) {
        if (c == s.st || c == END) break;
        if (s.rc != 0 && c == s.rc) {
            c = next_data(s);
            if (c == END) break;  // a release character with nothing after it
        }
        if (n < FIELDSIZE - 1) {
            field[n++] = static_cast<char>(c);
            // Plain bytes that follow in the input buffer go in one move.
            if (!Repeating) n += io::take_run(field + n, FIELDSIZE - 1 - n, stop);
        } else {
            if (!spilled && keep) io::cput_block_slow(field, n);
            if (!spilled && utf8_fields)
                for (std::size_t i = 0; i < n; ++i) spill_chars.feed(static_cast<unsigned char>(field[i]));
            spilled = true;
            if (keep) io::CPUT(c);
            if (utf8_fields) spill_chars.feed(static_cast<unsigned char>(c));
            ++more;
        }
        c = next_data(s);
        if (c == s.es || c == s.cs || (Repeating && c == repetition)) break;
    }
    spilled_length = n + more;
    field[n] = '\0';
    slow_c = c;
    if (!spilled) return Value{field, n, extra_bytes(field, n)};
    spill_chars.finish();
    if (spill_chars.malformed) not_utf8();
    return Value{field, n, utf8_fields ? spilled_length - spill_chars.chars : 0};
}

// Gather a value after the separator that made it present (stop bytes v of
// the set s); the current byte c becomes the byte that ended it. With `copy`
// the text is always placed in field (zero terminated), else it may stay in
// the input buffer.
MORVAD_INLINE Value gather(const StopVecs& v, const Seps& s, int& c, bool keep, bool copy) {
    // The common case first: the value and the separator that ends it lie in
    // the input buffer, with no release character or line break among them.
    const unsigned char* p = io::FBUF + io::INBUF;
    const unsigned char* e = io::FBUF + io::BUFLEN;
    const unsigned char* q = find_stop(v, p, e);
    // A line feed that is a separator (see value_end) is counted there.
    if (q < e && *q != '\n' && (*q == s.es || *q == s.cs || *q == s.st)) {
        std::size_t n = static_cast<std::size_t>(q - p);
        if (n <= IN_PLACE && !copy) {
            c = *q;
            io::INBUF = static_cast<int>(q + 1 - io::FBUF);
            return Value{reinterpret_cast<const char*>(p), n, extra_bytes(reinterpret_cast<const char*>(p), n)};
        }
        if (n < FIELDSIZE - 1) {
            std::memcpy(field, p, n);
            field[n] = '\0';
            c = *q;
            io::INBUF = static_cast<int>(q + 1 - io::FBUF);
            return Value{field, n, extra_bytes(field, n)};
        }
    }
    Value got = gather_bytes(s, keep);
    c = slow_c;
    return got;
}

// The input stands after the repetition separator that ended the first
// occurrence of input element `element` (1-based): the further occurrences,
// up to the next element separator or the terminator, are read over (line
// breaks as transport, a released pair as data) and said once. Returns the
// byte that ended them.
MORVAD_NOINLINE int skip_repetitions(const Seps& s, int element) {
    int c = next_data(s);
    for (; c != s.es && c != s.st && c != END; c = next_data(s))
        if (s.rc != 0 && c == s.rc && (c = next_data(s)) == END) break;
    repeats(element);
    return c;
}

// A value of a segment under a repetition separator, byte by byte (always
// into field); c becomes the byte that ended it, which may be the
// repetition separator.
MORVAD_NOINLINE Value repeating_value(const Seps& s, int& c, bool keep) {
    Value v = gather_bytes<true>(s, keep);
    c = slow_c;
    return v;
}

// The input stands at a component separator where the definition's element
// has ended, after `fieldno` fields: the components from there up to the
// next element separator or the terminator have no place. They are read over
// (line breaks as transport, a released pair as data) and said once when any
// holds data. Returns the byte that ended them.
MORVAD_NOINLINE int skip_components(const Seps& s, int fieldno) {
    bool data = false;
    int c = next_data(s);
    for (; c != s.es && c != s.st && c != END; c = next_data(s)) {
        if (c == s.cs) continue;
        data = true;
        if (s.rc != 0 && c == s.rc && (c = next_data(s)) == END) break;
    }
    // Elements of the input and of the definition go in step, so the element
    // ended is the input's, and its components were all taken.
    if (data) more_components(fieldno - 1);
    return c;
}

// Whether data stands between the next input byte and the segment
// terminator: any byte but the separators and line breaks (a release
// character begins a released pair, which is data). Looks ahead without
// reading; a run of separators that reaches past what the input buffer holds
// and peek_bytes can join to it counts as no data.
bool data_ahead(const Seps& s) {
    for (bool joined = false;; joined = true) {
        const unsigned char* p = io::FBUF + io::INBUF;
        const unsigned char* e = io::FBUF + io::BUFLEN;
        for (; p < e; ++p) {
            int c = *p;
            if (c == s.st) return false;
            if (c != s.es && c != s.cs && c != '\n' && c != '\r') return true;
        }
        int left = io::BUFLEN - io::INBUF;
        if (joined || left >= io::PEEK_MAX || io::peek_bytes(io::PEEK_MAX) == left) return false;
    }
}

}  // namespace

}  // namespace morvad::convert
