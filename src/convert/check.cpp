#include "convert/check.hpp"

#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "directory/groups.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

ValueChecks value_checks;
SegmentChecks segment_checks;

namespace {

// The findings of one segment, held until it is converted: each a whole
// warning line. Their buffers keep their room from segment to segment.
struct Findings {
    std::string envelope, structure, syntax, fields;
};

// An envelope segment's tag.
enum class Envelope : std::uint8_t { none, unb, ung, unh, unt, une, unz, una };

// A value kept from one segment for a later one: in place up to 35 bytes
// (the references and counts of the UN's lengths), on the heap beyond.
class KeptText {
public:
    void assign(const char* text, std::size_t n) {
        n_ = n;
        if (n <= sizeof small_)
            std::memcpy(small_, text, n);
        else
            big_.assign(text, n);
    }
    // Another's text: in place, all of its room in one copy.
    void assign(const KeptText& k) {
        if (k.n_ > sizeof small_) return assign(k.big_.data(), k.n_);
        n_ = k.n_;
        std::memcpy(small_, k.small_, sizeof small_);
    }
    // n (up to 16) bytes at text, 16 of them readable: one copy of 16.
    void assign_16(const char* text, std::size_t n) {
        n_ = n;
        std::memcpy(small_, text, 16);
    }
    void clear() { n_ = 0; }
    operator std::string_view() const {
        return n_ <= sizeof small_ ? std::string_view(small_, n_) : std::string_view(big_);
    }

private:
    char small_[35];
    std::size_t n_ = 0;
    std::string big_;
};

// A message, a group or an interchange: open from its header on; the line
// of its header, its reference as written, what it holds so far.
struct Opened {
    bool open = false;
    int line = 0;
    KeptText reference;
    long count = 0;   // group, interchange: its messages (a message's segments: segment_checks)
    long groups = 0;  // interchange: its groups
};

// The values an envelope segment keeps: element 1, 2 and 5, component 1.
inline constexpr int KEPT = 3;
inline constexpr int KEPT_ELEMENT[KEPT] = {1, 2, 5};

struct State {
    // The segment being checked (see segment_checks): the tag of one that is
    // not converted, what kind of envelope segment it is.
    char tag[4] = {};
    Envelope envelope = Envelope::none;
    bool closes = false;          // a trailer that closes what it belongs to
    int kept_field[KEPT] = {};    // the field number of each kept value; -1 for none
    std::uint64_t kept_bits = 0;  // bit fieldno % 64 of each
    KeptText kept[KEPT];
    Findings findings;
    // The envelope.
    Opened message, group, interchange;
    // The structure of the message, as findings name it.
    directory::StructureName structure{};
} state;

void set_repertoire(Repertoire r);

Envelope envelope_of(const char* tag) {
    if (tag[0] != 'U' || tag[1] != 'N') return Envelope::none;
    switch (tag[2]) {
        case 'B': return Envelope::unb;
        case 'G': return Envelope::ung;
        case 'H': return Envelope::unh;
        case 'T': return Envelope::unt;
        case 'E': return Envelope::une;
        case 'Z': return Envelope::unz;
        case 'A': return Envelope::una;
        default: return Envelope::none;
    }
}

// One finding "TEXT (error NN)" of the segment into `to`.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void add(std::string& to, const char* fmt, ...);

// A number as text.
struct Digits {
    char text[24];
    std::size_t n;
};
Digits digits(unsigned long v) {
    Digits d;
    d.n = static_cast<std::size_t>(std::to_chars(d.text, d.text + sizeof d.text, v).ptr - d.text);
    return d;
}

// "Warning: segment 'TAG' at line L: ".
void head(std::string& to) {
    to += "Warning: segment '";
    to.append(segment_checks.definition != nullptr ? segment_checks.definition : state.tag, 3);
    to += "' at line ";
    const Digits l = digits(static_cast<unsigned long>(segment_checks.line < 0 ? 0 : segment_checks.line));
    to.append(l.text, l.n);
    to += ": ";
}

// One finding of the segment into `to`: its text in parts (the common
// findings, without printf).
void add_parts(std::string& to, std::initializer_list<std::string_view> parts) {
    head(to);
    for (std::string_view p : parts) to += p;
    to += '\n';
    ++segment_checks.held;
}

void add(std::string& to, const char* fmt, ...) {
    head(to);
    char text[256];
    std::va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int n = std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (static_cast<std::size_t>(n) < sizeof text) {
        to.append(text, static_cast<std::size_t>(n));
    } else {  // a long quoted value
        const std::size_t at = to.size();
        to.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(to.data() + at, static_cast<std::size_t>(n) + 1, fmt, again);
        to.pop_back();
    }
    va_end(again);
    to += '\n';
    ++segment_checks.held;
}

// Bytes of the input as a finding quotes them (see shown).
std::string quoted(std::string_view bytes) { return shown(bytes, '\''); }

std::string_view without_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Whether a count as written is a number whose value is m. Its digits are
// read in one pass; only a count with more than digits (a sign, a mark) asks
// is_number_text.
bool agrees(std::string_view text, long m) {
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t i = sign;
    unsigned long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v > 1000000000000ULL) return false;
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (i == sign) return false;  // no digit first: no number
    if (i < text.size()) {
        if (!is_number_text(text.data(), text.size())) return false;
        for (++i; i < text.size(); ++i)  // the digits after a decimal mark
            if (text[i] != '0') return false;
    }
    if (sign != 0 && v != 0) return false;
    return v == static_cast<unsigned long long>(m);
}

