#include "convert/group_walk.hpp"

#include <cstring>

#include "convert/group_context.hpp"
#include "convert/inline.hpp"
#include "convert/definition_walk.hpp"
#include "convert/to_uncompressed.hpp"
#include "directory/header.hpp"
#include "directory/lookup.hpp"
#include "io/byteio.hpp"

namespace morvad::convert {

void GroupWalk::start(directory::Structure structure) {
    s = structure;
    levels[0] = Level{-1, -1, 0};
    depth = 0;
    if (s.count == 0 || (s.entries == later_tags_of && s.count == later_tags_count)) return;
    later_tags_of = s.entries;
    later_tags_count = s.count;
    later_tags.assign(static_cast<std::size_t>(s.count), 0);
    // A later sibling has a higher index: from the last entry back.
    for (int j = s.count - 1; j >= 0; --j) {
        const directory::GroupEntry& e = s.entries[j];
        later_tags[j] = tag_bit(e.tag) | (e.next != 0 ? later_tags[e.next] : 0);
    }
}

namespace {

// GroupWalk::take, inline in the writer of the context.
MORVAD_INLINE int take_in(GroupWalk& w, int tag, int* level) {
    const std::uint64_t bit = tag_bit(tag);
    for (int l = w.depth; l >= 0; --l) {
        GroupWalk::Level& lv = w.levels[l];
        // The children at or after the position: the first child of the
        // message is entry 0, of a group the entry right after it.
        int j = lv.position >= 0 ? lv.position : lv.group + 1;
        if ((w.later_tags[j] & bit) == 0) continue;
        for (;;) {
            const directory::GroupEntry& e = w.s.entries[j];
            if (e.tag == tag && (j != lv.position || lv.count < directory::maximum_of(e))) {
                lv.count = j != lv.position ? 1 : lv.count + 1;
                lv.position = j;
                w.depth = l;
                *level = l;
                if (e.group() == 0) return j;
                w.levels[++w.depth] = GroupWalk::Level{j, j + 1, 1};
                return j + 1;
            }
            if (e.next == 0) break;
            j = e.next;
        }
    }
    return -1;
}

}  // namespace

int GroupWalk::take(int tag, int* level) { return s.count == 0 ? -1 : take_in(*this, tag, level); }

namespace {

// The state of the run: the message being converted and its walk.
struct Context {
    bool in_message = false;
    bool unh_pending = false;  // the message header's line awaits its state
    int header_at = -1;        // where the header's context lies in the output buffer; -1 for nowhere
    GroupWalk walk;
    char text[CONTEXT_WIDTH];
} context;

// "00" to "99".
constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} digit_pairs;
constexpr const char* DIGIT_PAIRS = digit_pairs.text;

// N zero-filled digits of v at p; all 9s when v does not fit.
template <int N>
inline void put_number(char* p, unsigned long v) {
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
    for (; i >= 2; i -= 2, v /= 100) std::memcpy(p + i - 2, DIGIT_PAIRS + 2 * (v % 100), 2);
    if (i == 1) p[0] = static_cast<char>('0' + v);
}

// Four zero-filled digits of v < 10000 at p.
inline void put_four(char* p, unsigned v) {
    std::memcpy(p, DIGIT_PAIRS + 2 * (v / 100), 2);
    std::memcpy(p + 2, DIGIT_PAIRS + 2 * (v % 100), 2);
}

// The N digits at p plus 1; all 9s stay.
template <int N>
inline void count_up(char* p) {
    for (int i = N - 1; i >= 0; --i) {
        if (p[i] != '9') {
            ++p[i];
            return;
        }
        p[i] = '0';
    }
    std::memset(p, '9', N);
}

constexpr int SEG_AT = 6, STATE_AT = 12, ENTRY_AT = 13, DEPTH_AT = 17, SLOTS_AT = 18;

// Slots `from` to the walk's depth for its path, then zeros up to `old`,
// the depth the slots showed.
inline void put_slots(const GroupWalk& w, int from, int old) {
    char* p = context.text + SLOTS_AT + from * CONTEXT_SLOT_WIDTH;
    for (int k = from; k < w.depth; ++k, p += CONTEXT_SLOT_WIDTH) {
        put_number<3>(p, w.s.entries[w.levels[k + 1].group].group());
        put_number<7>(p + 3, w.levels[k].count);
    }
    if (old > w.depth) std::memset(p, '0', static_cast<std::size_t>(CONTEXT_SLOT_WIDTH * (old - w.depth)));
}

// The context outside a message.
void outside() {
    std::memset(context.text, '0', sizeof context.text);
    context.text[STATE_AT] = ' ';
}

// State, entry and depth; the slots from `from` on, where they showed `old`
// groups.
inline void put_state(char state, int entry, int from, int old) {
    context.text[STATE_AT] = state;
    put_number<4>(context.text + ENTRY_AT, static_cast<unsigned long>(entry));
    context.text[DEPTH_AT] = static_cast<char>('0' + context.walk.depth);
    put_slots(context.walk, from, old);
}

// The context of a segment placed at entry `entry` by level `level`, where
// the slots showed `old` groups: only the slots that change are written. A
// group's next occurrence is the occurrence its slot shows, plus 1.
inline void put_placed(int entry, int level, int old) {
    const GroupWalk& w = context.walk;
    char* t = context.text;
    t[STATE_AT] = 'P';
    if (entry < 10000)
        put_four(t + ENTRY_AT, static_cast<unsigned>(entry));
    else
        put_number<4>(t + ENTRY_AT, static_cast<unsigned long>(entry));
    t[DEPTH_AT] = static_cast<char>('0' + w.depth);
    char* slot = t + SLOTS_AT + level * CONTEXT_SLOT_WIDTH;
    if (w.depth > level) {
        if (w.levels[level].count == 1) {
            put_number<3>(slot, w.s.entries[w.levels[level + 1].group].group());
            std::memcpy(slot + 3, "0000001", 7);
        } else {
            count_up<7>(slot + 3);
        }
        slot += CONTEXT_SLOT_WIDTH;
    }
    if (old > w.depth) std::memset(slot, '0', static_cast<std::size_t>(CONTEXT_SLOT_WIDTH * (old - w.depth)));
}

// The bytes a segment's line takes at most: the tag, the fields, "@", CR, LF.
std::size_t line_width(const char* definition) {
    std::size_t width = 3 + 3;
    for (FieldWalk w(definition + 4); w.next();) {
        FieldSpec f = field_spec(w.p);
        width += f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
    }
    return width;
}

// A message header: a new message, whose structure is known once the
// header's fields are read. Its context goes out as "no structure" and is
// set right afterwards where it lies in the output buffer: room for the whole
// line is made first, so the buffer is not handed on in between.
void begin_message(const char* definition) {
    context.in_message = true;
    context.unh_pending = true;
    context.walk.start(directory::Structure{nullptr, 0});
    directory::clear_message_type();
    std::memset(context.text, '0', sizeof context.text);
    put_number<6>(context.text, static_cast<unsigned long>(directory::MESSNO));
    put_number<6>(context.text + SEG_AT, 1);
    context.text[STATE_AT] = 'N';
    std::size_t need = CONTEXT_WIDTH + line_width(definition) + 64;
    if (need > static_cast<std::size_t>(io::BUFSIZE - 1 - io::CLEN)) io::CFLUSH();
    context.header_at = need <= static_cast<std::size_t>(io::BUFSIZE - 1 - io::CLEN) ? io::CLEN : -1;
}

// The message header has been converted: its structure is known.
void end_message_header() {
    context.unh_pending = false;
    directory::Structure s = directory::structure_in_force();
    if (s.count == 0) return;
    context.walk.start(s);
    int level;
    int entry = context.walk.take(directory::tag_index('U', 'N', 'H'), &level);
    if (entry >= 0)
        put_state('P', entry + 1, 0, 0);
    else
        put_state('U', 0, 0, 0);
    if (context.header_at >= 0) std::memcpy(io::CBUF + context.header_at, context.text, CONTEXT_WIDTH);
}

// The context of a segment of the message (not its header).
inline void message_segment(const char* definition) {
    count_up<6>(context.text + SEG_AT);
    GroupWalk& w = context.walk;
    if (w.s.count == 0) return;  // "N", as set for the header
    int old = w.depth, level;
    int entry = take_in(w, directory::tag_index(definition[0], definition[1], definition[2]), &level);
    if (entry < 0) {
        context.text[STATE_AT] = 'U';
        std::memset(context.text + ENTRY_AT, '0', 4);
        return;
    }
    put_placed(entry + 1, level, old);
}

}  // namespace

void reset_group_walk() {
    context = Context{};
    outside();
}

int read_tag_in_group(const char* definition, const Seps& seps, const Settings& settings) {
    if (directory::inUNH) {
        begin_message(definition);
    } else if (context.in_message) {
        message_segment(definition);
    }
    io::cput_block(context.text, CONTEXT_WIDTH);
    int c = read_tag_cu(definition, seps, settings);
    if (context.unh_pending) end_message_header();
    if (context.in_message && definition[0] == 'U' && definition[1] == 'N' && definition[2] == 'T') {
        context.in_message = false;
        outside();
    }
    return c;
}

}  // namespace morvad::convert
