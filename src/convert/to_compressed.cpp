#include "convert/to_compressed.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/check.hpp"
#include "convert/inline.hpp"
#include "convert/definition_walk.hpp"
#include "convert/total.hpp"
#include "convert/writer.hpp"
#include "directory/header.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"
#include "io/utf8.hpp"

namespace morvad::convert {

namespace {

// Bytes of a field that cannot be written at this level: a level B separator
// (there is no release character to protect it) or a NUL byte.
int dropped;

// The input line of the segment being converted, and whether it was said
// not to be UTF-8 (-utf8).
int seg_line;
bool seg_not_utf8;

MORVAD_NOINLINE void not_utf8(const char* definition) {
    if (seg_not_utf8) return;
    seg_not_utf8 = true;
    warn("Warning: segment '%.3s' at line %d is not UTF-8 (such bytes counted as one character each)\n", definition,
        seg_line);
}

// A separator set with, sixteen lanes each, the bytes a field cannot hold as
// they stand.
struct FieldSeps {
    Seps s;
#if defined(__SSE2__)
    __m128i es, cs, st, rc;
#endif
    explicit FieldSeps(const Seps& seps) : s(seps) {
#if defined(__SSE2__)
        es = _mm_set1_epi8(static_cast<char>(s.es));
        cs = _mm_set1_epi8(static_cast<char>(s.cs));
        st = _mm_set1_epi8(static_cast<char>(s.st));
        rc = _mm_set1_epi8(static_cast<char>(s.rc));
#endif
    }
};

// The FieldSeps of the separator set last used, made again when it changes.
inline const FieldSeps& field_seps(const Seps& s) {
    static FieldSeps last(Seps{0, 0, 0, 0});  // no level has this set
    if (!same_seps(s, last.s)) last = FieldSeps(s);
    return last;
}

// The index of the first byte in text[i, count) that cannot be copied as it
// stands (a separator, the release character or NUL), or count.
inline std::size_t first_special(const char* text, std::size_t i, std::size_t count, const FieldSeps& f) {
#if defined(__SSE2__)
    const __m128i nul = _mm_setzero_si128();
    for (; i < count; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, f.es), _mm_cmpeq_epi8(v, f.cs)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, f.st), _mm_or_si128(_mm_cmpeq_epi8(v, f.rc),
                                                                                      _mm_cmpeq_epi8(v, nul))));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            i += static_cast<std::size_t>(std::countr_zero(mask));
            return i < count ? i : count;
        }
    }
    return count;
#else
    const Seps& s = f.s;
    for (; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c == s.es || c == s.cs || c == s.st || (s.rc != 0 && c == s.rc)) return i;
    }
    return count;
#endif
}

// The length of text without its trailing spaces.
inline std::size_t without_trailing_spaces(const char* text, std::size_t count) {
#if defined(__SSE2__)
    const __m128i sp = _mm_set1_epi8(' ');
    auto other = [&](std::size_t k) {  // the bytes at text + k that are not spaces, a bit each
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(~_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k)), sp))));
    };
    if (count <= 64) {  // the common widths: one mask, no loop
        std::uint64_t m = other(0);
        if (count > 16) {
            m |= other(16) << 16;
            if (count > 32) {
                m |= other(32) << 32;
                if (count > 48) m |= other(48) << 48;
            }
        }
        if (count < 64) m &= (std::uint64_t{1} << count) - 1;
        return static_cast<std::size_t>(std::bit_width(m));
    }
    // Sixteen bytes a step from the end; the last step loads from the start.
    while (count > 0) {
        std::size_t k = count > 16 ? count - 16 : 0;
        unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(
                             _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k)), sp))) &
                         ((1u << (count - k)) - 1);
        if (other != 0) return k + static_cast<std::size_t>(std::bit_width(other));
        count = k;
    }
    return 0;
#else
    while (count > 0 && text[count - 1] == ' ') --count;
    return count;
#endif
}

