#include "convert/to_uncompressed.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "convert/check.hpp"
#include "convert/inline.hpp"
#include "convert/segment_end.hpp"
#include "convert/segment_warnings.hpp"
#include "convert/stop_bytes.hpp"
#include "convert/total.hpp"
#include "convert/value_scan.hpp"
#include "directory/header.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"


namespace morvad::convert {

char field[FIELDSIZE + FIELD_SPARE];
SegmentEnd segment_end = SegmentEnd::terminator;

namespace {

using io::CPUT;
using io::cput_block;
using io::cput_fill;

// One segment's walk: the separator set, the current byte and the settings
// that hold for the whole segment, kept in locals (stores into the buffers
// would make the compiler reload globals).
struct Walk {
    Seps s;
    int c;        // the current byte
    int fieldno;  // fields written so far
    int elements; // elements of the input taken so far
    bool plain;   // absent fields are blanks and nothing else
    bool header;  // a tracked message header: fields 2, 3 and 4 go to the hook
    bool totals;  // a count segment under -num
    bool sum;     // -num: numeric values go into the total
    bool force;   // -f: empty fields get a small value
    char zero;    // the fill of empty numeric fields: ' ', or '0' under -0
    StopVecs v;  // the stop bytes (a copy of stops.v, kept in registers)
};

// The width check of a field just written with put_field.
MORVAD_INLINE void check_width(int fieldno, const Value& v, int width) {
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (v.n > w + v.extra || spilled) value_too_long(fieldno, (spilled ? spilled_length : v.n) - v.extra, w);
}

inline std::size_t less_one(int w) { return w > 0 ? static_cast<std::size_t>(w - 1) : 0; }

// The number a value's text begins with.
MORVAD_INLINE double number(const Value& v) {
    return v.text == field ? value_of_terminated(field, v.n) : value_of(v.text, v.n);
}

// A field without text: absent (text null) or empty.
MORVAD_NOINLINE void put_blank(bool force, char zero, char type, int width, const char* text) {
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (!is_numeric(type)) {
        if (force) {
            CPUT('-');
            cput_fill(' ', less_one(width));
            if (text != nullptr) std::strcpy(field, "-");
        } else {
            cput_fill(' ', w);
        }
    } else if (force) {
        cput_fill(text != nullptr ? zero : '0', less_one(width));
        CPUT('1');
    } else {
        cput_fill(zero, w);
    }
}

// A field with text, any length.
MORVAD_NOINLINE void put_text(char type, int width, const char* text, std::size_t n) {
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (spilled) {
        // Written already; under -utf8 its characters may still leave room
        // (w counts its extra bytes too).
        if (spilled_length < w) cput_fill(' ', w - spilled_length);
        return;
    }
    if (!is_numeric(type)) {
        cput_block(text, n);
        if (n < w) cput_fill(' ', w - n);
        return;
    }
    std::size_t fill = n < w ? w - n : 0;
    if (text[0] == '-') {
        CPUT('-');
        cput_fill('0', fill);
        cput_block(text + 1, n - 1);
    } else {
        cput_fill('0', fill);
        cput_block(text, n);
    }
}

// A text of n > 0 bytes as a field of width w, written at o in whole 16-byte
// steps (CBUF has spare bytes behind its end, the text readable ones behind
// its own); returns the end of the field.
MORVAD_INLINE unsigned char* shape_text(unsigned char* o, char type, std::size_t w, const char* text, std::size_t n) {
    if (!is_numeric(type)) {
        io::copy_steps(o, text, n);
        if (n < w) io::fill_steps(o + n, ' ', w - n);
        return o + (n > w ? n : w);
    }
    std::size_t fill = n < w ? w - n : 0;
    bool minus = text[0] == '-';
    if (fill > 0) io::fill_steps(o, '0', fill);
    io::copy_steps(o + fill, text, n);
    if (minus) {  // the sign goes in front of the zeros
        o[0] = '-';
        if (fill > 0) o[fill] = '0';
    }
    return o + fill + n;
}

// A field of n bytes of text (the empty fill `zero` or ' ' without -f when n
// is 0) as a field of width w, written at o as shape_text does; returns its end.
MORVAD_INLINE unsigned char* shape_field(unsigned char* o, char zero, char type, std::size_t w, const char* text,
                                         std::size_t n) {
    if (n > 0) return shape_text(o, type, w, text, n);
    io::fill_steps(o, is_numeric(type) ? zero : ' ', w);
    return o + w;
}

// Write one field of width w. The common cases go straight into the output
// buffer in whole 16-byte steps (CBUF has spare bytes behind its end).
MORVAD_INLINE void put_field(const Walk& k, char type, int width, const Value& v) {
    std::size_t n = v.n;
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (v.extra > 0) {  // -utf8: the width in bytes
        w += v.extra;
        width = static_cast<int>(w);
    }
    std::size_t len = n > w ? n : w;
    bool room = n <= IN_PLACE && w <= 1024 && static_cast<std::size_t>(io::CLEN) + len <= io::BUFSIZE;
    if (n == 0 && (k.force || !room)) {
        put_blank(k.force, k.zero, type, width, v.text);
        return;
    }
    if (!room) {
        put_text(type, width, v.text, n);
        return;
    }
    io::CLEN = static_cast<int>(shape_field(io::CBUF + io::CLEN, k.zero, type, w, v.text, n) - io::CBUF);
}

// A field's width, negative ones taken as none.
inline std::size_t width_of(const FieldSpec& f) { return static_cast<std::size_t>(f.width > 0 ? f.width : 0); }

// The width of the absent fields from p on (see blank_fields); p is moved
// past them and they are counted in fieldno.
MORVAD_INLINE std::size_t absent_width(const char*& p, int& fieldno, bool components_only) {
    std::size_t blanks = 0;
    while (*p == ':' || (*p == '+' && !components_only)) {
        FieldSpec f = field_spec(p);
        blanks += width_of(f);
        ++fieldno;
        p = f.next;
    }
    return blanks;
}

// Blanks, in one move, for the absent fields from p on: the further
// components of this element, or with `components_only` false every field
// left in the definition. Returns where the walk stopped.
MORVAD_INLINE const char* blank_fields(Walk& k, const char* p, bool components_only) {
    std::size_t blanks = absent_width(p, k.fieldno, components_only);
    cput_fill(' ', blanks);
    return p;
}

// The value after the separator k.c, which becomes the byte that ended it
// (gather, or repeating_value under a repetition separator).
template <bool Repeating>
MORVAD_INLINE Value take_value(Walk& k, bool keep, bool copy) {
    if (Repeating) return repeating_value(k.s, k.c, keep);
    return gather(k.v, k.s, k.c, keep, copy);
}

// After a field: a value ended by the repetition separator has its further
// occurrences read over, once its own warnings are said.
template <bool Repeating>
MORVAD_INLINE void after_value(Walk& k) {
    if (Repeating && k.c == repetition) k.c = skip_repetitions(k.s, k.elements);
}

// A further component: its field, the total, the header hook; with CHECK
// (-check) the value's checks.
template <bool Repeating, bool CHECK>
MORVAD_INLINE void component(Walk& k, const FieldSpec& f) {
    if (k.header) field[0] = '\0';
    bool total_here = k.totals && is_numeric(f.type);
    Value v = ABSENT;
    spilled = false;
    if (k.c == k.s.cs) v = take_value<Repeating>(k, !total_here, k.header || total_here);
    if constexpr (CHECK) check_value(k.fieldno, f.type, v.text, v.n);
    if (total_here) {
        prtCntNum(field);
        Value t{field, std::strlen(field)};
        spilled = false;
        put_field(k, f.type, f.width, t);
        check_width(k.fieldno, t, f.width);
        cntnum += value_of_terminated(field, t.n);
    } else {
        put_field(k, f.type, f.width, v);
        check_width(k.fieldno, v, f.width);
        if (k.sum && is_numeric(f.type)) {  // the total is only read under -num
            if (v.n > 0)
                cntnum += number(v);
            else if (k.force)
                cntnum += 1;
        }
    }
    ++k.fieldno;
    if (k.header && (k.fieldno == 3 || k.fieldno == 4)) directory::header_field(k.fieldno, field, std::strlen(field));
    after_value<Repeating>(k);
}

// skip_components under -check: the components read over are checked too
// (the k-th of them after field fieldno - 1, the last of its element).
MORVAD_NOINLINE int skip_components_checked(const Seps& s, int fieldno) {
    char text[256];
    std::size_t n = 0;
    int k = 1;
    bool data = false;
    int c = next_data(s);
    for (;; c = next_data(s)) {
        const bool ends = c == s.es || c == s.st || c == END;
        if (ends || c == s.cs || n == sizeof text - 16) {
            check_extra_component(fieldno - 1, k, text, n);
            n = 0;
            if (ends) break;
            if (c == s.cs) {
                ++k;
                continue;
            }
        }
        data = true;
        if (s.rc != 0 && c == s.rc && (c = next_data(s)) == END) break;
        text[n++] = static_cast<char>(c);
    }
    if (n > 0) check_extra_component(fieldno - 1, k, text, n);
    if (data) more_components(fieldno - 1);
    return c;
}

// Under -check, the data from the next input byte to the terminator that the
// definition has no place for (from element `element` on): its characters
// are checked where the input buffer holds them, without reading them
// (skip_to_terminator reads them over).
MORVAD_NOINLINE void check_data_ahead(const Seps& s, int element) {
    const unsigned char* p = io::FBUF + io::INBUF;
    const unsigned char* e = io::FBUF + io::BUFLEN;
    char text[256];
    std::size_t n = 0;
    int component = 1;
    for (; p < e && *p != s.st; ++p) {
        const int c = *p;
        if (c == s.es || c == s.cs || n == sizeof text - 16) {
            check_beyond(element, component, text, n);
            n = 0;
            if (c == s.es) {
                ++element;
                component = 1;
                continue;
            }
            if (c == s.cs) {
                ++component;
                continue;
            }
        }
        if (skipped_break(s, c)) continue;
        if (s.rc != 0 && c == s.rc && ++p == e) break;
        text[n++] = static_cast<char>(*p);
    }
    check_beyond(element, component, text, n);
}

template <bool CHECK>
MORVAD_INLINE int skip_extra(const Seps& s, int fieldno) {
    if constexpr (CHECK)
        return skip_components_checked(s, fieldno);
    else
        return skip_components(s, fieldno);
}

// A ":" where an element must begin.
[[noreturn]] MORVAD_NOINLINE void colon_fatal() { fatal("Can't have a colon here (line %d)!\n", io::LINENO); }

// The walk over a segment's definition from the "+" of its first element,
// the same whichever way the fields are converted: `steps` says what an
// element's first field and a further component come to, whether the segment
// (or the element) has ended, so that the positions left are absent, and
// writes such a run of absent positions (returning where it stopped).
template <class Steps>
MORVAD_INLINE void walk_fields(const char* p, Steps& steps) {
    while (*p != '\'' && *p != '\0') {
        if (*p == ':') steps.colon_here();
        // Once the segment has ended, every position left is absent.
        if (steps.segment_ended()) {
            p = steps.absent(p, false);
            continue;
        }
        if (*p != '+') {
            p = next_mark(p);
            continue;
        }
        FieldSpec f = field_spec(p);
        p = f.next;
        steps.element(f);
        if (*p != ':') continue;
        // Further components of the element.
        if (steps.element_ended()) p = steps.absent(p, true);
        while (*p != '+' && *p != '\'') {
            if (*p != ':') {
                p = next_mark(p);
                continue;
            }
            f = field_spec(p);
            p = f.next;
            steps.component(f);
        }
    }
}

// The steps of the general walk: -f, -0, -num, the header hook; with
// Repeating, a repetition separator in force; with CHECK, the values' checks.
template <bool Repeating, bool CHECK>
struct GeneralSteps {
    Walk& k;

