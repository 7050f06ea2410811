// -check: findings about the input, each a warning
// "Warning: segment 'TAG' at line L: TEXT (error NN)" with the syntax error
// code NN of UN/EDIFACT code list 0085. The checks observe what the
// conversion reads anyway: every segment for the envelope (its counts and
// references), the walk's answer for the message structure, each value as
// the converter gathers (-au/-bu) or writes (-ua/-ub) it for the syntax.
// The findings of a converted segment are held until it is converted, then
// said in the order envelope, structure, syntax.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/check_fields.hpp"
#include "convert/definition_walk.hpp"
#include "convert/inline.hpp"
#include "convert/message_walk.hpp"
#include "convert/repertoire.hpp"
#include "io/separators.hpp"

namespace morvad::convert {

// What the value checks of the segment being converted need at hand.
struct ValueChecks {
    Repertoire repertoire = Repertoire::none;  // of the interchange in force
    // The repertoire the values read from the input buffer are checked for:
    // `repertoire`, or none under -au/-bu while the buffer holds no byte
    // outside it but line breaks (see reset_check), so that its values need
    // no test of their own.
    Repertoire in_force = Repertoire::none;
    // The repertoire checked in the segment (none after its character
    // finding: one a segment), with EVERY when every value goes the slow
    // way (an envelope segment, whose values are kept): one byte, one load.
    std::uint8_t mode = 0;
    static constexpr std::uint8_t EVERY = 0x80;
    bool said = false;  // the segment's character finding is made (until its findings are said)
    // FieldChecks::trap for every field while a repertoire is in force under
    // -au/-bu, which sends every value of a segment the slow way (see
    // check_value), else 0: -ua/-ub test the repertoire on their values'
    // common path (check_written_value).
    std::uint64_t trap_all = 0;
    Seps seps{0, 0, 0, 0};  // the separators in force, for the buffer scan (-au/-bu, see check_separators)
    char decimal = 0;     // the decimal mark the last service string advice declared; 0 for none
    bool plain_mark = true;  // the declared mark is none, '.' or ',': a number's bytes are in every repertoire
};
extern ValueChecks value_checks;

// The decimal mark of a service string advice.
void check_decimal_mark(char c);

// The separator set of the segments from here on (-au/-bu): line breaks
// and separators that are never data are passed over by the buffer scan.
void check_separators(const Seps& s);

// A segment whose tag was taken and that is not converted (an unknown tag):
// the envelope counts it; its findings are said at once.
void envelope_segment(const char* tag, int line);

// The segment being checked, and what its common path needs at hand.
struct SegmentChecks {
    const char* definition = nullptr;  // null for a segment that is not converted
    int line = 0;
    int held = 0;           // its findings so far, said when it is converted
    bool slow_end = false;  // an envelope segment: its end compares and keeps values
    bool message_open = false;
    long message_count = 0;  // the segments of the open message so far
};
extern SegmentChecks segment_checks;

// The rest of check_begins and check_ends: a service segment, a segment
// outside a message, an envelope segment's values, findings to say.
void check_begins_slowly();
void check_ends_slowly();

// A converted segment begins (its definition, the line of its tag's last
// letter): the envelope counts it.
MORVAD_INLINE void check_begins(const char* definition, int line) {
    fields_begin(definition, value_checks.trap_all);
    SegmentChecks& s = segment_checks;
    s.definition = definition;
    s.line = line;
    value_checks.mode = static_cast<std::uint8_t>(value_checks.in_force);
    if ((definition[0] != 'U' || definition[1] != 'N') && s.message_open) {  // nearly every segment
        ++s.message_count;
        return;
    }
    check_begins_slowly();
}

// check_begins for a segment that is no service segment (which take
// check_begins itself) where it calls nothing (the plan known, a segment of
// an open message), else false with nothing done.
MORVAD_INLINE bool check_begins_inline(const char* definition, int line) {
    PlanSlot* p = plan_slot(plan_key(definition));
    SegmentChecks& s = segment_checks;
    if (p == nullptr || !s.message_open) return false;
    fields_take(*p, value_checks.trap_all);
    s.definition = definition;
    s.line = line;
    value_checks.mode = static_cast<std::uint8_t>(value_checks.in_force);
    ++s.message_count;
    return true;
}

// What the walk found for the segment (not a message header).
void check_step(const Step& st);

// The message header has been converted: its structure's name, for the
// findings of its segments.
void check_header_ends(const Step& st);

// The segment is converted: its findings are said (those of its fields'
// facts after those of its syntax).
MORVAD_INLINE void check_ends() {
    if (segment_checks.slow_end || segment_checks.held != 0 || !fields_fine()) check_ends_slowly();
}

// Value `fieldno` (0-based, in definition order) of the segment, of type
// letter `type`, n bytes at text (with 15 readable bytes behind them), as
// the run reads it (-au/-bu) or writes it (-ua/-ub). The slow way: a
// finding, or an envelope value.
MORVAD_NOINLINE void value_slowly(int fieldno, char type, const char* text, std::size_t n);

// Components of the input beyond the definition's element of field
// `fieldno` (0-based, its last component): the k-th (from 1) of them, n
// bytes at text (readable behind as above).
void check_extra_component(int fieldno, int k, const char* text, std::size_t n);

// Data of the input beyond the definition's elements: n bytes at text
// (readable behind as above) at (element, component) of the input.
void check_beyond(int element, int component, const char* text, std::size_t n);

// A number: an optional leading "-", digits, at most one decimal mark ("."
// "," or the declared one) with a digit on each side.
inline bool is_number_text(const char* text, std::size_t n) {
    std::size_t i = text[0] == '-' ? 1 : 0;
    bool digit_before = false, mark = false, digit_after = false;
    const char decimal = value_checks.decimal;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            (mark ? digit_after : digit_before) = true;
        } else if (!mark && digit_before && (c == '.' || c == ',' || (c == decimal && c != 0))) {
            mark = true;
        } else {
            return false;
        }
    }
    return digit_before && (!mark || digit_after);
}

