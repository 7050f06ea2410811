// Walking a segment definition such as "BGM++A3:A3:A3:A35+A35+A3+A3'".
//
// A definition is the tag, "+", then one "+"-led element after another,
// components of a composite joined by ":", each a type letter and a width,
// and "'" at the end. The converters walk it in place.
#pragma once

#include <cstddef>

namespace morvad::convert {

// The field buffer: one element or component at a time, both directions.
inline constexpr int FIELDSIZE = 16386;
extern char field[FIELDSIZE];

inline bool is_numeric(char type) { return type == 'N' || type == 'n'; }

// The next "+", ":" or "'" after p.
inline const char* next_mark(const char* p) {
    do {
        ++p;
    } while (*p != '+' && *p != ':' && *p != '\'' && *p != '\0');
    return p;
}

// The field whose "+" or ":" is at p: its type letter, its width, and the
// mark that follows it (right behind the digits in a well-formed definition).
struct FieldSpec {
    char type;
    int width;
    const char* next;
};

inline FieldSpec field_spec(const char* p) {
    FieldSpec f{p[1], 0, p + 2};
    while (*f.next >= '0' && *f.next <= '9') f.width = f.width * 10 + (*f.next++ - '0');
    if (*f.next != '+' && *f.next != ':' && *f.next != '\'' && *f.next != '\0') f.next = next_mark(f.next);
    return f;
}

}  // namespace morvad::convert