    MORVAD_INLINE void colon_here() { colon_fatal(); }
    MORVAD_INLINE bool segment_ended() const { return k.c != k.s.es && k.c != k.s.cs && k.plain; }
    MORVAD_INLINE bool element_ended() const { return k.c != k.s.cs && k.plain; }
    MORVAD_INLINE const char* absent(const char* p, bool components_only) { return blank_fields(k, p, components_only); }

    MORVAD_INLINE void element(const FieldSpec& f) {
        if (k.header) field[0] = '\0';
        Value v = ABSENT;
        spilled = false;
        if (k.c != k.s.es && k.c == k.s.cs && k.fieldno != 0) k.c = skip_extra<CHECK>(k.s, k.fieldno);
        if (k.c == k.s.es) {
            ++k.elements;
            v = take_value<Repeating>(k, true, k.header);
            if constexpr (CHECK) check_value(k.fieldno, f.type, v.text, v.n);
        }
        put_field(k, f.type, f.width, v);
        check_width(k.fieldno, v, f.width);
        if (k.sum && is_numeric(f.type)) {
            if (v.n > 0)
                cntnum += number(v);
            else if (v.text == nullptr && k.force)
                cntnum += 1;
        }
        ++k.fieldno;
        if (k.header && k.fieldno == 2) directory::header_field(k.fieldno, field, std::strlen(field));
        after_value<Repeating>(k);
    }