// The envelope's findings and counts for a segment of tag `tag`.
void envelope_counts(Envelope e) {
    std::string& out = state.findings.envelope;
    state.closes = false;
    auto opens = [&](Opened& o, const char* what, const char* trailer) {
        if (o.open) add(out, "the %s of line %d has no %s (error 13)", what, o.line, trailer);
        o.open = true;
        o.line = segment_checks.line;
        o.reference.clear();
        o.count = o.groups = 0;
    };
    auto closes = [&](Opened& o, const char* what) {
        if (!o.open) add(out, "not inside %s (error 33)", what);
        state.closes = o.open;
    };
    switch (e) {
        case Envelope::unh:
            opens(state.message, "message", "UNT");
            segment_checks.message_open = true;
            segment_checks.message_count = 0;
            if (state.group.open) ++state.group.count;
            if (state.interchange.open) ++state.interchange.count;
            break;
        case Envelope::ung:
            opens(state.group, "group", "UNE");
            if (state.interchange.open) ++state.interchange.groups;
            break;
        case Envelope::unb:
            opens(state.interchange, "interchange", "UNZ");
            break;
        case Envelope::unt: closes(state.message, "a message"); break;
        case Envelope::une: closes(state.group, "a group"); break;
        case Envelope::unz: closes(state.interchange, "an interchange"); break;
        case Envelope::una: break;
        case Envelope::none:
            if (!segment_checks.message_open) add(out, "outside any message (error 33)");
            break;
    }
    if (segment_checks.message_open) ++segment_checks.message_count;
}

