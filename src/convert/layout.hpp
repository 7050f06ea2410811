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

// The position (p at "+" or ":") of a field: its type letter and width.
struct FieldSpec {
    char type;
    int width;
};

inline FieldSpec field_spec(const char* p) {
    FieldSpec f{p[1], 0};
    for (const char* d = p + 2; *d >= '0' && *d <= '9'; ++d) f.width = f.width * 10 + (*d - '0');
    return f;
}

// The next "+", ":" or "'" after p.
inline const char* next_mark(const char* p) {
    do {
        ++p;
    } while (*p != '+' && *p != ':' && *p != '\'' && *p != '\0');
    return p;
}

}  // namespace morvad::convert
