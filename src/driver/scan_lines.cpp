#include "driver/scan_lines.hpp"

#include <cstring>

#include "convert/check.hpp"
#include "convert/group_context.hpp"
#include "convert/inline.hpp"
#include "convert/segment.hpp"
#include "convert/writer.hpp"
#include "directory/header.hpp"
#include "directory/lookup.hpp"
#include "driver/input_end.hpp"
#include "driver/outside_text.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad {

namespace {

using directory::tag_letter;

inline bool blank(int c) { return c == ' ' || c == '\t'; }

// The bytes of a line that holds no segment, taken as they are read: said
// when it holds anything but blanks, counted up to its last byte that is no
// CR (the line end not counted); a ";" where its first byte that is no blank
// stands begins a comment, which is not said.
struct LineText {
    long count = 0, said = 0;
    bool data = false, comment = false;

    void take(int c) {
        ++count;
        if (!data && !blank(c) && c != '\r') {
            data = true;
            comment = c == ';';
        }
        if (c != '\r') said = count;
    }
    void say(int line) const {
        if (data && !comment) say_text(line, said);
    }
};

// Under -g, a line that may end inside its context: its first
// CONTEXT_WIDTH bytes read one by one. A line that ends there (or the input
// ends) is said as LineText says. Returns '\n' for a line that ended there
// (the next line's context follows), else 0.
MORVAD_NOINLINE char skip_short_context() {
    int line = io::LINENO;
    LineText text;
    for (int i = 0; i < convert::CONTEXT_WIDTH; ++i) {
        int c = io::FGETC();
        if (io::FEOF() || c == '\n') {
            text.say(line);
            return io::FEOF() ? 0 : '\n';
        }
        text.take(c);
    }
    return 0;
}

// Under -g: skips the context at the start of a line, CONTEXT_WIDTH bytes, at
// once when they lie in the buffer with no line feed among them.
inline char skip_context() {
    constexpr int W = convert::CONTEXT_WIDTH;
    if (io::BUFLEN - io::INBUF >= W && std::memchr(io::FBUF + io::INBUF, '\n', W) == nullptr) {
        io::INBUF += W;
        return 0;
    }
    return skip_short_context();
}

// Reads up to and with the line feed that ends the current line.
void skip_line(int c) {
    while (!io::FEOF() && c != '\n') c = io::FGETC();
}

// The rest of a line that begins with no tag: its first n bytes read into
// tag, c the current one; read over to its line feed and said as LineText says.
void no_tag_line(int line, const char* tag, int n, int c) {
    LineText text;
    for (int k = 0; k < n; ++k) text.take(tag[k]);
    for (; !io::FEOF() && c != '\n'; c = io::FGETC()) text.take(c);
    text.say(line);
}

// The line's first bytes when they are not three letters in the buffer:
// read one by one into tag. Returns true for three letters; else the line is
// read over (and said, see no_tag_line).
bool slow_tag(char* tag, int line) {
    for (int n = 0; n < 3; ++n) {
        int c = io::FGETC();
        if (io::FEOF() || c == '\n' || !tag_letter(static_cast<char>(c))) {
            if (n > 0 || !io::FEOF()) no_tag_line(line, tag, n, c);
            return false;
        }
        tag[n] = static_cast<char>(c);
    }
    return true;
}

// The bytes after the definition's last field, from c on, up to the line
// feed: said when any is no blank, `@` or CR (the line end of -@ and -M),
// counted up to the last one that is neither, and read over with the line
// feed. Bytes behind an `@` or CR are no line of their own.
MORVAD_NOINLINE void line_rest(int c, const char* definition, int line) {
    long n = 0, said = 0;
    bool data = false;
    for (; !io::FEOF() && c != '\n'; c = io::FGETC()) {
        ++n;
        if (c == '@' || c == '\r') continue;
        said = n;
        if (!blank(c)) data = true;
    }
    if (data)
        warn("Warning: line %d is longer than its definition of '%.3s' (%ld bytes more, not converted)\n", line,
            definition, said);
}

template <bool CONTEXT>
void scan_lines_of(const Seps& seps, const Settings& settings) {
    InputEnds ends;
    for (;;) {
        if constexpr (CONTEXT) {
            if (skip_context() == '\n') continue;  // a line that ends inside its context
            if (io::FEOF()) break;
        }
        int line = io::LINENO;
        char tag[4] = {0, 0, 0, 0};
        const char* b = reinterpret_cast<const char*>(io::FBUF + io::INBUF);
        if (io::BUFLEN - io::INBUF >= 3 && tag_letter(b[0]) && tag_letter(b[1]) && tag_letter(b[2])) {
            io::INBUF += 3;
            tag[0] = b[0];
            tag[1] = b[1];
            tag[2] = b[2];
        } else if (!slow_tag(tag, line)) {
            if (io::FEOF()) break;
            continue;
        }
        const char* definition = directory::lookup_tag(tag, settings.interactive);
        if (definition == nullptr) {
            if (settings.check) convert::envelope_segment(tag, line);
            ends.segment = true;
            skip_line(0);
            continue;
        }
        int c = convert::read_tag(definition, seps, settings);
        directory::end_message_header();
        ends.converted(definition, line);
        if (c != '\n') [[unlikely]]
            line_rest(c, definition, line);
    }
    convert::cprintf_flush(seps);
    ends.say();
}

}  // namespace

void scan_lines(const Seps& seps, const Settings& settings) {
    if (settings.group_context)
        scan_lines_of<true>(seps, settings);
    else
        scan_lines_of<false>(seps, settings);
}

}  // namespace morvad
