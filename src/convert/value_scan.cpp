#include "convert/value_scan.hpp"

#include "convert/segment_warnings.hpp"

namespace morvad::convert {

Stops stops;
bool utf8_fields;
bool spilled;
std::size_t spilled_length;
int slow_c;

std::size_t counted_extra(const unsigned char* p, std::size_t n) {
    bool malformed = false;
    std::size_t extra = io::continuation_bytes(p, n, &malformed);
    if (malformed) not_utf8();
    return extra;
}

Value gather_bytes(Seps s, bool keep) {
    const io::ByteClass& stop = stops.is;
    std::size_t n = 0;
    std::size_t more = 0;  // bytes past the field buffer
    io::CharCount spill_chars;  // -utf8: the characters of a spilled value
    int c = next_data(s);
    if (c == s.es || c == s.cs) {
        field[0] = '\0';
        slow_c = c;
        return Value{field, 0};
    }
    for (;;) {
        if (c == s.st || c == END) break;
        if (s.rc != 0 && c == s.rc) {
            c = next_data(s);
            if (c == END) break;  // a release character with nothing after it
        }
        if (n < FIELDSIZE - 1) {
            field[n++] = static_cast<char>(c);
            // Plain bytes that follow in the input buffer go in one move.
            n += io::take_run(field + n, FIELDSIZE - 1 - n, stop);
        } else {
            if (!spilled && keep) io::cput_block_slow(field, n);
            if (!spilled && utf8_fields)
                for (std::size_t i = 0; i < n; ++i) spill_chars.feed(static_cast<unsigned char>(field[i]));
            spilled = true;
            if (keep) io::CPUT(c);
            if (utf8_fields) spill_chars.feed(static_cast<unsigned char>(c));
            ++more;
        }
        c = next_data(s);
        if (c == s.es || c == s.cs) break;
    }
    spilled_length = n + more;
    field[n] = '\0';
    slow_c = c;
    if (!spilled) return Value{field, n, extra_bytes(field, n)};
    spill_chars.finish();
    if (spill_chars.malformed) not_utf8();
    return Value{field, n, utf8_fields ? spilled_length - spill_chars.chars : 0};
}

int skip_components(const Seps& s, int fieldno) {
    bool data = false;
    int c = next_data(s);
    for (; c != s.es && c != s.st && c != END; c = next_data(s)) {
        if (c == s.cs) continue;
        data = true;
        if (s.rc != 0 && c == s.rc && (c = next_data(s)) == END) break;
    }
    // Elements of the input and of the definition go in step, so the element
    // ended is the input's, and its components were all taken.
    if (data) more_components(fieldno - 1);
    return c;
}

bool data_ahead(const Seps& s) {
    for (bool joined = false;; joined = true) {
        const unsigned char* p = io::FBUF + io::INBUF;
        const unsigned char* e = io::FBUF + io::BUFLEN;
        for (; p < e; ++p) {
            int c = *p;
            if (c == s.st) return false;
            if (c != s.es && c != s.cs && c != '\n' && c != '\r') return true;
        }
        int left = io::BUFLEN - io::INBUF;
        if (joined || left >= io::PEEK_MAX || io::peek_bytes(io::PEEK_MAX) == left) return false;
    }
}

}  // namespace morvad::convert