// The counts and references a trailer compares, once its values are read.
void envelope_closes() {
    std::string& out = state.findings.envelope;
    const std::string_view n = state.kept[0];
    const std::string_view r = state.kept[1];
    auto reference = [&](const Opened& o, const char* what, const char* header) {
        if (without_trailing_blanks(r) != without_trailing_blanks(o.reference))
            add(out, "%s reference '%s', its %s has '%s' (error 28)", what, quoted(r).c_str(), header,
                quoted(o.reference).c_str());
    };
    switch (state.envelope) {
        case Envelope::unt:
            if (!agrees(n, segment_checks.message_count))
                add(out, "segment count %s, the message has %ld (error 29)", quoted(n).c_str(), segment_checks.message_count);
            reference(state.message, "message", "UNH");
            segment_checks.message_open = state.message.open = false;
            break;
        case Envelope::une:
            if (!agrees(n, state.group.count))
                add(out, "message count %s, the group has %ld (error 29)", quoted(n).c_str(), state.group.count);
            reference(state.group, "group", "UNG");
            state.group.open = false;
            break;
        case Envelope::unz: {
            const Opened& i = state.interchange;
            const bool groups = i.groups > 0;
            if (!agrees(n, groups ? i.groups : i.count))
                add(out, "count %s, the interchange has %ld %s (error 29)", quoted(n).c_str(),
                    groups ? i.groups : i.count, groups ? "groups" : "messages");
            reference(i, "interchange", "UNB");
            state.interchange.open = false;
            set_repertoire(Repertoire::none);
            break;
        }
        default:
            break;
    }
}

// The place (element, component) of field `fieldno` of the definition.
struct Place {
    int element, component;
};
Place place_of(int fieldno) {
    FieldWalk w(segment_checks.definition + 4);
    for (int k = 0; w.next() && k < fieldno; ++k) {
    }
    return Place{w.element, w.component};
}

// The field numbers of the kept values of the envelope definition met last
// of each kind (by Envelope), worked out again when the kind's definition
// changes (another release's, seldom).
struct KeptOf {
    const char* definition = nullptr;
    int field[KEPT] = {};
    std::uint64_t bits = 0;  // see State::kept_bits
};
KeptOf kept_of[static_cast<int>(Envelope::una) + 1];

// The field numbers of the values an envelope segment keeps.
void keep_fields() {
    const char* definition = segment_checks.definition;
    KeptOf& k = kept_of[static_cast<int>(state.envelope)];
    if (k.definition != definition) {
        k.definition = definition;
        for (int i = 0; i < KEPT; ++i) k.field[i] = -1;
        int fieldno = 0;
        for (FieldWalk w(definition + 4); w.next() && w.element <= KEPT_ELEMENT[KEPT - 1]; ++fieldno)
            for (int i = 0; i < KEPT; ++i)
                if (w.element == KEPT_ELEMENT[i] && w.component == 1) k.field[i] = fieldno;
        k.bits = 0;
        for (int i = 0; i < KEPT; ++i)
            if (k.field[i] >= 0) k.bits |= std::uint64_t{1} << (k.field[i] & 63);
    }
    state.kept_bits = k.bits;
    for (int i = 0; i < KEPT; ++i) {
        state.kept_field[i] = k.field[i];
        state.kept[i].clear();
    }
}

Repertoire repertoire_named(std::string_view id) {
    if (id.size() != 4 || id.substr(0, 3) != "UNO") return Repertoire::none;
    const char c = id[3];
    if (c == 'A') return Repertoire::unoa;
    if (c == 'B') return Repertoire::unob;
    if (c >= 'C' && c <= 'K') return Repertoire::unoc;
    if (c == 'W') return Repertoire::unow;
    return Repertoire::none;
}

// The length of the well-formed UTF-8 character at p (n bytes left), or 0.
std::size_t utf8_length(const unsigned char* p, std::size_t n) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    return len;
}

// The first byte of text[0, n) outside the repertoire; n for none.
std::size_t first_outside(Repertoire r, const char* text, std::size_t n) {
    auto* p = reinterpret_cast<const unsigned char*>(text);
    if (r == Repertoire::unow) {
        for (std::size_t k = 0; k < n;) {
            const std::size_t len = utf8_length(p + k, n - k);
            if (len == 0) return k;
            k += len;
        }
        return n;
    }
    for (std::size_t k = 0; k < n; ++k)
        if (!byte_in(r, p[k])) return k;
    return n;
}

// Whether the input buffers are looked at whole (see reset_check).
bool watching = false;

// The scan for the repertoire and separators in force.
BlockScan scan;