    MORVAD_INLINE void component(const FieldSpec& f) { convert::component<Repeating, CHECK>(k, f); }
};

// The cursors of walk_plain: held in locals and written back to INBUF and
// CLEN around the slow paths (which use them) and at the end, because stores
// into the output buffer would otherwise make the compiler reload the globals
// for every field.
struct Cursors {
    const unsigned char* in;   // the byte after the current one (FBUF + INBUF)
    const unsigned char* end;  // FBUF + BUFLEN
    unsigned char* out;        // CBUF + CLEN
    int c;                     // the current byte
#if defined(__SSE2__)
    // The 64 input bytes from base on, a bit each: the separators and
    // terminators not yet taken (none: look again from in), and the bytes
    // that need the byte-wise path (release character, line feed, past the
    // end of the buffer). No bit of either lies below in.
    const unsigned char* base;
    std::uint64_t seps, others;
#endif
};

inline constexpr std::size_t OUT_LAST = io::BUFSIZE;  // CLEN stays at or below this

#if defined(__SSE2__)
// A text of n <= 32 bytes padded with spaces to w <= 32, written at o as 32
// bytes in two stores, the lanes from n on taking spaces: no branch on either
// length (they vary from field to field and defeat prediction). The text has
// readable bytes behind it (FBUF's spare bytes), CBUF room for the stores.
MORVAD_INLINE unsigned char* padded_32(unsigned char* o, const char* text, std::size_t n, std::size_t w) {
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i sp = _mm_set1_epi8(' ');
    const __m128i count = _mm_set1_epi8(static_cast<char>(n));
    __m128i keep0 = _mm_cmplt_epi8(lanes, count);
    __m128i keep1 = _mm_cmplt_epi8(_mm_add_epi8(lanes, _mm_set1_epi8(16)), count);
    __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
    v0 = _mm_or_si128(_mm_and_si128(keep0, v0), _mm_andnot_si128(keep0, sp));
    v1 = _mm_or_si128(_mm_and_si128(keep1, v1), _mm_andnot_si128(keep1, sp));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), v1);
    return o + (n > w ? n : w);
}
#endif