// The number of '0', '-' and ' ' bytes text begins with; *zero is set when a
// '0' is among them.
inline std::size_t zero_prefix(const char* text, std::size_t count, bool* zero) {
#if defined(__SSE2__)
    const __m128i z = _mm_set1_epi8('0'), minus = _mm_set1_epi8('-'), sp = _mm_set1_epi8(' ');
    for (std::size_t k = 0; k < count; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
        __m128i zeros = _mm_cmpeq_epi8(v, z);
        unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(
                            _mm_or_si128(zeros, _mm_or_si128(_mm_cmpeq_epi8(v, minus), _mm_cmpeq_epi8(v, sp))))) &
                        0xFFFFu;
        std::size_t end = stop != 0 ? static_cast<std::size_t>(std::countr_zero(stop)) : 16;
        if (end > count - k) end = count - k;
        if (static_cast<unsigned>(_mm_movemask_epi8(zeros)) & ((1u << end) - 1)) *zero = true;
        if (end < 16) return k + end;
    }
    return count;
#else
    std::size_t i = 0;
    for (; i < count && (text[i] == '0' || text[i] == '-' || text[i] == ' '); ++i)
        if (text[i] == '0') *zero = true;
    return i;
#endif
}

// Zero suppression of a numeric text: *start is set past the '0', '-' and ' '
// bytes it begins with, but for a '0' right before a decimal mark; returns
// the byte written before text[*start, count): '0' for a value of zeros, '-'
// for a value that began with a minus sign, else 0.
inline char zero_suppressed(const char* text, std::size_t count, std::size_t* start) {
    bool zero = false;
    std::size_t i = zero_prefix(text, count, &zero);
    if (i == count && zero) {
        *start = i;
        return '0';
    }
    // A decimal mark ("." or ",", the bytes that are "." with bit 1 set) keeps
    // the '0' right before it. The text has readable bytes behind its count.
    if ((text[i] | 2) == '.' && i < count && i > 0 && text[i - 1] == '0') --i;
    *start = i;
    if (i > 0 && text[0] == '-') return '-';
    return 0;
}

// The number of blanks text begins with: the padding of a fixed-length
// number, whose other characters are written as they stand.
inline std::size_t leading_blanks(const char* text, std::size_t count) {
    std::size_t i = 0;
    while (i < count && text[i] == ' ') ++i;
    return i;
}

// Whether a number field (N or F) is empty once trimmed, as -f sees it: the
// "1" that -f writes for it is no value for -check.
inline bool number_empty(const char* text, std::size_t count, char type) {
    std::size_t start = 0;
    if (type == 'N') {
        if (zero_suppressed(text, count, &start) != 0) return false;
    } else if (type == 'F') {
        start = leading_blanks(text, count);
    } else {
        return false;
    }
    return start >= count;
}

// Write one field: trim by type letter, apply -f, add numeric values to the
// running total (under -num), release data characters that equal a
// separator. May change the text in place. The text area holds at least
// eight bytes, and at least 15 readable bytes behind the count. False when
// it wrote nothing. The settings come by value: the stores into the text
// would make the compiler load them again from a reference. With `written`
// (-check), the value written is left in written[0, *written_n) (null when
// it is a small value written for an empty field).
MORVAD_INLINE bool put_field(char* text, char type, std::size_t count, const FieldSeps& f, bool force, bool totals,
                             const char** written = nullptr, std::size_t* written_n = nullptr) {
    const Seps& s = f.s;
    std::size_t start = 0;
    const char* one = nullptr;  // "1" or "-" written in place of an empty field
    // -f on a number left empty: "1" in its last place, counted in the total.
    auto fill_number = [&] {
        if (count > 0) {
            text[count - 1] = '1';
            start = count - 1;
        } else {
            one = "1";
        }
        cntnum += 1;
    };
    if (type == 'N') {
        if (totals) cntnum += value_of(text, count);
        // In place: the suppressed bytes become blanks, the lead byte the last of them.
        char lead = zero_suppressed(text, count, &start);
        std::memset(text, ' ', start);
        if (lead != 0) text[--start] = lead;
        if (start >= count && force) fill_number();
    } else if (type == 'F') {
        if (totals) cntnum += value_of(text, count);
        start = leading_blanks(text, count);
        if (start >= count && force) fill_number();
    } else if (type == 'n') {
        if (totals) cntnum += value_of(text, count);
    } else {
        count = without_trailing_spaces(text, count);
        if (count == 0 && force) {
            text[0] = '-';
            one = "-";
        }
    }
    if (written != nullptr) {
        *written = one != nullptr ? nullptr : text + start;
        *written_n = one != nullptr || start >= count ? 0 : count - start;
    }
    if (one != nullptr) {
        cprintf_char(s, one[0]);
        return true;
    }
    if (start >= count) return false;
    for (std::size_t i = start; i < count;) {
        std::size_t j = first_special(text, i, count, f);
        cprintf_text(s, text + i, j - i);
        if (j == count) break;
        unsigned char c = static_cast<unsigned char>(text[j]);
        if (c == 0 || s.rc == 0)
            ++dropped;
        else
            cprintf_pair(s, static_cast<char>(s.rc), static_cast<char>(c));
        i = j + 1;
    }
    return true;
}