// The repertoire the values of the input buffer from its byte `from` on need
// checking for (see ValueChecks::in_force).
Repertoire verdict(int from) {
    const Repertoire r = value_checks.repertoire;
    if (!watching || r == Repertoire::none) return r;
    return holds_flagged(scan, io::FBUF + from, static_cast<std::size_t>(io::BUFLEN - from)) ? r : Repertoire::none;
}

// The repertoire the values are checked for (see ValueChecks::in_force).
void set_in_force(Repertoire r) {
    ValueChecks& c = value_checks;
    c.in_force = r;
    c.trap_all = watching && r != Repertoire::none ? ~std::uint64_t{0} : 0;
}

// The scan for the repertoire and separators in force, and the verdict on
// the rest of the input buffer.
void rescan() {
    const Seps& s = value_checks.seps;
    if (watching) scan = block_scan(value_checks.repertoire, s.es, s.cs, s.st, s.rc);
    set_in_force(verdict(io::INBUF));
}

// The interchange's repertoire becomes r (at UNB and UNZ).
void set_repertoire(Repertoire r) {
    value_checks.repertoire = r;
    rescan();
}

// A new input buffer. A segment being read on takes on its verdict when it
// needs checking (never the other way: its values so far may have come from
// the buffer before).
void buffer_filled() {
    ValueChecks& c = value_checks;
    set_in_force(verdict(0));
    if (c.in_force != Repertoire::none && !c.said) {
        c.mode = static_cast<std::uint8_t>((c.mode & ValueChecks::EVERY) | static_cast<std::uint8_t>(c.in_force));
        fields_all_trapped();
    }
}

const char* repertoire_name(Repertoire r, const std::string& id) {
    return r == Repertoire::none ? "" : id.c_str();
}

// The identifier of the interchange in force, as written.
std::string syntax_identifier;

// Where a value stands: `extra` components after field `fieldno`, or (for
// a fieldno below 0) at `place`; worked out only for a finding.
struct Where {
    int fieldno;
    int extra;
    Place place;
};
Place place_at(const Where& w) {
    if (w.fieldno < 0) return w.place;
    Place p = place_of(w.fieldno);
    p.component += w.extra;
    return p;
}

// The character finding of a value, once a segment.
void check_characters(const Where& where, const char* text, std::size_t n) {
    ValueChecks& c = value_checks;
    if ((c.mode & ~ValueChecks::EVERY) == 0 || in_repertoire(c.repertoire, text, n)) return;
    const std::size_t k = first_outside(c.repertoire, text, n);
    if (k == n) return;
    c.mode &= ValueChecks::EVERY;
    c.said = true;
    const Place at = place_at(where);
    add(state.findings.syntax, "element %d, component %d: character 0x%02X is not in %s (error 21)", at.element,
        at.component, static_cast<unsigned char>(text[k]), repertoire_name(c.repertoire, syntax_identifier));
}

}  // namespace

void check_separators(const Seps& s) {
    value_checks.seps = s;
    rescan();
}

void check_decimal_mark(char c) {
    value_checks.decimal = c;
    value_checks.plain_mark = c == 0 || c == '.' || c == ',';
    field_checks.decimal = c;
}

void envelope_segment(const char* tag, int line) {
    if (segment_checks.message_open) {
        ++segment_checks.message_count;
        return;
    }
    std::memcpy(state.tag, tag, 3);
    segment_checks.definition = nullptr;
    segment_checks.line = line;
    state.findings.envelope.clear();
    segment_checks.held = 0;
    envelope_counts(Envelope::none);
    warn_text(state.findings.envelope, segment_checks.held);
    segment_checks.held = 0;
}