// Blanks for n bytes of absent fields.
MORVAD_INLINE void plain_blanks(Cursors& u, std::size_t n) {
#if defined(__SSE2__)
    if (n <= 32 && u.out + 32 <= io::CBUF + OUT_LAST) {  // two stores, no branch on n
        const __m128i sp = _mm_set1_epi8(' ');
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u.out), sp);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u.out + 16), sp);
        u.out += n;
        return;
    }
#endif
    if (n <= 1024 && u.out + n <= io::CBUF + OUT_LAST) {
        io::fill_steps(u.out, ' ', n);
        u.out += n;
        return;
    }
    io::CLEN = static_cast<int>(u.out - io::CBUF);
    cput_fill(' ', n);
    u.out = io::CBUF + io::CLEN;
}

// The end of the value that starts at u.in when it lies in the input buffer
// with no byte for the byte-wise path in it: the separator or terminator
// after it. Else null.
MORVAD_INLINE const unsigned char* value_end(const Walk& k, const StopVecs& v, Cursors& u) {
#if defined(__SSE2__)
    if (u.seps == 0) {
        u.base = u.in;
        look_ahead(v, u.in, u.end, u.seps, u.others);
    }
    if (u.seps != 0) {
        unsigned at = static_cast<unsigned>(std::countr_zero(u.seps));
        // The separator's own bit counts too: a line feed (from a service
        // string advice) is both, and must be read byte-wise to be counted.
        if ((u.others & ((std::uint64_t{2} << at) - 1)) == 0) {
            u.seps &= u.seps - 1;
            return u.base + at;
        }
    }
    // A longer value, or one for the byte-wise path: look again after it.
    u.seps = 0;
#endif
    const unsigned char* q = find_stop(v, u.in, u.end);
    if (q < u.end && *q != '\n' && (*q == k.s.es || *q == k.s.cs || *q == k.s.st)) return q;
    return nullptr;
}