// The bytes a field takes in the fixed-width form (at most the field buffer).
inline std::size_t field_width(const FieldSpec& f) {
    std::size_t width = f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
    return width > FIELDSIZE - 1 ? FIELDSIZE - 1 : width;
}

// The fields from p to the end of the definition, when they fit in room
// bytes and none is an "n" field (whose spaces are data): how many there are,
// with their widths added up in *sum and the end of the definition in *end;
// -1 otherwise.
inline int empty_tail_fields(const char* p, std::size_t room, std::size_t* sum, const char** end) {
    int fields = 0;
    *sum = 0;
    while (*p == '+' || *p == ':') {
        FieldSpec f = field_spec(p);
        *sum += field_width(f);
        if (f.type == 'n' || *sum > room) return -1;  // a short line: the line feed rule applies
        ++fields;
        p = f.next;
    }
    *end = p;
    return fields;
}

// The first byte at or after q (before e) that is not a space, or e.
inline const unsigned char* skip_spaces(const unsigned char* q, const unsigned char* e) {
#if defined(__SSE2__)
    const __m128i sp = _mm_set1_epi8(' ');
    for (; q < e; q += 16) {
        unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(
                             _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), sp))) &
                         0xFFFFu;
        if (other != 0) {
            q += std::countr_zero(other);
            return q < e ? q : e;
        }
    }
    return e;
#else
    while (q < e && *q == ' ') ++q;
    return q;
#endif
}

// The fields from p on, when nothing but spaces lies from q to the line
// feed (looked for before e) and they fit there: read as usual, each would
// be empty and add only a separator that the terminator then drops. Returns
// how many fields there are, with their widths added up in *sum and the end
// of the definition in *end; 0 otherwise. `ahead` remembers a byte found
// further on the line past which there is nothing to skip (a data byte, or
// the line feed of a line where the fields do not fit), so that a run of
// empty fields in the middle of a line is scanned once.
MORVAD_INLINE int empty_tail(const char* p, const unsigned char* q, const unsigned char* e,
                             const unsigned char** ahead, std::size_t* sum, const char** end) {
    if (q < *ahead) return 0;
    const unsigned char* r = skip_spaces(q, e);
    if (r == e) return 0;
    if (*r != '\n') {
        *ahead = r;
        return 0;
    }
    int fields = empty_tail_fields(p, static_cast<std::size_t>(r - q), sum, end);
    if (fields > 0) return fields;
    *ahead = r;  // no skipping on this line
    return 0;
}

// empty_tail for the field reader at INBUF: skips the fields' bytes.
int skip_empty_tail(const char* p, const unsigned char** ahead) {
    std::size_t sum;
    const char* end;
    int fields = empty_tail(p, io::FBUF + io::INBUF, io::FBUF + io::BUFLEN, ahead, &sum, &end);
    if (fields > 0) io::INBUF += static_cast<int>(sum);
    return fields;
}

// Write held separators, a lead byte (0 for none) and n bytes of text, which
// lies in the input buffer, at *out (CBUF + CLEN, held by the caller).
inline void put_plain(const FieldSeps& f, int es, int cs, char lead, const char* text, std::size_t n,
                      unsigned char** out) {
    const Seps& s = f.s;
    unsigned char* o = *out;
    if (es + cs <= 16 && n <= 64 && o + 96 <= io::CBUF + io::BUFSIZE) {
#if defined(__SSE2__)
        // Sixteen of each separator, in one store each; the next write
        // covers what lies past the count.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), f.es);
        o += es;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), f.cs);
        o += cs;