void check_begins_slowly() {
    const char* definition = segment_checks.definition;
    state.envelope = envelope_of(definition);
    segment_checks.slow_end = state.envelope != Envelope::none;
    envelope_counts(state.envelope);
    if (state.envelope == Envelope::unb) {
        set_repertoire(Repertoire::none);
        value_checks.mode = 0;
        syntax_identifier.clear();
    }
    if (state.envelope != Envelope::none && state.envelope != Envelope::una) {
        value_checks.mode |= ValueChecks::EVERY;
        keep_fields();
        // Under -au/-bu only the kept values need the slow look: the others
        // take check_value's tests, the same as value_trapped's without a
        // repertoire (with one, every value is trapped already). Under
        // -ua/-ub the common tests would see EVERY in the mode.
        if (watching)
            field_checks.trap |= state.kept_bits;
        else
            fields_all_trapped();
    }
}

void check_header_ends(const Step& st) {
    if (st.state != 'N') state.structure = directory::structure_name_in_force();
}

void check_step(const Step& st) {
    std::string& out = state.findings.structure;
    const GroupWalk& w = message_walk.walk;
    if (st.state == 'U') {
        if (const directory::GroupEntry* e = beyond_maximum(w, segment_checks.definition)) {
            const unsigned long most = directory::maximum_of(*e);
            const Digits m = digits(most);
            if (e->group() != 0) {
                const Digits g = digits(e->group());
                add_parts(out, {"group SG", {g.text, g.n}, " repeated more than ", {m.text, m.n}, " times (error 36)"});
            } else {
                add_parts(out, {"repeated more than ", {m.text, m.n}, " times (error 35)"});
            }
        } else {
            add_parts(out, {"not expected here in ", state.structure.type, " ", state.structure.release, " (error 15)"});
        }
        return;
    }
    for (std::uint16_t i : message_walk.passed) {
        const directory::GroupEntry& e = w.s.entries[i];
        if (e.group() != 0) {
            const Digits g = digits(e.group());
            add_parts(out, {"mandatory group SG", {g.text, g.n}, " missing (error 13)"});
        } else {
            const char tag[3] = {static_cast<char>('A' + e.tag % 32), static_cast<char>('A' + e.tag / 32 % 32),
                                 static_cast<char>('A' + e.tag / 1024)};
            add_parts(out, {"mandatory segment '", {tag, 3}, "' missing (error 13)"});
        }
    }
}

#if defined(__SSE2__)
namespace {

// value_trapped past the slow way of its field: an envelope segment's value
// is kept if it is one of its kept ones, and takes the common tests, which
// see the repertoire alone (value_slowly, on a finding, then keeps nothing
// again; a character finding clears the repertoire). The syntax identifier
// sets the repertoire: the slow way.
MORVAD_INLINE void trapped_tests(int fieldno, char type, const char* text, std::size_t n) {
    const std::uint8_t mode = value_checks.mode;
    if ((mode & ValueChecks::EVERY) && (state.kept_bits >> (static_cast<unsigned>(fieldno) & 63) & 1)) {
        if (fieldno == state.kept_field[0] && state.envelope == Envelope::unb)
            return value_slowly(fieldno, type, text, n);
        for (int i = 0; i < KEPT; ++i)
            if (state.kept_field[i] == fieldno) state.kept[i].assign_16(text, n);
    }
    return value_tests_16(fieldno, type, text, n, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                          mode & static_cast<std::uint8_t>(~ValueChecks::EVERY));
}

MORVAD_NOINLINE void trapped_slowly(int fieldno, char type, const char* text, std::size_t n) {
    field_value_slowly(fieldno, text, n);
    trapped_tests(fieldno, type, text, n);
}

}  // namespace

// Every call a tail call, so that it saves no registers.
void value_trapped(int fieldno, char type, const char* text, std::size_t n) {
    if (field_checks.plan->slow >> (static_cast<unsigned>(fieldno) & 63) & 1) return trapped_slowly(fieldno, type, text, n);
    return trapped_tests(fieldno, type, text, n);
}

#endif