// The value after the separator u.c, written as a field of the given type and
// width; u.c becomes the byte that ended it. With CHECK, the value's checks.
template <bool CHECK>
MORVAD_INLINE void plain_value(const Walk& k, const StopVecs& vecs, Cursors& u, char type, int width, int fieldno) {
    const unsigned char* q = value_end(k, vecs, u);
    if (q != nullptr) {
        std::size_t n = static_cast<std::size_t>(q - u.in);
        std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
        const char* text = reinterpret_cast<const char*>(u.in);
        if (utf8_fields) [[unlikely]] {
            std::size_t extra = extra_bytes(text, n);  // the field takes that many bytes more
            if (n > w + extra) [[unlikely]]
                value_too_long(fieldno, n - extra, w);
            w += extra;
            width = static_cast<int>(w);
        } else if (n > w) [[unlikely]] {
            value_too_long(fieldno, n, w);
        }
        std::size_t len = n > w ? n : w;
#if defined(__SSE2__)
        if (len <= 32 && !is_numeric(type) && u.out + 32 <= io::CBUF + OUT_LAST) {
            if constexpr (CHECK) {  // the common value of -check, on its own way
                check_text(fieldno, type, text, n);
                u.out = padded_32(u.out, text, n, w);
                u.c = *q;
                u.in = q + 1;
                return;
            }
            u.out = padded_32(u.out, text, n, w);
        } else
#endif
        {
            if constexpr (CHECK) check_value(fieldno, type, text, n);
            if (len <= 1024 && u.out + len <= io::CBUF + OUT_LAST) {
                u.out = shape_field(u.out, k.zero, type, w, text, n);
            } else {
                io::CLEN = static_cast<int>(u.out - io::CBUF);
                spilled = false;
                put_field(k, type, width, Value{text, n});
                u.out = io::CBUF + io::CLEN;
            }
        }
        u.c = *q;
        u.in = q + 1;
        return;
    }
    // Release characters, line feeds, the end of the input buffer.
    io::INBUF = static_cast<int>(u.in - io::FBUF);
    io::CLEN = static_cast<int>(u.out - io::CBUF);
    spilled = false;
    Value v = gather_bytes(k.s, true);
    u.c = slow_c;
    if constexpr (CHECK) check_value(fieldno, type, v.text, v.n);
    put_field(k, type, width, v);
    check_width(fieldno, v, width);
    u.in = io::FBUF + io::INBUF;
    u.end = io::FBUF + io::BUFLEN;
    u.out = io::CBUF + io::CLEN;
}

// The steps of the walk for a plain segment (see Walk), when nothing else
// reads the values (no -num): the input and output positions in Cursors.
// With CHECK, the values' checks.
template <bool CHECK>
struct PlainSteps {
    const Walk& k;
    StopVecs vecs;
    Cursors u;
    int fieldno;
    int elements;  // as in Walk

    MORVAD_INLINE void colon_here() {
        io::CLEN = static_cast<int>(u.out - io::CBUF);
        colon_fatal();
    }
    MORVAD_INLINE bool segment_ended() const { return u.c != k.s.es && u.c != k.s.cs; }
    MORVAD_INLINE bool element_ended() const { return u.c != k.s.cs; }
    MORVAD_INLINE const char* absent(const char* p, bool components_only) {
        plain_blanks(u, absent_width(p, fieldno, components_only));
        return p;
    }
    // A component separator where an element of the definition begins
    // (skip_components), which writes nothing: only the input moves.
    MORVAD_INLINE void extra_components() {
        io::INBUF = static_cast<int>(u.in - io::FBUF);
        u.c = skip_extra<CHECK>(k.s, fieldno);
        u.in = io::FBUF + io::INBUF;
        u.end = io::FBUF + io::BUFLEN;
#if defined(__SSE2__)
        u.seps = 0;  // the look-ahead lies behind
#endif
    }
    MORVAD_INLINE void element(const FieldSpec& f) {
        if (u.c != k.s.es && u.c == k.s.cs && fieldno != 0) [[unlikely]]
            extra_components();
        if (u.c == k.s.es) {
            ++elements;
            plain_value<CHECK>(k, vecs, u, f.type, f.width, fieldno);
        } else {
            plain_blanks(u, width_of(f));
        }
        ++fieldno;
    }
    MORVAD_INLINE void component(const FieldSpec& f) {
        if (u.c == k.s.cs)
            plain_value<CHECK>(k, vecs, u, f.type, f.width, fieldno);
        else
            plain_blanks(u, width_of(f));
        ++fieldno;
    }
};

