// Text outside any segment (-au, -bu): the bytes between segments that no
// segment takes. Each stretch of them is said once, when it ends, from its
// first to its last byte that is not a line break, blank, tab or NUL (nor a
// 0x1A as the input's last byte).
#pragma once

namespace morvad {

// The bytes that are transport between segments, never said as text, as
// bits by value: a blank, a tab, a line break and NUL.
inline constexpr unsigned long long TRANSPORT_BYTES = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r' | 1ull;

// Whether c is one of the bytes of `set` (bits by value, none above a blank).
inline bool byte_in(unsigned long long set, unsigned char c) { return c <= ' ' && (set >> c & 1) != 0; }

inline bool transport_byte(unsigned char c) { return byte_in(TRANSPORT_BYTES, c); }

// The warning for one stretch of text: the line of its first byte and its
// bytes said.
void say_text(int line, long bytes);

class OutsideText {
public:
    // A byte read outside any segment, at `line`; `pos` counts every byte
    // the scanning loop has read. Bytes of a possible tag are fed too: the
    // stretch is cut in front of the tag once it is taken (cut_before_tag).
    void feed(unsigned char c, long pos, int line) {
        before[0] = before[1];
        before[1] = before[2];
        before[2] = last;
        if (transport_byte(c)) return;
        if (last < 0) {
            first = pos;
            first_line = line;
        }
        last = pos;
        last_byte = c;
    }
    // At the input's end, `pos` its last byte: a 0x1A there, which ends a
    // file, is no text.
    void drop_final_eof_mark(long pos) {
        if (last == pos && last_byte == 0x1A) last = before[2];
    }
    // A stretch from `pos` to `end` (its first and last byte said), at
    // `line`; with `said`, it begins with an unknown tag, whose message
    // stands for it: it is not said again.
    void begin(long pos, long end, int line, bool said_already) {
        first = pos;
        last = end;
        first_line = line;
        said = said_already;
        before[0] = before[1] = before[2] = last;
        last_byte = 0;
    }
    // The last three bytes fed were a tag now taken: the stretch before them
    // is said and ends.
    void cut_before_tag() {
        last = before[0];
        end();
    }
    // The stretch is said, if it holds anything, and ends.
    void end();

private:
    long first = -1, last = -1;  // positions of its first and last byte said (-1: empty)
    int first_line = 0;
    bool said = false;
    long before[3] = {-1, -1, -1};  // `last` before each of the last three bytes fed
    unsigned char last_byte = 0;    // the byte at `last`, when fed
};

}  // namespace morvad