#if defined(__SSE2__)
// The lanes of v that hold a digit, a bit each.
MORVAD_INLINE unsigned digits_16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(in_range_16(v, '0', '9'))); }

// is_number_text of the n (1 to 16) bytes at text, whose digits are the
// bits of `digits` (lane k, byte k): once a leading "-" is set aside, at most
// one byte may be other than a digit, and it must be a decimal mark with a
// digit on each side.
MORVAD_INLINE bool number_lanes(const char* text, std::size_t n, unsigned digits) {
    const unsigned keep = (2u << (n - 1)) - 1;
    const unsigned minus = text[0] == '-' ? 1u : 0u;
    const unsigned others = keep & ~digits & ~minus;
    if (others == 0) return n > minus;
    const unsigned at = static_cast<unsigned>(std::countr_zero(others));
    if ((others & (others - 1)) != 0 || at <= minus || at + 1 >= n) return false;
    const char c = text[at];
    return c == '.' || c == ',' || (c == value_checks.decimal && c != 0);
}
#endif

// Whether every byte of text[0, n) is in the repertoire (see byte_in).
MORVAD_INLINE bool in_repertoire(Repertoire r, const char* text, std::size_t n) {
#if defined(__SSE2__)
    for (std::size_t k = 0; k < n; k += 16) {
        const unsigned keep = n - k >= 16 ? 0xFFFFu : (1u << (n - k)) - 1;
        if (outside_16(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k))) & keep) return false;
    }
    return true;
#else
    for (std::size_t k = 0; k < n; ++k)
        if (!byte_in(r, static_cast<unsigned char>(text[k]))) return false;
    return true;
#endif
}

