#include "driver/line_feeds.hpp"

#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad {

namespace {

// The bytes looked at: from the first one not yet read to the end of the
// input buffer.
struct View {
    const unsigned char* p;
    const unsigned char* e;
};

bool line_break(unsigned char c) { return c == '\n' || c == '\r'; }

// The first line feed or unreleased segment terminator from v.p on (v.e when
// there is none); line feeds passed inside a released pair are counted into
// `lines`. A release character reaches over line breaks to the byte it
// releases, as the converter reads it.
const unsigned char* line_end(View v, const Seps& s, int& lines) {
    for (const unsigned char* p = v.p; p < v.e; ++p) {
        if (*p == '\n' || *p == s.st) return p;
        if (s.rc != 0 && *p == s.rc) {
            for (++p; p < v.e && line_break(*p); ++p)
                if (*p == '\n') ++lines;
            if (p == v.e) break;
        }
    }
    return v.e;
}

// Past the CR and LF bytes from p on.
const unsigned char* past_breaks(const unsigned char* p, const unsigned char* e) {
    while (p < e && line_break(*p)) ++p;
    return p;
}

// Whether the bytes from p on begin as a segment does: three letters A to Z
// and the element separator.
bool segment_start(const unsigned char* p, const unsigned char* e, const Seps& s) {
    auto letter = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
    return e - p >= 4 && letter(p[0]) && letter(p[1]) && letter(p[2]) && p[3] == s.es;
}

}  // namespace

bool line_feeds_end_segments(Seps& seps) {
    View v{io::FBUF + io::INBUF, io::FBUF + io::BUFLEN};
    int line = io::LINENO;  // the line that the first line feed ends
    const unsigned char* first = line_end(v, seps, line);
    if (first == v.e || *first != '\n') return false;
    // The next line: a segment's beginning, no terminator up to its end.
    const unsigned char* next = past_breaks(first + 1, v.e);
    if (!segment_start(next, v.e, seps)) return false;
    int lines = 0;
    const unsigned char* end = line_end(View{next, v.e}, seps, lines);
    if (end < v.e) {
        if (*end != '\n') return false;
        // The line after it, where the input at hand reaches it: a segment's
        // beginning too (a first segment wrapped over three lines is not).
        const unsigned char* after = past_breaks(end + 1, v.e);
        if (after < v.e && !segment_start(after, v.e, seps)) return false;
    }
    seps.st = '\n';
    inform("No segment terminator: line feeds end segments (from line %d)\n", line);
    return true;
}

}  // namespace morvad
