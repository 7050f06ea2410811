#include "convert/to_uncompressed.hpp"

#include <cstdlib>
#include <cstring>

#include "convert/to_compressed.hpp"
#include "convert/total.hpp"
#include "directory/header.hpp"
#include "driver/byteio.hpp"
#include "driver/messages.hpp"

namespace morvad::convert {

char field[FIELDSIZE];
int cu_fieldno;

namespace {

using io::CPUT;
using io::cput_block;
using io::cput_fill;

// The current byte once the input has ended: matches no separator, so every
// position still open becomes absent.
constexpr int END = -1;

inline int next() {
    int c = io::FGETC();
    return io::FEOF() ? END : c;
}

enum class Pos { absent, empty, text };

// The bytes that end or interrupt a run of plain value bytes, for the
// separator set last used: the separators, the release character, line feed.
struct Stops {
    Seps seps{0, 0, 0, 0};
    io::ByteClass is = {};
} stops;

inline const io::ByteClass& stop_bytes(const Seps& s) {
    if (stops.seps.es != s.es || stops.seps.cs != s.cs || stops.seps.st != s.st || stops.seps.rc != s.rc ||
        !stops.is[static_cast<unsigned char>('\n')]) {
        std::memset(stops.is, 0, sizeof stops.is);
        stops.is[static_cast<unsigned char>('\n')] = stops.is[s.es] = stops.is[s.cs] = stops.is[s.st] = 1;
        if (s.rc != 0) stops.is[s.rc] = 1;
        stops.seps = s;
    }
    return stops.is;
}

// What gather found: the position's state, its length, and whether the text
// outgrew the field buffer (it has then been written out already).
struct Value {
    Pos pos;
    std::size_t n;
    bool spilled;
};

// Gather a value after the separator that made it present; c becomes the byte
// that ended it. A value longer than the field buffer is longer than any
// field, so it would be written whole without fill: it is streamed out as it
// comes (unless `keep` is false), and the buffer keeps its beginning.
Value gather(const Seps& s, int& c, bool keep) {
    Value v{Pos::text, 0, false};
    const io::ByteClass& stop = stops.is;
    // The common case first: the value and the separator that ends it lie in
    // the input buffer, with no release character or line feed among them.
    const unsigned char* p = io::FBUF + io::INBUF;
    const unsigned char* e = io::FBUF + io::BUFLEN;
    const unsigned char* q = p;
    while (q < e && !stop[*q]) ++q;
    if (q < e && (*q == s.es || *q == s.cs || *q == s.st) && q - p < FIELDSIZE - 1) {
        v.n = static_cast<std::size_t>(q - p);
        std::memcpy(field, p, v.n);
        field[v.n] = '\0';
        if (v.n == 0) v.pos = Pos::empty;
        c = *q;
        io::INBUF = static_cast<int>(q + 1 - io::FBUF);
        return v;
    }
    c = next();
    if (c == s.es || c == s.cs) {
        v.pos = Pos::empty;
        field[0] = '\0';
        return v;
    }
    for (;;) {
        if (c == s.st || c == END) break;
        if (s.rc != 0 && c == s.rc) {
            c = next();
            if (c == END) break;  // a release character with nothing after it
        }
        if (v.n < FIELDSIZE - 1) {
            field[v.n++] = static_cast<char>(c);
            // Plain bytes that follow in the input buffer go in one move.
            v.n += io::take_run(field + v.n, FIELDSIZE - 1 - v.n, stop);
        } else {
            if (!v.spilled && keep) io::cput_block_slow(field, v.n);
            v.spilled = true;
            if (keep) CPUT(c);
        }
        c = next();
        if (c == s.es || c == s.cs) break;
    }
    field[v.n < FIELDSIZE - 1 ? v.n : FIELDSIZE - 1] = '\0';
    if (v.n == 0) v.pos = Pos::empty;
    return v;
}

inline std::size_t less_one(int w) { return w > 0 ? static_cast<std::size_t>(w - 1) : 0; }

// Write one field of width w.
void put_field(char type, int width, const Value& v) {
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (v.spilled) return;
    if (!is_numeric(type)) {
        if (v.pos == Pos::text) {
            cput_block(field, v.n);
            if (v.n < w) cput_fill(' ', w - v.n);
        } else if (force) {
            CPUT('-');
            cput_fill(' ', less_one(width));
            if (v.pos == Pos::empty) std::strcpy(field, "-");
        } else {
            cput_fill(' ', w);
        }
        return;
    }
    if (v.pos == Pos::text) {
        std::size_t fill = v.n < w ? w - v.n : 0;
        if (field[0] == '-') {
            CPUT('-');
            cput_fill('0', fill);
            cput_block(field + 1, v.n - 1);
        } else {
            cput_fill('0', fill);
            cput_block(field, v.n);
        }
    } else if (force) {
        cput_fill(v.pos == Pos::empty ? UNCOMPRESSED_ZERO : '0', less_one(width));
        CPUT('1');
    } else {
        cput_fill(UNCOMPRESSED_ZERO, w);
    }
}

// Whether an absent field is nothing but blanks and changes nothing else.
inline bool blank_when_absent() {
    return !force && UNCOMPRESSED_ZERO == ' ' && !(DOCNTNUM && INCNTNUM) && !directory::inUNH;
}

// Blanks, in one move, for the absent fields from p on: the further
// components of this element, or with `components_only` false every field
// left in the definition. Returns where the walk stopped.
const char* blank_fields(const char* p, bool components_only) {
    std::size_t blanks = 0;
    while (*p == ':' || (*p == '+' && !components_only)) {
        FieldSpec f = field_spec(p);
        blanks += static_cast<std::size_t>(f.width > 0 ? f.width : 0);
        ++cu_fieldno;
        p = f.next;
    }
    cput_fill(' ', blanks);
    return p;
}

// Further components of the current element; p is at ":" or "+".
const char* read_colon(const char* p, const Seps& s, int& c) {
    if (c != s.cs && blank_when_absent()) p = blank_fields(p, true);
    while (*p != '+' && *p != '\'') {
        if (*p != ':') {
            p = next_mark(p);
            continue;
        }
        FieldSpec f = field_spec(p);
        p = f.next;
        field[0] = '\0';
        bool total_here = DOCNTNUM && INCNTNUM && is_numeric(f.type);
        Value v{Pos::absent, 0, false};
        if (c == s.cs) v = gather(s, c, !total_here);
        if (total_here) {
            prtCntNum(field);
            Value t{Pos::text, std::strlen(field), false};
            put_field(f.type, f.width, t);
            cntnum += value_of_terminated(field, t.n);
        } else {
            put_field(f.type, f.width, v);
            if (is_numeric(f.type)) {
                if (v.pos == Pos::text)
                    cntnum += value_of_terminated(field, v.n);
                else if (force)
                    cntnum += 1;
            }
        }
        ++cu_fieldno;
        if (directory::inUNH && (cu_fieldno == 3 || cu_fieldno == 4))
            directory::header_field(cu_fieldno, field, std::strlen(field));
    }
    return p;
}

// The elements of the segment; p is at the "+" of the first element.
void read_plus(const char* p, const Seps& s, int& c) {
    while (*p != '\'' && *p != '\0') {
        if (*p == ':') fatal("Can't have a colon here (line %d)!\n", io::LINENO);
        // Once the segment has ended, every position left is absent.
        if (c != s.es && c != s.cs && blank_when_absent()) {
            p = blank_fields(p, false);
            continue;
        }
        if (*p != '+') {
            p = next_mark(p);
            continue;
        }
        FieldSpec f = field_spec(p);
        p = f.next;
        field[0] = '\0';
        Value v{Pos::absent, 0, false};
        if (c == s.es) v = gather(s, c, true);
        put_field(f.type, f.width, v);
        if (is_numeric(f.type)) {
            if (v.pos == Pos::text)
                cntnum += value_of_terminated(field, v.n);
            else if (v.pos == Pos::absent && force)
                cntnum += 1;
        }
        ++cu_fieldno;
        if (*p == ':') p = read_colon(p, s, c);
    }
}

}  // namespace

int read_tag(const char* definition, const Seps& seps, const LineFlags& flags) {
    if (std::strncmp(definition, "UNH", 3) == 0) cntnum = 0;
    INCNTNUM = std::strncmp(definition, "CNT", 3) == 0;
    if (flags.direction) return to_compr(definition, seps, flags.at, flags.cr);
    return read_tag_cu(definition, seps, flags.at, flags.cr);
}

int read_tag_cu(const char* definition, const Seps& seps, bool at, bool cr) {
    cu_fieldno = 0;
    stop_bytes(seps);  // ready for gather
    cput_block(definition, 3);
    const char* p = std::strchr(definition, '+');
    int c = next();
    if (p != nullptr) read_plus(p + 1, seps, c);
    int result = io::FGETC();
    if (at) CPUT('@');
    if (cr) CPUT('\r');
    CPUT('\n');
    return result;
}

}  // namespace morvad::convert
