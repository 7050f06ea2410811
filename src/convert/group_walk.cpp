#include "convert/group_walk.hpp"

#include <bit>
#include <cstring>

#include "convert/group_context.hpp"
#include "convert/inline.hpp"
#include "convert/definition_walk.hpp"
#include "convert/to_uncompressed.hpp"
#include "directory/header.hpp"
#include "directory/lookup.hpp"
#include "io/byteio.hpp"

namespace morvad::convert {

namespace {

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

}  // namespace

void GroupWalk::start(directory::Structure structure) {
    s = structure;
    levels[0] = Level{-1, -1, 0};
    depth = 0;
    if (s.count == 0 || (s.entries == memo_of.entries && s.count == memo_of.count)) return;
    memo_of = s;
    std::vector<Found>& m = memos[s.entries];
    const std::size_t n = WAYS * static_cast<std::size_t>(s.count);
    if (m.size() != n) m.assign(n, Found{});
    memo = m.data();
}

namespace {

using Found = GroupWalk::Found;

// The first child, innermost level first, at or after each level's position
// that takes tag index `tag`. The child taken last is passed over where it
// reached its maximum: with `maxima` by its count; without, only where its
// maximum is 1 (it has been taken once at least), so that the answer holds
// whatever the counts, except when it is that child.
Found search(const GroupWalk& w, int tag, bool maxima) {
    for (int l = w.depth; l >= 0; --l) {
        const GroupWalk::Level& lv = w.levels[l];
        // The first child of the message is entry 0, of a group the entry
        // right after it.
        int j = lv.position >= 0 ? lv.position : lv.group + 1;
        for (;;) {
            const directory::GroupEntry& e = w.s.entries[j];
            if (e.tag == tag && (j != lv.position || (maxima ? lv.count < directory::maximum_of(e)
                                                              : directory::maximum_of(e) > 1))) {
                Found f;
                f.entry = static_cast<std::uint16_t>(j);
                f.group = e.group();
                f.up = static_cast<std::uint8_t>(w.depth - l);
                f.again = j == lv.position;
                f.most = static_cast<std::uint8_t>(directory::maximum_index(e));
                put_number<4>(f.number, static_cast<unsigned long>(j) + (f.group != 0 ? 2 : 1));
                return f;
            }
            if (e.next == 0) break;
            j = e.next;
        }
    }
    return Found{};
}

// The memo's key of a tag: its three letters' bytes, read as one word.
MORVAD_INLINE std::uint32_t tag_key(const char* tag) {
    std::uint32_t k;
    std::memcpy(&k, tag, 4);
    if constexpr (std::endian::native == std::endian::little)
        return k & 0xFFFFFFu;
    else
        return k >> 8;
}

MORVAD_INLINE int index_of(const char* tag) { return directory::tag_index(tag[0], tag[1], tag[2]); }

// The memo's way at the walk's position that holds `tag`, or null (nothing
// taken yet, or not asked there lately).
MORVAD_INLINE Found* remembered(GroupWalk& w, const char* tag) {
    const int p = w.levels[w.depth].position;
    if (p < 0) return nullptr;
    const std::uint32_t key = tag_key(tag);
    Found* ways = w.memo + GroupWalk::WAYS * p;
    for (int k = 0; k < GroupWalk::WAYS; ++k)
        if (ways[k].key == key) return &ways[k];
    return nullptr;
}

// What `tag` finds where the walk stands: from the memo when it was asked
// there lately, else searched and remembered.
const Found* find(GroupWalk& w, const char* tag) {
    if (const Found* f = remembered(w, tag)) return f;
    const int p = w.levels[w.depth].position;
    if (p < 0) {  // nothing taken yet
        w.found = search(w, index_of(tag), false);
        return &w.found;
    }
    Found* ways = w.memo + GroupWalk::WAYS * p;
    for (int k = GroupWalk::WAYS - 1; k > 0; --k) ways[k] = ways[k - 1];
    ways[0] = search(w, index_of(tag), false);
    ways[0].key = tag_key(tag);
    return &ways[0];
}

// Whether f, found where the walk stands, can be taken as it is: not the
// child taken last, or that child below its maximum.
MORVAD_INLINE bool takes(const GroupWalk& w, const Found& f) {
    return !f.again || w.levels[w.depth - f.up].count < directory::group_maxima[f.most];
}

// Takes f (placed, and takes(w, f)).
MORVAD_INLINE void take_found(GroupWalk& w, const Found& f) {
    const int l = w.depth - f.up;
    GroupWalk::Level& lv = w.levels[l];
    lv.count = f.again ? lv.count + 1 : 1;
    lv.position = f.entry;
    w.depth = l;
    if (f.group != 0) w.levels[++w.depth] = GroupWalk::Level{f.entry, f.entry + 1, 1};
}

// GroupWalk::take: what the segment took, or null.
const Found* take_in(GroupWalk& w, const char* tag) {
    const Found* f = find(w, tag);
    if (f->up == GroupWalk::NOWHERE) return nullptr;
    if (!takes(w, *f)) {  // a maximum reached: look on past it
        w.found = search(w, index_of(tag), true);
        f = &w.found;
        if (f->up == GroupWalk::NOWHERE) return nullptr;
    }
    take_found(w, *f);
    return f;
}

}  // namespace

int GroupWalk::take(const char* tag, int* level) {
    if (s.count == 0) return -1;
    const int before = depth;
    const Found* f = take_in(*this, tag);
    if (f == nullptr) return -1;
    *level = before - f->up;
    return f->entry + (f->group != 0 ? 1 : 0);
}

namespace {

constexpr int SEG_AT = 6, STATE_AT = 12, ENTRY_AT = 13, DEPTH_AT = 17, SLOTS_AT = 18;
constexpr int SLOTS_WIDTH = CONTEXT_SLOTS * CONTEXT_SLOT_WIDTH;

// The state of the run: the message being converted and its walk.
struct Context {
    bool in_message = false;
    bool unh_pending = false;  // the message header's line awaits its state
    int header_at = -1;        // where the header's context lies in the output buffer; -1 for nowhere
    const char* width_of = nullptr;  // the definition whose line width is `width`
    std::size_t width = 0;
    GroupWalk walk;
    // The context of the line being written; past it, room to clear all
    // slots from any slot on in one fixed-size store.
    char text[CONTEXT_WIDTH + SLOTS_WIDTH];
} context;

// The slots of the walk's path, then zeros.
inline void put_slots(const GroupWalk& w) {
    char* p = context.text + SLOTS_AT;
    for (int k = 0; k < w.depth; ++k, p += CONTEXT_SLOT_WIDTH) {
        put_number<3>(p, w.s.entries[w.levels[k + 1].group].group());
        put_number<7>(p + 3, w.levels[k].count);
    }
    std::memset(p, '0', SLOTS_WIDTH);
}

// The context outside a message.
void outside() {
    std::memset(context.text, '0', sizeof context.text);
    context.text[STATE_AT] = ' ';
}

// State, entry, depth and all slots.
inline void put_state(char state, int entry) {
    context.text[STATE_AT] = state;
    put_number<4>(context.text + ENTRY_AT, static_cast<unsigned long>(entry));
    context.text[DEPTH_AT] = static_cast<char>('0' + context.walk.depth);
    put_slots(context.walk);
}

// The context of a segment that took f at level `level`, where the slots
// showed `old` groups: only the slots that change are written. A group's
// next occurrence is the occurrence its slot shows, plus 1.
MORVAD_INLINE void put_placed(const Found& f, int level, int old) {
    const int depth = context.walk.depth;
    char* t = context.text;
    t[STATE_AT] = 'P';
    std::memcpy(t + ENTRY_AT, f.number, 4);
    t[DEPTH_AT] = static_cast<char>('0' + depth);
    char* slot = t + SLOTS_AT + level * CONTEXT_SLOT_WIDTH;
    if (f.group != 0) {
        if (f.again) {
            count_up<7>(slot + 3);
        } else {
            put_number<3>(slot, f.group);
            std::memcpy(slot + 3, "0000001", 7);
        }
        slot += CONTEXT_SLOT_WIDTH;
    }
    // The slots past the path; those past `old` hold zeros already.
    if (old > depth) std::memset(slot, '0', SLOTS_WIDTH);
}

// The bytes a segment's line takes at most: the tag, the fields, "@", CR, LF.
// Message headers come in runs of one definition: the last answer is kept.
std::size_t line_width(const char* definition) {
    if (definition == context.width_of) return context.width;
    std::size_t width = 3 + 3;
    for (FieldWalk w(definition + 4); w.next();) {
        FieldSpec f = field_spec(w.p);
        width += f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
    }
    context.width_of = definition;
    context.width = width;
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
    if (need > static_cast<std::size_t>(io::BUFSIZE - io::CLEN)) io::CFLUSH();
    context.header_at = need <= static_cast<std::size_t>(io::BUFSIZE - io::CLEN) ? io::CLEN : -1;
}

// The message header has been converted: its structure is known.
void end_message_header() {
    context.unh_pending = false;
    directory::Structure s = directory::structure_in_force();
    if (s.count == 0) return;
    context.walk.start(s);
    int level;
    int entry = context.walk.take("UNH", &level);
    if (entry >= 0)
        put_state('P', entry + 1);
    else
        put_state('U', 0);
    if (context.header_at >= 0) std::memcpy(io::CBUF + context.header_at, context.text, CONTEXT_WIDTH);
}

// The context of a segment that took f (null: unplaced) at the walk's depth
// `old`.
MORVAD_INLINE void put_taken(const Found* f, int old) {
    if (f == nullptr) {
        context.text[STATE_AT] = 'U';
        std::memcpy(context.text + ENTRY_AT, "0000", 4);
        return;
    }
    put_placed(*f, old - f->up, old);
}

MORVAD_INLINE bool is_trailer(const char* definition) {
    return definition[0] == 'U' && definition[1] == 'N' && definition[2] == 'T';
}

// A message header and its line.
MORVAD_NOINLINE int message_header(const char* definition, const Seps& seps, const Settings& settings) {
    begin_message(definition);
    io::cput_block(context.text, CONTEXT_WIDTH);
    int c = read_tag_cu(definition, seps, settings);
    if (context.unh_pending) end_message_header();
    return c;
}

// A message trailer's line, after which the message is over.
MORVAD_NOINLINE int message_trailer(const char* definition, const Seps& seps, const Settings& settings) {
    int c = read_tag_cu(definition, seps, settings);
    context.in_message = false;
    outside();
    return c;
}

// The converted segment after its context; a message trailer ends the
// message.
MORVAD_INLINE int convert_after_context(const char* definition, const Seps& seps, const Settings& settings) {
    if (context.in_message && is_trailer(definition)) return message_trailer(definition, seps, settings);
    return read_tag_cu(definition, seps, settings);
}

// The line of a segment whose context is set: the context, then the
// converted segment. Each way ends in a tail call, so that the common path
// of read_tag_in_group saves no registers; what is slower is a function of
// its own.
MORVAD_NOINLINE int put_line_slowly(const char* definition, const Seps& seps, const Settings& settings) {
    io::cput_block(context.text, CONTEXT_WIDTH);
    return convert_after_context(definition, seps, settings);
}

MORVAD_INLINE int put_line(const char* definition, const Seps& seps, const Settings& settings) {
    if (io::CLEN > io::BUFSIZE - CONTEXT_WIDTH) return put_line_slowly(definition, seps, settings);
    std::memcpy(io::CBUF + io::CLEN, context.text, CONTEXT_WIDTH);
    io::CLEN += CONTEXT_WIDTH;
    return convert_after_context(definition, seps, settings);
}

// A segment of a message (counted) whose answer the memo lacks, or which
// reached a maximum.
MORVAD_NOINLINE int walked_slowly(const char* definition, const Seps& seps, const Settings& settings) {
    const int old = context.walk.depth;
    put_taken(take_in(context.walk, definition), old);
    return put_line(definition, seps, settings);
}

}  // namespace

void reset_group_walk() {
    context = Context{};
    outside();
}

int read_tag_in_group(const char* definition, const Seps& seps, const Settings& settings) {
    if (directory::inUNH) return message_header(definition, seps, settings);
    if (context.in_message) {
        count_up<6>(context.text + SEG_AT);
        GroupWalk& w = context.walk;
        if (w.s.count != 0) {  // else "N", as set for the header
            const Found* f = remembered(w, definition);
            const bool unplaced = f != nullptr && f->up == GroupWalk::NOWHERE;
            if (f == nullptr || (!unplaced && !takes(w, *f))) return walked_slowly(definition, seps, settings);
            const int old = w.depth;
            if (!unplaced) take_found(w, *f);
            put_taken(unplaced ? nullptr : f, old);
        }
    }
    return put_line(definition, seps, settings);
}

}  // namespace morvad::convert