#else
        io::fill_steps(o, s.es, static_cast<std::size_t>(es));
        o += es;
        io::fill_steps(o, s.cs, static_cast<std::size_t>(cs));
        o += cs;
#endif
        if (lead != 0) *o++ = static_cast<unsigned char>(lead);
        io::copy_steps(o, text, n);
        *out = o + n;
        return;
    }
    io::CLEN = static_cast<int>(o - io::CBUF);
    io::cput_fill(s.es, static_cast<std::size_t>(es));
    io::cput_fill(s.cs, static_cast<std::size_t>(cs));
    if (lead != 0) io::CPUT(lead);
    io::cput_block(text, n);
    *out = io::CBUF + io::CLEN;
}

// The fields from p on, for a line that lies whole in the input buffer, when
// no field needs -f, the header hook or the total: taken straight from the
// input buffer to the output buffer with the separators held here, as the
// writer holds them (an element separator replaces the component
// separators right before it). Stops before a field that would reach the
// line feed (where the line feed rule takes over) or that holds a byte to
// release or leave out; the separators still held go to the writer. Returns
// where it stopped. The output position and the field count are kept in
// locals and stored at the end (stores into the output buffer would make
// the compiler reload them for every field). `totals` (-num): numeric
// values go into the total; with Utf8 (-utf8), a line with bytes from 0x80
// on has fields of characters; with Check (-check), every value written is
// checked (a negative number is left to the general loop, which writes its
// sign in place). One instance each way keeps the tests out of the loop.
template <bool totals, bool Utf8, bool Check = false>
MORVAD_NOINLINE const char* plain_fields([[maybe_unused]] const char* definition, const char* p, const FieldSeps& f,
                                         int* fieldno_out) {
    const Seps& s = f.s;
    const unsigned char* q = io::FBUF + io::INBUF;
    std::size_t left = static_cast<std::size_t>(io::BUFLEN - io::INBUF);
    std::size_t to_nl = io::first_line_feed(q, left);
    if (to_nl == left) return p;
    const unsigned char* nl = q + to_nl;
    // A CR before the line feed may belong to the line end: a field that
    // would take it is left to the general loop too.
    const unsigned char* line_end = to_nl > 0 && nl[-1] == '\r' ? nl - 1 : nl;
    // -utf8 on a line with bytes from 0x80 on: a field's width counts characters.
    const bool chars = Utf8 && io::has_high(q, to_nl);
    unsigned char* out = io::CBUF + io::CLEN;
    int fieldno = *fieldno_out;
    int es = 0, cs = 0;                    // held: es element separators, then cs component separators
    const unsigned char* ahead = nullptr;  // a data byte known to lie further on the line, spaces before it
    while (*p == '+' || *p == ':') {
        FieldSpec fs = field_spec(p);
        std::size_t width = field_width(fs);
        if (chars) {
            bool malformed = false;
            width = io::char_span(q, static_cast<std::size_t>(line_end - q), width, &malformed);
            if (malformed) not_utf8(definition);
            if (width > FIELDSIZE - 1) break;
        }
        if (width > static_cast<std::size_t>(line_end - q) || es + cs + 1 >= PENDING_MAX) break;
        // What the field comes to: lead (if not 0), then text[start, end).
        const char* text = reinterpret_cast<const char*>(q);
        std::size_t start = 0, end = width;
        char lead = 0;
        if (fs.type != 'n' && q + width <= ahead) {
            end = 0;  // spaces only: empty as an "A" or "N" field
        } else if (!is_numeric(fs.type)) {
            end = without_trailing_spaces(text, width);
        } else if (fs.type == 'N') {
            lead = zero_suppressed(text, width, &start);
        } else if (fs.type == 'F') {
            start = leading_blanks(text, width);
        }
        bool empty = lead == 0 && start >= end;
        if (!empty && first_special(text, start, end, f) < end) break;
        if constexpr (Check) {
            if (lead == '-') break;
            // A lead '0' is the value 0 (an envelope segment keeps it).
            static constexpr char zero_value[16] = {'0'};
            if (lead == '0')
                check_written_value(fieldno, fs.type, zero_value, 1);
            else
                check_written_value(fieldno, fs.type, text + start, end - start);
        }
        if (is_numeric(fs.type) && totals) cntnum += value_of(text, width);
        if (*p == '+') {
            cs = 0;
            ++es;
        } else {
            ++cs;
        }
        q += width;
        ++fieldno;
        p = fs.next;
        if (!empty) {
            put_plain(f, es, cs, lead, text + start, end - start, &out);
            es = cs = 0;
            continue;
        }
        // An empty field: when the rest of the line is spaces and the fields
        // left fit in it, they are all empty (see empty_tail).
        if (*p != '+' && *p != ':') continue;
        std::size_t sum;
        const char* definition_end;
        int fields = empty_tail(p, q, nl + 1, &ahead, &sum, &definition_end);
        if (fields == 0) continue;
        q += sum;
        fieldno += fields;
        p = definition_end;
        break;
    }
    io::INBUF = static_cast<int>(q - io::FBUF);
    io::CLEN = static_cast<int>(out - io::CBUF);
    *fieldno_out = fieldno;
    for (; es > 0; --es) detail::hold(s, s.es);
    for (; cs > 0; --cs) detail::hold(s, s.cs);
    return p;
}