namespace {

// value_other of a value with more to look at: a field of the slow way, a
// number, an envelope value or a repertoire checked.
MORVAD_NOINLINE void value_other_slowly(int fieldno, char type, const char* text, std::size_t n) {
    if (field_checks.plan->slow >> (static_cast<unsigned>(fieldno) & 63) & 1) field_value_slowly(fieldno, text, n);
    const std::uint8_t mode = value_checks.mode;
    if ((mode & ValueChecks::EVERY) || (is_numeric(type) && !is_number_text(text, n)) ||
        (mode != 0 && !in_repertoire(static_cast<Repertoire>(mode), text, n)))
        value_slowly(fieldno, type, text, n);
}

}  // namespace

// Nearly always text with nothing to look at: its bit, and no call.
void value_other(int fieldno, char type, const char* text, std::size_t n) {
    FieldChecks& f = field_checks;
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(fieldno) & 63);
    f.present |= bit;
    if ((f.plan->slow & bit) != 0 || value_checks.mode != 0 || is_numeric(type)) [[unlikely]]
        return value_other_slowly(fieldno, type, text, n);
}

void value_slowly(int fieldno, char type, const char* text, std::size_t n) {
    if (value_checks.mode & ValueChecks::EVERY) {
        for (int i = 0; i < KEPT; ++i)
            if (state.kept_field[i] == fieldno) state.kept[i].assign(text, n);
        if (state.envelope == Envelope::unb && fieldno == state.kept_field[0]) {
            syntax_identifier.assign(text, n);
            set_repertoire(repertoire_named(syntax_identifier));
            value_checks.mode = ValueChecks::EVERY | static_cast<std::uint8_t>(value_checks.in_force);
        }
    }
    if (is_numeric(type) && !is_number_text(text, n)) {
        const Place at = place_of(fieldno);
        add(state.findings.syntax, "element %d, component %d: '%s' is not a number (error 37)", at.element,
            at.component, quoted(std::string_view(text, n)).c_str());
    }
    check_characters(Where{fieldno, 0, {}}, text, n);
    // Findings from the facts of the field (its status, a fixed length) come
    // here, after those of its syntax.
}

void check_extra_component(int fieldno, int k, const char* text, std::size_t n) {
    if (n == 0) return;
    check_characters(Where{fieldno, k, {}}, text, n);
}

void check_beyond(int element, int component, const char* text, std::size_t n) {
    if (n > 0) check_characters(Where{-1, 0, Place{element, component}}, text, n);
}

void check_ends_slowly() {
    value_checks.said = false;  // a finding made it so: the next segment starts afresh
    if (segment_checks.slow_end) {
        segment_checks.slow_end = false;
        if (state.closes) envelope_closes();
        if (state.envelope == Envelope::unh) state.message.reference.assign(state.kept[0]);
        if (state.envelope == Envelope::ung) state.group.reference.assign(state.kept[2]);
        if (state.envelope == Envelope::unb) state.interchange.reference.assign(state.kept[2]);
    }
    if (!fields_fine())
        field_findings(segment_checks.definition, [](std::string_view text) { add_parts(state.findings.fields, {text}); });
    if (segment_checks.held == 0) return;
    Findings& f = state.findings;
    f.envelope += f.structure;
    f.envelope += f.syntax;
    f.envelope += f.fields;
    warn_text(f.envelope, segment_checks.held);
    f.envelope.clear();
    f.structure.clear();
    f.syntax.clear();
    f.fields.clear();
    segment_checks.held = 0;
}

void reset_check(bool watch) {
    value_checks = ValueChecks{};
    watching = watch;
    scan = BlockScan{};
    io::AFTER_FILL = watch ? buffer_filled : nullptr;
    state.message = state.group = state.interchange = Opened{};
    state.envelope = Envelope::none;
    state.closes = false;
    state.findings.envelope.clear();
    state.findings.structure.clear();
    state.findings.syntax.clear();
    state.findings.fields.clear();
    segment_checks = SegmentChecks{};
    state.structure = directory::StructureName{};
    syntax_identifier.clear();
    for (KeptOf& k : kept_of) k = KeptOf{};
}

}  // namespace morvad::convert
