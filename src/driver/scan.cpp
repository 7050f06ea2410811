#include "driver/scan.hpp"

#include "convert/check.hpp"
#include "convert/inline.hpp"
#include "convert/segment.hpp"
#include "convert/segment_end.hpp"
#include "convert/to_uncompressed.hpp"
#include "convert/una.hpp"
#include "directory/header.hpp"
#include "directory/lookup.hpp"
#include "driver/input_end.hpp"
#include "driver/line_feeds.hpp"
#include "driver/outside_text.hpp"
#include "driver/scan_lines.hpp"
#include "io/byteio.hpp"

namespace morvad {

namespace {

using directory::tag_letter;

// The window bytes read since the last segment start, up to TEXT: 1 to 3 are
// letters that may still make a tag there; TEXT means outside any segment,
// where only a window with a separator after it is a tag.
constexpr int TEXT = 4;

// The state of the -au/-bu scanning loop beyond the window.
struct Scan {
    Seps seps;
    bool una;         // -au: a service string advice may change the separators
    bool line_feeds;  // until the first segment, a UNA or a terminator
    long lead_pos = 0;  // where the letters after the segment start began
    int lead_line = 0;
    long prev_pos = 0;  // the window byte read before the current one
    OutsideText text;
    InputEnds ends;
};

// Transport or 0x1A: nothing that begins a segment or is said as text at a
// segment start (0x1A only as the input's last byte, see final_byte).
inline bool space_at_start(unsigned char c) { return byte_in(TRANSPORT_BYTES | 1ull << 0x1A, c); }

// Whether the byte just read is the input's last: a 0x1A there ends the
// file; anywhere else it is text.
MORVAD_NOINLINE bool final_byte() { return io::peek_bytes(1) == 0; }

// Whether the window just read is the tag of a service string advice whose
// six characters declare a usable set (-au): in text, it begins no text but
// the separators of the segments after it.
MORVAD_NOINLINE bool usable_advice_follows(const Scan& z, const char* window) {
    Seps declared;
    return z.una && window[0] == 'U' && window[1] == 'N' && window[2] == 'A' && io::peek_bytes(6) == 6 &&
           advised_seps(io::FBUF + io::INBUF, &declared);
}

// Whether the byte after the window (line breaks skipped) is a separator or
// the terminator: then the window is a tag wherever it stands. Reads nothing.
bool separator_follows(const Seps& s) {
    for (int k = 1; k <= io::PEEK_MAX; ++k) {
        if (io::peek_bytes(k) < k) return false;
        unsigned char b = io::FBUF[io::INBUF + k - 1];
        if (!skipped_break(s, b)) return b == s.es || b == s.cs || b == s.st;
    }
    return false;
}

// Past a UTF-8 byte order mark at the start of the input.
void skip_byte_order_mark() {
    if (io::peek_bytes(3) == 3 && io::FBUF[io::INBUF] == 0xEF && io::FBUF[io::INBUF + 1] == 0xBB &&
        io::FBUF[io::INBUF + 2] == 0xBF)
        io::INBUF += 3;
}

// Past the six characters of a service string advice that changes nothing
// (or that is not read: -bu), or up to and with a terminator or line feed
// among them (a level B advice may have no release character to declare).
void skip_advice(const Seps& s) {
    for (int i = 0; i < 6; ++i) {
        int c = io::FGETC();
        if (io::FEOF() || c == s.st || c == '\n') return;
    }
}

// A window of three letters no table knows, taken as a tag (its messages
// said by the lookup). A service string advice is read (-au) or passed over.
// A tag with a separator after it begins an unknown segment, which is read
// over up to its terminator (-check: the envelope counts it); one without
// stands in text. Returns whether a segment was taken.
MORVAD_NOINLINE bool unknown_tag(Scan& z, const char* window, bool check) {
    if (window[0] == 'U' && window[1] == 'N' && window[2] == 'A') {
        z.line_feeds = false;
        if (!(z.una && convert::service_advice(z.seps))) skip_advice(z.seps);
        z.ends.segment = true;
        return true;
    }
    if (!separator_follows(z.seps)) return false;
    if (z.line_feeds) {
        z.line_feeds = false;
        line_feeds_end_segments(z.seps);
    }
    int line = io::LINENO;
    if (check) convert::envelope_segment(window, line);
    z.ends.segment = true;
    if (!convert::skip_to_terminator(z.seps) && z.seps.st != '\n') z.ends.cut(window, line);
    return true;
}

// A window taken as a tag (at a segment start, or before a separator): its
// segment converted or read over. Returns the byte after the segment, with
// `lead` 0 for a segment start there or TEXT for text; or, for an unknown tag
// with no separator after it, NOT_TAKEN: the tag begins text.
constexpr int NOT_TAKEN = -2;
inline int take_tag(Scan& z, const char* window, const Settings& settings, int& lead) {
    const char* definition = directory::lookup_tag(window, settings.interactive);
    if (definition == nullptr) {
        if (!unknown_tag(z, window, settings.check)) return NOT_TAKEN;
        lead = 0;
        return io::FGETC();
    }
    if (z.line_feeds) [[unlikely]] {
        z.line_feeds = false;
        line_feeds_end_segments(z.seps);
    }
    int line = io::LINENO;
    int c = convert::read_tag(definition, z.seps, settings);
    directory::end_message_header();
    z.ends.converted(definition, line);
    lead = 0;
    if (convert::segment_end != convert::SegmentEnd::terminator) [[unlikely]] {
        if (convert::segment_end == convert::SegmentEnd::text)
            lead = TEXT;
        else if (z.seps.st != '\n')
            z.ends.cut(definition, line);
    }
    return c;
}

// take_tag for a window formed byte by byte: kept out of the loop, whose
// common path (three letters after a segment's end) inlines its own.
MORVAD_NOINLINE int take_tag_slowly(Scan& z, const char* window, const Settings& settings, int& lead) {
    return take_tag(z, window, settings, lead);
}

// The scanning loop of -au and -bu. A window of three letters is a tag at a
// segment start (the input's first bytes, those after a segment's end, with
// blanks and line breaks before them) or when a separator follows it; every
// other byte the loop reads is text outside any segment. The window, the
// count of letters since the segment start and the byte count live in locals
// (the calls would otherwise make them memory); the window is built afresh
// for each byte: shifting it in place made every byte wait for the store of
// the one before.
void scan_compressed(const Seps& run_seps, const Settings& settings) {
    Scan z;
    z.seps = run_seps;
    z.una = same_seps(run_seps, LEVEL_A);
    z.line_feeds = true;
    skip_byte_order_mark();
    char w0 = 0, w1 = 0;
    int lead = 0;            // window bytes since the segment start (see TEXT)
    long pos = 0;            // bytes read by the loop, for the stretches of text
    int handed = NOT_TAKEN;  // a byte handed back by a converter, not yet looked at
    for (;;) {
        char c;
        const char* b = reinterpret_cast<const char*>(io::FBUF + io::INBUF);
        if (handed != NOT_TAKEN) {
            // Handed back: no comment test, no line break skipped.
            if (io::FEOF()) break;
            c = static_cast<char>(handed);
            handed = NOT_TAKEN;
            ++pos;
            // The common case: the segment's line feed, the next tag behind it.
            if (lead != 0 || !transport_byte(static_cast<unsigned char>(c)) || io::BUFLEN - io::INBUF < 3 ||
                !tag_letter(b[0]) || !tag_letter(b[1]) || !tag_letter(b[2])) goto look;
        } else if (lead != 0 || io::BUFLEN - io::INBUF < 3 || !tag_letter(b[0]) || !tag_letter(b[1]) ||
                   !tag_letter(b[2])) {
            goto read;
        }
        {
            // At a segment start, three letters in the buffer are taken at once.
            io::INBUF += 3;
            pos += 3;
            char window[4] = {b[0], b[1], b[2], 0};
            handed = take_tag(z, window, settings, lead);
            w0 = w1 = 0;
            if (handed == NOT_TAKEN) [[unlikely]] {
                // Text from here; its last two letters may begin a tag before a separator.
                z.text.begin(pos - 2, pos, io::LINENO, true);
                lead = TEXT;
                w0 = window[1];
                w1 = window[2];
            }
            continue;
        }
    read:
        {
            c = static_cast<char>(io::FGETC());
            if (io::FEOF()) break;
            ++pos;
            if (skipped_break(z.seps, static_cast<unsigned char>(c))) continue;
            if (static_cast<unsigned char>(c) == z.seps.st) z.line_feeds = false;
            if (c == ';') {
                // A comment runs to the end of its line and never reaches the lookup.
                while (!io::FEOF()) {
                    c = static_cast<char>(io::FGETC());
                    ++pos;
                    if (c == '\n') break;
                }
                c = '\n';  // the line's end, or the input's
            }
        }
    look:
        unsigned char u = static_cast<unsigned char>(c);
        if (lead == 0) {
            if (space_at_start(u) && (u != 0x1A || final_byte())) {
                w0 = w1;
                w1 = c;
                continue;
            }
            z.lead_pos = pos;
            z.lead_line = io::LINENO;
        }
        char window[4] = {w0, w1, c, 0};
        if (lead < TEXT) {
            if (tag_letter(c)) {
                ++lead;
            } else {
                // The letters after the segment start make no tag: text from there.
                if (lead > 0) z.text.begin(z.lead_pos, z.prev_pos, z.lead_line, false);
                lead = TEXT;
            }
        }
        bool tag = lead == 3;  // three letters since the start: tag_window holds
        if (lead == TEXT) {
            z.text.feed(u, pos, io::LINENO);
            if (directory::tag_window(window) && (separator_follows(z.seps) || usable_advice_follows(z, window))) {
                z.text.cut_before_tag();
                tag = true;
            }
        }
        if (tag) {
            handed = take_tag_slowly(z, window, settings, lead);
            w0 = w1 = 0;
            if (handed == NOT_TAKEN) {
                z.text.begin(z.lead_pos, pos, z.lead_line, true);
                lead = TEXT;
                w0 = window[1];
                w1 = window[2];
            }
            continue;
        }
        z.prev_pos = pos;
        w0 = w1;
        w1 = c;
    }
    // One or two letters after a segment start, and then the input's end: text.
    z.text.drop_final_eof_mark(pos);
    if (lead > 0 && lead < TEXT) z.text.begin(z.lead_pos, z.prev_pos, z.lead_line, false);
    z.text.end();
    z.ends.say();
}

}  // namespace

void scan(const Seps& run_seps, const Settings& settings) {
    if (settings.direction)
        scan_lines(run_seps, settings);
    else
        scan_compressed(run_seps, settings);
}

}  // namespace morvad