// A field of count bytes at *text that ended at a line feed (eol), or that a
// CR fills while further fields follow: whether the line ends there. A CR
// right before the line feed belongs to the line end and leaves the field;
// a CR that fills the field ends the line only when a line feed comes next,
// which is then read.
bool short_line_end(char** text, std::size_t* count, bool eol) {
    bool cr = *count > 0 && (*text)[*count - 1] == '\r';
    if (!eol) {
        if (io::INBUF == io::BUFLEN) {
            // The field may lie in the input buffer that peeking replaces.
            std::memmove(field, *text, *count);
            *text = field;
            if (io::peek_bytes(1) < 1) return false;
        }
        if (io::FBUF[io::INBUF] != '\n') return false;
        io::FGETC();
    }
    if (cr) --*count;
    return true;
}

// Whether the next n bytes are in the input buffer and all ASCII: as n
// characters they are then n bytes.
inline bool ascii_ahead(std::size_t n) {
    return n <= static_cast<std::size_t>(io::BUFLEN - io::INBUF) && !io::has_high(io::FBUF + io::INBUF, n);
}

// plain_fields, the instance for -num, -utf8 and -check.
template <bool totals, bool Check = false>
const char* plain_fields_of(const char* definition, const char* p, const FieldSeps& f, int* fieldno_out, bool utf8) {
    return utf8 ? plain_fields<totals, true, Check>(definition, p, f, fieldno_out)
                : plain_fields<totals, false, Check>(definition, p, f, fieldno_out);
}