#if defined(__SSE2__)
// The tests of a value of 1 to 16 bytes, v its load: digits first, then the
// repertoire `mode` (a Repertoire, none for no test).
MORVAD_INLINE void value_tests_16(int fieldno, char type, const char* text, std::size_t n, __m128i v,
                                  std::uint8_t mode) {
    // The lanes from n on leave the 32 bits of a mask shifted by 32 - n.
    if (is_numeric(type)) {
        const unsigned d = digits_16(v);
        const bool digits_only = static_cast<std::uint32_t>(~d << (32 - n)) == 0;
        if (!digits_only && !number_lanes(text, n, d)) return value_slowly(fieldno, type, text, n);
        if (value_checks.plain_mark) return;  // digits, "-", "." and "," are in every repertoire
    }
    if (mode != 0 && static_cast<std::uint32_t>(outside_16(static_cast<Repertoire>(mode), v) << (32 - n)) != 0)
        return value_slowly(fieldno, type, text, n);
}

// check_value of a value of 1 to 16 bytes whose field is in FieldChecks::trap.
MORVAD_NOINLINE void value_trapped(int fieldno, char type, const char* text, std::size_t n);

#endif

// check_value of a value that the common path leaves: over 16 bytes (any
// length without SSE2).
MORVAD_NOINLINE void value_other(int fieldno, char type, const char* text, std::size_t n);

// A value of the segment as -au/-bu reads it (see value_slowly): checked
// here when it has no finding, which is nearly always. Its field's bit is
// set; the fields to look at more closely (FieldChecks::trap, every one
// while a repertoire is checked) go out of line, and a number of up to 16
// bytes is tested in one load and a few compares.
MORVAD_INLINE void check_value(int fieldno, char type, const char* text, std::size_t n) {
    FieldChecks& f = field_checks;
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(fieldno) & 63);
#if defined(__SSE2__)
    if (n - 1 < 16) {  // 1 to 16 bytes
        f.present |= bit;
        if (f.trap & bit) [[unlikely]]
            return value_trapped(fieldno, type, text, n);
        if (is_numeric(type)) {
            const unsigned d = digits_16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
            if (static_cast<std::uint32_t>(~d << (32 - n)) != 0 && !number_lanes(text, n, d)) [[unlikely]]
                return value_slowly(fieldno, type, text, n);
        }
        return;
    }
#endif
    if (n != 0) value_other(fieldno, type, text, n);
}

// check_value of a value of up to 32 bytes of a field that is no number:
// its bit, and for a field of FieldChecks::trap the slow way.
MORVAD_INLINE void check_text(int fieldno, char type, const char* text, std::size_t n) {
    if (n == 0) return;
    FieldChecks& f = field_checks;
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(fieldno) & 63);
    f.present |= bit;
    if (f.trap & bit) [[unlikely]] {
#if defined(__SSE2__)
        if (n <= 16) return value_trapped(fieldno, type, text, n);
#endif
        value_other(fieldno, type, text, n);
    }
}

// A value as -ua/-ub writes it: every field is looked at, the repertoire
// tested on the way. A value of up to 16 bytes is read once, in one 16-byte
// load.
MORVAD_INLINE void check_written_value(int fieldno, char type, const char* text, std::size_t n) {
#if defined(__SSE2__)
    if (n - 1 < 16) {  // 1 to 16 bytes
        FieldChecks& f = field_checks;
        const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(fieldno) & 63);
        f.present |= bit;
        if (f.trap & bit) [[unlikely]]
            return value_trapped(fieldno, type, text, n);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        return value_tests_16(fieldno, type, text, n, v, value_checks.mode);
    }
#endif
    field_value(fieldno, text, n);
    if (n == 0) return;
    const std::uint8_t mode = value_checks.mode;
    if ((mode & ValueChecks::EVERY) || (is_numeric(type) && !is_number_text(text, n)) ||
        (mode != 0 && !in_repertoire(static_cast<Repertoire>(mode), text, n)))
        value_slowly(fieldno, type, text, n);
}

// A run starts: no interchange, group or message yet. With `watch` (-au,
// -bu), each input buffer is looked at whole for bytes outside the
// repertoire when it comes (io::AFTER_FILL).
void reset_check(bool watch);

}  // namespace morvad::convert
