// -g: the segment-group context in front of every uncompressed line (see
// group_context.hpp), written from what the walk (message_walk.hpp) found
// for the segment. The context of the line being written is kept here; the
// dispatch (segment.cpp) puts it into the output buffer before the line.
#pragma once

#include <cstring>

#include "convert/group_context.hpp"
#include "convert/inline.hpp"
#include "convert/message_walk.hpp"
#include "io/byteio.hpp"

namespace morvad::convert {

inline constexpr int CONTEXT_SEG_AT = 6, CONTEXT_STATE_AT = 12, CONTEXT_ENTRY_AT = 13, CONTEXT_DEPTH_AT = 17,
                     CONTEXT_SLOTS_AT = 18;
inline constexpr int CONTEXT_SLOTS_WIDTH = CONTEXT_SLOTS * CONTEXT_SLOT_WIDTH;

// The context of the line being written; past it, room to clear all slots
// from any slot on in one fixed-size store.
struct ContextText {
    char text[CONTEXT_WIDTH + CONTEXT_SLOTS_WIDTH];
};
extern ContextText context;

// "00" to "99".
inline constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} digit_pairs;

// N zero-filled digits of v at p; all 9s when v does not fit.
template <int N>
MORVAD_INLINE void put_number(char* p, unsigned long v) {
    constexpr unsigned long limit = [] {
        unsigned long l = 1;
        for (int i = 0; i < N; ++i) l *= 10;
        return l;
    }();
    if (v >= limit) {
        std::memset(p, '9', N);
        return;
    }
    // Two digits a step.
    int i = N;
    for (; i >= 2; i -= 2, v /= 100) std::memcpy(p + i - 2, digit_pairs.text + 2 * (v % 100), 2);
    if (i == 1) p[0] = static_cast<char>('0' + v);
}

// The N digits at p plus 1; all 9s stay.
template <int N>
MORVAD_INLINE void count_up(char* p) {
    for (int i = N - 1; i >= 0; --i) {
        if (p[i] != '9') {
            ++p[i];
            return;
        }
        p[i] = '0';
    }
    std::memset(p, '9', N);
}

// One more segment in the message.
MORVAD_INLINE void context_counts_segment() { count_up<6>(context.text + CONTEXT_SEG_AT); }

// The context of a segment that took f at level `level`, where the slots
// showed `old` groups: only the slots that change are written. A group's
// next occurrence is the occurrence its slot shows, plus 1.
MORVAD_INLINE void context_placed(const Found& f, int level, int old) {
    const int depth = message_walk.walk.depth;
    char* t = context.text;
    t[CONTEXT_STATE_AT] = 'P';
    std::memcpy(t + CONTEXT_ENTRY_AT, f.number, 4);
    t[CONTEXT_DEPTH_AT] = static_cast<char>('0' + depth);
    char* slot = t + CONTEXT_SLOTS_AT + level * CONTEXT_SLOT_WIDTH;
    if (f.group != 0) {
        if (f.again)
            count_up<7>(slot + 3);
        else {
            put_number<3>(slot, f.group);
            std::memcpy(slot + 3, "0000001", 7);
        }
        slot += CONTEXT_SLOT_WIDTH;
    }
    // The slots past the path; those past `old` hold zeros already.
    if (old > depth) std::memset(slot, '0', CONTEXT_SLOTS_WIDTH);
}

// The context of a segment of a message with a structure ('P' or 'U').
MORVAD_INLINE void context_taken(const Step& st) {
    if (st.found == nullptr) {
        context.text[CONTEXT_STATE_AT] = 'U';
        std::memcpy(context.text + CONTEXT_ENTRY_AT, "0000", 4);
        return;
    }
    context_placed(*st.found, st.old - st.found->up, st.old);
}

// Whether the context fits into the output buffer as it stands, and putting
// it there.
MORVAD_INLINE bool context_fits() { return io::CLEN <= io::BUFSIZE - CONTEXT_WIDTH; }
MORVAD_INLINE void context_into_buffer() {
    std::memcpy(io::CBUF + io::CLEN, context.text, CONTEXT_WIDTH);
    io::CLEN += CONTEXT_WIDTH;
}
// The same through the buffer's writer, which hands a full buffer on.
void context_out();

// A message header: its context goes out as "no structure" and is set where
// it lies once the line is written and the message's structure known
// (context_header_ends); the output is held from the context on meanwhile
// (io::hold_output).
void context_header_begins();
void context_header_ends(const Step& st);

// A message has ended: the context outside a message.
void context_outside();

// A run starts.
void reset_context();

}  // namespace morvad::convert
