#include "convert/una.hpp"

#include <cstdio>

#include "convert/check.hpp"
#include "directory/lookup.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

namespace {

constexpr int ADVICE_LENGTH = 6;

// Whether a byte can be a separator: no letter or digit (they make tags and
// values), no blank, no ";" (which begins a comment line) and no NUL (which
// stands for "no release character").
bool usable(unsigned char c) {
    return !directory::tag_letter(static_cast<char>(c)) && !(c >= '0' && c <= '9') && c != ' ' && c != ';' &&
           c != 0;
}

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
    unsigned char cs = b[0], es = b[1], rc = b[3], st = b[5];
    bool separators = usable(cs) && usable(es) && usable(st) && cs != es && cs != st && es != st;
    bool release = rc == ' ' || (rc != 0 && rc != cs && rc != es && rc != st);
    if (!separators || !release) {
        warn("Warning: service string advice UNA at line %d not used (unusable separators)\n", line);
        return false;
    }
    check_decimal_mark(static_cast<char>(b[2]));
    Seps declared{es, cs, st, static_cast<unsigned char>(rc == ' ' ? 0 : rc)};
    if (same_seps(declared, seps)) return false;
    for (int i = 0; i < ADVICE_LENGTH; ++i)
        if (b[i] == '\n') ++io::LINENO;
    io::INBUF += ADVICE_LENGTH;
    seps = declared;
    inform("New separators (UNA) detected (line %d): element %s, component %s, terminator %s, release %s\n",
           line, shown(es).text, shown(cs).text, shown(st).text, rc == ' ' ? "none" : shown(rc).text);
    return true;
}

}  // namespace morvad::convert
