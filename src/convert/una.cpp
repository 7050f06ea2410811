#include "convert/una.hpp"

#include <cstdio>

#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

namespace {

constexpr int ADVICE_LENGTH = 6;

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
    unsigned char cs = declared.cs, es = declared.es, rc = b[3], st = declared.st;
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