// The walk for a plain segment, from the "+" of its first element.
template <bool CHECK>
MORVAD_INLINE void walk_plain(Walk& k, const char* p) {
    PlainSteps<CHECK> steps{k, stops.v, {}, k.fieldno, k.elements};
    Cursors& u = steps.u;
    u.in = io::FBUF + io::INBUF;
    u.end = io::FBUF + io::BUFLEN;
    u.out = io::CBUF + io::CLEN;
    u.c = k.c;
#if defined(__SSE2__)
    u.base = u.in;
    u.seps = u.others = 0;
#endif
    walk_fields(p, steps);
    io::INBUF = static_cast<int>(u.in - io::FBUF);
    io::CLEN = static_cast<int>(u.out - io::CBUF);
    k.c = u.c;
    k.fieldno = steps.fieldno;
    k.elements = steps.elements;
}

// The walk of a segment under a repetition separator (syntax version 4): the
// general steps, out of line, so that the common walks stay as they were.
template <bool CHECK>
MORVAD_NOINLINE void walk_repeating(Walk& k, const char* p) {
    k.v = stops.v;
    GeneralSteps<true, CHECK> steps{k};
    walk_fields(p, steps);
}

// The walk ended on the byte c, not the terminator, after taking `elements`
// elements of the input. At a component separator the last element's further
// components are read over (skip_components). At an element separator the
// definition has no place for what follows: a warning when data follows
// before the terminator, and the rest of the segment is read over (-check:
// its characters checked first). Any other byte stood right after the tag:
// it is handed back, the text that follows. Returns the byte after the
// segment and says in segment_end how it ended.
template <bool CHECK>
MORVAD_NOINLINE int walk_ended(const Seps& s, int c, int elements, int fieldno) {
    if (c == s.cs) c = skip_extra<CHECK>(s, fieldno);
    if (c == s.es) {
        if (data_ahead(s)) {
            more_data(Position{elements + 1, 1});
            if constexpr (CHECK) check_data_ahead(s, elements + 1);
        }
        c = skip_to_terminator(s) ? s.st : END;
    } else if (c != s.st && c != END) {
        data_after_tag();
        segment_end = SegmentEnd::text;
        return c;
    }
    segment_end = c == END ? SegmentEnd::input_end : SegmentEnd::terminator;
    return io::FGETC();
}

// read_tag_cu; with CHECK, every value is checked as it is gathered and the
// segment's findings are said at its end.
template <bool CHECK>
MORVAD_INLINE int convert_segment(const char* definition, const Seps& seps, const Settings& settings) {
    if constexpr (CHECK)
        if (!same_seps(seps, stops.seps)) [[unlikely]]
            check_separators(seps);  // at a run's first segment and after a service string advice
    set_stop_bytes(stops, seps);  // ready for gather
    warnings_for(definition, io::LINENO);
    utf8_fields = settings.utf8;
    Walk k;
    k.s = seps;
    k.fieldno = 0;
    k.elements = 0;
    k.header = directory::inUNH != 0;
    k.sum = settings.totals;
    k.force = settings.force;
    k.zero = settings.zero;
    if constexpr (CHECK)  // the dispatch leaves INCNTNUM to the converter
        k.totals = k.sum && std::strncmp(definition, "CNT", 3) == 0;
    else
        k.totals = k.sum && INCNTNUM;
    k.plain = !k.force && k.zero == ' ' && !k.totals && !k.header;
    cput_block(definition, 3);
    k.c = next_data(seps);
    // A component separator right after the tag begins the input's first
    // element (its first component empty): what follows counts from there.
    if (k.c == seps.cs) k.elements = 1;
    // The fields begin behind the tag and its "+" (the build checks every
    // definition for that shape).
    const char* p = definition + 4;
    if (repetition != 0) [[unlikely]] {
        walk_repeating<CHECK>(k, p);
    } else if (k.plain && !k.sum) {
        walk_plain<CHECK>(k, p);
    } else {
        k.v = stops.v;
        GeneralSteps<false, CHECK> steps{k};
        walk_fields(p, steps);
    }
    int result;
    if (k.c == seps.st) [[likely]] {
        segment_end = SegmentEnd::terminator;
        result = io::FGETC();
    } else {
        result = walk_ended<CHECK>(seps, k.c, k.elements, k.fieldno);
    }
    if (settings.at) CPUT('@');
    if (settings.cr) CPUT('\r');
    CPUT('\n');
    if constexpr (CHECK) check_ends();
    return result;
}

}  // namespace

int read_tag_cu(const char* definition, const Seps& seps, const Settings& settings) {
    return convert_segment<false>(definition, seps, settings);
}

int read_tag_cu_checked(const char* definition, const Seps& seps, const Settings& settings) {
    return convert_segment<true>(definition, seps, settings);
}

void reset_uncompressed() { stops.seps = Seps{0, 0, 0, 0}; }

}  // namespace morvad::convert
