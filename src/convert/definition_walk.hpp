// Walking a segment definition such as "BGM++A3:A3:A3:A35+A35+A3+A3'".
//
// A definition is the tag, "+", then one "+"-led element after another,
// components of a composite joined by ":", each a type letter and a width,
// and "'" at the end. The converters walk it in place.
#pragma once

#include <cstddef>

namespace morvad::convert {

// The field buffer: one element or component at a time, both directions,
// with spare bytes behind it for block scans in 16-byte steps.
inline constexpr int FIELDSIZE = 16386;
inline constexpr int FIELD_SPARE = 16;
extern char field[FIELDSIZE + FIELD_SPARE];

// The type letters: A and a (text), N and n (numbers), and F, which the build
// writes in place of N where the UN gives the number a fixed length (n6);
// F converts as N, but -ua/-ub write it as it stands (zeros kept). The
// numeric letters are those with bit 2 set (N 0x4E, n 0x6E, F 0x46; A 0x41,
// a 0x61): one test.
inline bool is_numeric(char type) { return (type & 4) != 0; }

// The next "+", ":" or "'" after p.
inline const char* next_mark(const char* p) {
    do {
        ++p;
    } while (*p != '+' && *p != ':' && *p != '\'' && *p != '\0');
    return p;
}

// The fields of a definition in line order, from the "+" of its first
// element: one field for every "+" (a new element) and every ":" (a further
// component), with its place. Element and component count from 1 (component
// 1 for a simple element).
struct FieldWalk {
    const char* p;  // the field's "+" or ":" once next() said true
    int element = 0, component = 0;
    bool started = false;

    explicit FieldWalk(const char* fields) : p(fields) {}

    // On to the next field; false at the end of the definition.
    bool next() {
        if (started) p = next_mark(p);
        started = true;
        for (; *p != '+' && *p != ':'; p = next_mark(p))
            if (*p == '\'' || *p == '\0') return false;
        if (*p == '+') {
            ++element;
            component = 1;
        } else {
            ++component;
        }
        return true;
    }
};

// The field whose "+" or ":" is at p: its type letter, its width, and the
// mark that follows it, right behind the digits: the build checks every
// built-in definition for that shape.
struct FieldSpec {
    char type;
    int width;
    const char* next;
};

inline FieldSpec field_spec(const char* p) {
    FieldSpec f{p[1], 0, p + 2};
    // Widths have one to three digits; longer ones take the loop.
    unsigned d = static_cast<unsigned char>(p[2]) - '0';
    if (d <= 9) {
        f.width = static_cast<int>(d);
        d = static_cast<unsigned char>(p[3]) - '0';
        f.next = p + 3;
        if (d <= 9) {
            f.width = f.width * 10 + static_cast<int>(d);
            d = static_cast<unsigned char>(p[4]) - '0';
            f.next = p + 4;
            if (d <= 9) {
                f.width = f.width * 10 + static_cast<int>(d);
                f.next = p + 5;
                while (*f.next >= '0' && *f.next <= '9') f.width = f.width * 10 + (*f.next++ - '0');
            }
        }
    }
    return f;
}

}  // namespace morvad::convert
