#include "driver/scan.hpp"

#include "convert/check.hpp"
#include "convert/group_context.hpp"
#include "convert/segment.hpp"
#include "convert/una.hpp"
#include "convert/writer.hpp"
#include "directory/header.hpp"
#include "directory/lookup.hpp"
#include "driver/line_feeds.hpp"
#include "io/byteio.hpp"

namespace morvad {

namespace {

// One window: when it holds a tag a table knows, convert the segment and hand
// the byte after it back into the window (window = 0, 0, byte). With `una`
// (-au), a service string advice that changes the separators is consumed
// whole (window = 0, 0, 0). `line_feeds` (-au, -bu) holds until the first
// segment, a UNA or a segment terminator: the first segment may then find
// that line feeds end segments.
inline void take_window(char* window, Seps& seps, const Settings& settings, bool una, bool& line_feeds) {
    if (!directory::tag_window(window)) return;
    const char* definition = directory::lookup_tag(window, settings.interactive);
    if (definition == nullptr) {
        if (window[0] == 'U' && window[1] == 'N' && window[2] == 'A') {
            line_feeds = false;
            if (una && convert::service_advice(seps)) window[0] = window[1] = window[2] = 0;
        } else if (settings.check) {
            convert::envelope_segment(window, io::LINENO);
        }
        return;
    }
    if (line_feeds) [[unlikely]] {
        line_feeds = false;
        line_feeds_end_segments(seps);
    }
    int c = convert::read_tag(definition, seps, settings);
    directory::end_message_header();
    window[0] = 0;
    window[1] = 0;
    window[2] = static_cast<char>(c);
}

// Under -ua/-ub -g: skips the context at the start of a line, CONTEXT_WIDTH
// bytes, or a shorter line up to and with its line feed. Returns '\n' for a
// line that ended there (the next line's context follows), else 0.
char skip_context() {
    for (int i = 0; i < convert::CONTEXT_WIDTH; ++i) {
        int c = io::FGETC();
        if (io::FEOF()) return 0;
        if (c == '\n') return '\n';
    }
    return 0;
}

// The two older bytes of the window live in locals and the window is built
// afresh for each byte: shifting it in place made every byte wait for the
// store of the one before (a wider load over a narrower store).
template <bool CONTEXT>
void scan_bytes(const Seps& run_seps, const Settings& settings) {
    using directory::tag_letter;
    // Under -au a service string advice may change the separators.
    Seps seps = run_seps;
    const bool una = !settings.direction && same_seps(run_seps, LEVEL_A);
    // Under -au and -bu line breaks are transport: the window is formed from
    // the other bytes, so a tag cut by a line break is still found.
    const bool skip_breaks = !settings.direction;
    bool line_feeds = !settings.direction;
    char w0 = 0, w1 = CONTEXT ? '\n' : 0;
    for (;;) {
        // A line feed read last begins a line: its context is skipped.
        if constexpr (CONTEXT)
            while (w1 == '\n') w1 = skip_context();
        char c;
        // Behind a byte that is no letter (a segment's line feed), two windows
        // hold that byte and cannot be a tag: when three letters follow in the
        // buffer, they are taken at once. Letters are no line feed, no ";".
        const char* b = reinterpret_cast<const char*>(io::FBUF + io::INBUF);
        if (!tag_letter(w1) && io::BUFLEN - io::INBUF >= 3 && tag_letter(b[0]) && tag_letter(b[1]) &&
            tag_letter(b[2])) {
            io::INBUF += 3;
            w0 = b[0];
            w1 = b[1];
            c = b[2];
        } else {
            c = static_cast<char>(io::FGETC());
            if (io::FEOF()) break;
            if (skip_breaks && skipped_break(seps, static_cast<unsigned char>(c))) continue;
            if (static_cast<unsigned char>(c) == seps.st) line_feeds = false;
            if (c == ';') {
                // A comment runs to the end of its line and never reaches the lookup.
                while (!io::FEOF()) {
                    c = static_cast<char>(io::FGETC());
                    if (c == '\n') break;
                }
            }
        }
        char window[4] = {w0, w1, c, 0};
        take_window(window, seps, settings, una, line_feeds);
        w0 = window[1];
        w1 = window[2];
    }
    if (settings.direction) convert::cprintf_flush(seps);
}

}  // namespace

void scan(const Seps& run_seps, const Settings& settings) {
    if (settings.group_context && settings.direction)
        scan_bytes<true>(run_seps, settings);
    else
        scan_bytes<false>(run_seps, settings);
}

}  // namespace morvad