// to_compr; with `neither` set, -f and -num are off and their tests are
// left out of the field loop; with `check` (-check), every value written is
// checked and the segment's findings are said at its end.
template <bool neither, bool check = false>
int compress_line(const char* definition, const Seps& s, const Settings& set) {
    const bool force = !neither && set.force, totals = !neither && set.totals;
    bool num = false;
    int fieldno = 0;
    bool count_segment = std::strncmp(definition, "CNT", 3) == 0;
    bool at_end = false;

    const FieldSeps& seps = field_seps(s);
    seg_line = io::LINENO;
    seg_not_utf8 = false;
    // The tag: three upper-case letters (the build checks every definition),
    // so as a field it has nothing to trim or release.
    cprintf_data(s, definition, 3);

    // Empty fields at the end of the line may be skipped unless -f writes
    // them, the header hook or the total needs them, or the writer holds more
    // than separators.
    const bool may_skip = !force && !directory::inUNH && !(count_segment && totals) && detail::simple;
    const unsigned char* ahead = nullptr;
    // A line feed inside the fields ends the segment: the fields after it are
    // blanks, and the line feed is the byte handed back.
    bool line_ended = false;

    const char* p = definition + 4;
    if (may_skip && detail::L == 0)
        p = totals ? plain_fields_of<true, check>(definition, p, seps, &fieldno, set.utf8)
                   : plain_fields_of<false, check>(definition, p, seps, &fieldno, set.utf8);
    while (*p == '+' || *p == ':') {
        FieldSpec f = field_spec(p);
        // Read up to width bytes; a line feed ends the field early and the end
        // of the input ends it for good.
        int line = io::LINENO;
        std::size_t count = 0;
        std::size_t width = field_width(f);
        // The field is shaped where it lies in the input buffer when it is
        // there whole; an empty one (which may be written "-") stays in field.
        char* text = field;
        if (line_ended) {
            std::memset(field, ' ', width);
            count = width;
        } else if (!at_end) {
            bool eol;
            if (set.utf8 && !ascii_ahead(width)) {  // width characters
                bool malformed = false;
                count = io::read_chars_upto_line_end(field, width, FIELDSIZE - 1, &eol, &at_end, &malformed);
                if (malformed) not_utf8(definition);
            } else if ((text = io::field_in_place(width, &count)) == nullptr) {
                text = field;
                count = io::read_upto_line_end(field, width, &eol, &at_end);
            } else {
                eol = count < width;
            }
            // A CR that fills a field is data, unless a line feed follows
            // while further fields do.
            bool more = *f.next == '+' || *f.next == ':';
            if (eol || (more && count > 0 && text[count - 1] == '\r'))
                line_ended = short_line_end(&text, &count, eol);
        }
        if (count == 0) text = field;
        cprintf_char(s, static_cast<char>(*p == '+' ? s.es : s.cs));
        dropped = 0;
        bool wrote = true;
        const char* written = nullptr;
        std::size_t written_n = 0;
        if (num) {
            char total[TOTAL_TEXT + (check ? 16 : 0)] = {};  // -check reads 16 bytes a step
            prtCntNum(total);
            put_field(total, f.type, std::strlen(total), seps, force, totals, &written, &written_n);
            if constexpr (check) check_written_value(fieldno, f.type, written, written_n);
            num = false;
        } else if constexpr (check) {
            const bool filled = force && count > 0 && number_empty(text, count, f.type);
            wrote = put_field(text, f.type, count, seps, force, totals, &written, &written_n);
            if (filled) written_n = 0;  // the field was empty
            check_written_value(fieldno, f.type, written, written_n);
        } else {
            wrote = put_field(text, f.type, count, seps, force, totals);
        }
        if (dropped > 0)
            warn("Warning: %d byte%s of data left out at line %d (no way to write %s at this level)\n", dropped,
                dropped == 1 ? "" : "s", line, s.rc == 0 ? "separators or NUL" : "NUL");
        ++fieldno;
        if (directory::inUNH && (fieldno == 3 || fieldno == 4 || (check && fieldno == 2)))
            directory::header_field(fieldno, text, count);  // -check: the type too, for its structure
        if (count_segment && totals && count >= 3 && std::strncmp(text, "NUM", 3) == 0) num = true;
        p = f.next;
        if (!wrote && may_skip && !at_end && !line_ended && (*p == '+' || *p == ':')) {
            int skipped = skip_empty_tail(p, &ahead);
            if (skipped > 0) {
                fieldno += skipped;
                break;
            }
        }
    }
    cprintf_char(s, static_cast<char>(s.st));
    if (set.at) cprintf_char(s, '@');
    if (set.cr) cprintf_char(s, '\r');
    cprintf_char(s, '\n');
    if constexpr (check) check_ends();
    return line_ended ? '\n' : io::FGETC();
}

}  // namespace

int to_compr(const char* definition, const Seps& s, const Settings& set) {
    if (!set.force && !set.totals) return compress_line<true>(definition, s, set);
    return compress_line<false>(definition, s, set);
}

int to_compr_checked(const char* definition, const Seps& s, const Settings& set) {
    if (!set.force && !set.totals) return compress_line<true, true>(definition, s, set);
    return compress_line<false, true>(definition, s, set);
}

}  // namespace morvad::convert
