#include "convert/una.hpp"

#include <cstdio>

#include "convert/check.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

namespace {

constexpr int ADVICE_LENGTH = 6;

// The repetition separator of a syntax version 4 interchange: the fifth
// character of the last usable advice (a blank: none), "*" without one.
unsigned char advised_repetition = '*';

// A separator as messages show it: 'c' when printable, else 0xNN.
struct Shown {
    char text[8];
};
Shown shown(unsigned char c) {
    Shown s;
    if (c > ' ' && c < 0x7F)
        std::snprintf(s.text, sizeof s.text, "'%c'", c);
    else
        std::snprintf(s.text, sizeof s.text, "0x%02X", c);
    return s;
}

}  // namespace

bool service_advice(Seps& seps) {
    int line = io::LINENO;
    if (io::peek_bytes(ADVICE_LENGTH) < ADVICE_LENGTH) {
        warn("Warning: service string advice UNA at line %d not used (the input ends inside it)\n", line);
        return false;
    }
    const unsigned char* b = io::FBUF + io::INBUF;
    Seps declared;
    if (!advised_seps(b, &declared)) {
        warn("Warning: service string advice UNA at line %d not used (unusable separators)\n", line);
        return false;
    }
    check_decimal_mark(static_cast<char>(b[2]));
    unsigned char cs = declared.cs, es = declared.es, rc = b[3], st = declared.st;
    advised_repetition = b[4] == ' ' ? 0 : b[4];
    if (same_seps(declared, seps)) return false;
    for (int i = 0; i < ADVICE_LENGTH; ++i)
        if (b[i] == '\n') ++io::LINENO;
    io::INBUF += ADVICE_LENGTH;
    seps = declared;
    inform("New separators (UNA) detected (line %d): element %s, component %s, terminator %s, release %s\n",
           line, shown(es).text, shown(cs).text, shown(st).text, rc == ' ' ? "none" : shown(rc).text);
    return true;
}

unsigned char repetition;

void interchange_syntax(bool header, const Seps& seps) {
    repetition = 0;
    if (!header) return;
    // The syntax identifier and its version: the element separator, up to
    // four letters, the component separator, "4", a separator.
    int n = io::peek_bytes(io::PEEK_MAX);
    const unsigned char* b = io::FBUF + io::INBUF;
    if (n < 4 || b[0] != seps.es) return;
    int i = 1;
    while (i < n && i <= 5 && b[i] != seps.cs && b[i] != seps.es && b[i] != seps.st) ++i;
    if (i + 2 >= n || b[i] != seps.cs || b[i + 1] != '4') return;
    if (b[i + 2] != seps.es && b[i + 2] != seps.cs && b[i + 2] != seps.st) return;
    unsigned char r = advised_repetition;
    if (r == seps.es || r == seps.cs || r == seps.st || r == seps.rc || !usable_separator(r)) return;
    repetition = r;
}

void reset_advice() {
    advised_repetition = '*';
    repetition = 0;
}

}  // namespace morvad::convert
