#include "convert/message_walk.hpp"

#include "directory/groups.hpp"

namespace morvad::convert {

MessageWalk message_walk;

void GroupWalk::start(directory::Structure structure) {
    s = structure;
    levels[0] = Level{-1, -1, 0};
    depth = 0;
    if (s.count == 0 || (s.entries == memo_of.entries && s.count == memo_of.count)) return;
    memo_of = s;
    std::vector<Found>& m = memos[s.entries];
    const std::size_t n = WAYS * (static_cast<std::size_t>(s.count) + 1);  // and the start's row
    if (m.size() != n) m.assign(n, Found{});
    memo = m.data();
}

namespace {

// The next child of the same parent after entry i; -1 for none.
inline int next_child(const GroupWalk& w, int i) {
    const int n = w.s.entries[i].next;
    return n == 0 ? -1 : n;
}

// The first child after a level's position (all of them when nothing was
// taken there); -1 for none.
inline int after_position(const GroupWalk& w, const GroupWalk::Level& lv) {
    return lv.position >= 0 ? next_child(w, lv.position) : lv.group + 1;
}

// Calls visit(i) for every entry i that taking child j at level l passes
// over, in structure order: at the levels the taking drops (innermost first)
// the children after their position, then at level l the children between
// its position and j.
template <class Visit>
void each_passed(const GroupWalk& w, int l, int j, Visit visit) {
    for (int d = w.depth; d > l; --d)
        for (int c = after_position(w, w.levels[d]); c >= 0; c = next_child(w, c)) visit(c);
    const GroupWalk::Level& lv = w.levels[l];
    if (j == lv.position) return;
    for (int c = after_position(w, lv); c >= 0 && c != j; c = next_child(w, c)) visit(c);
}

// Whether taking child j at level l passes over a mandatory entry.
bool misses(const GroupWalk& w, int l, int j) {
    bool any = false;
    each_passed(w, l, j, [&](int c) { any = any || w.s.entries[c].mandatory(); });
    return any;
}

// N zero-filled digits of v at p (v below 10^N).
template <int N>
inline void put_digits(char* p, unsigned long v) {
    for (int i = N - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
}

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
                const unsigned long number = static_cast<unsigned long>(j) + (f.group != 0 ? 2 : 1);
                if (number < 10000)
                    put_digits<4>(f.number, number);
                else
                    std::memset(f.number, '9', 4);
                f.misses = w.asks_misses && misses(w, l, j);
                return f;
            }
            if (e.next == 0) break;
            j = e.next;
        }
    }
    return Found{};
}

MORVAD_INLINE int index_of(const char* tag) { return directory::tag_index(tag[0], tag[1], tag[2]); }

// What `tag` finds where the walk stands: from the memo when it was asked
// there lately, else searched and remembered. Where nothing is taken yet
// (the message's start) the memo's last row answers.
const Found* find(GroupWalk& w, const char* tag) {
    if (const Found* f = remembered(w, tag)) return f;
    const int p = w.levels[w.depth].position;
    Found* ways = w.memo + GroupWalk::WAYS * (p >= 0 ? p : w.s.count);
    if (p < 0)
        for (int k = 0; k < GroupWalk::WAYS; ++k)
            if (ways[k].key == tag_key(tag)) return &ways[k];
    for (int k = GroupWalk::WAYS - 1; k > 0; --k) ways[k] = ways[k - 1];
    ways[0] = search(w, index_of(tag), false);
    ways[0].key = tag_key(tag);
    return &ways[0];
}

}  // namespace

const Found* take_in(GroupWalk& w, const char* tag, std::vector<std::uint16_t>* passed) {
    const Found* f = find(w, tag);
    if (f->up == GroupWalk::NOWHERE) return nullptr;
    if (!takes(w, *f)) {  // a maximum reached: look on past it
        w.found = search(w, index_of(tag), true);
        f = &w.found;
        if (f->up == GroupWalk::NOWHERE) return nullptr;
    }
    if (passed != nullptr && f->misses)
        each_passed(w, w.depth - f->up, f->entry, [&](int c) {
            if (w.s.entries[c].mandatory()) passed->push_back(static_cast<std::uint16_t>(c));
        });
    take_found(w, *f);
    return f;
}

const directory::GroupEntry* beyond_maximum(const GroupWalk& w, const char* tag) {
    const int t = index_of(tag);
    for (int l = w.depth; l >= 0; --l) {
        const GroupWalk::Level& lv = w.levels[l];
        // A group's trigger at its own level: the group's next occurrence is
        // the child at the position one level up.
        if (lv.position < 0 || (l > 0 && lv.position == lv.group + 1)) continue;
        const directory::GroupEntry& e = w.s.entries[lv.position];
        if (e.tag == t && lv.count >= directory::maximum_of(e)) return &e;
    }
    return nullptr;
}

int GroupWalk::take(const char* tag, int* level) {
    if (s.count == 0) return -1;
    const int before = depth;
    const Found* f = take_in(*this, tag);
    if (f == nullptr) return -1;
    *level = before - f->up;
    return f->entry + (f->group != 0 ? 1 : 0);
}

void walk_header_begins() {
    message_walk.in_message = true;
    message_walk.walk.start(directory::Structure{nullptr, 0});
    directory::clear_message_type();
}

namespace {

// take_in of the message header where nothing is taken yet: the start's row
// answers once it was asked there (nothing taken, so no maximum is reached).
const Found* take_header(GroupWalk& w) {
    const Found* ways = w.memo + GroupWalk::WAYS * w.s.count;
    const std::uint32_t key = tag_key("UNH");
    for (int k = 0; k < GroupWalk::WAYS; ++k) {
        if (ways[k].key != key) continue;
        if (ways[k].up == GroupWalk::NOWHERE) return nullptr;
        take_found(w, ways[k]);
        return &ways[k];
    }
    return take_in(w, "UNH");
}

}  // namespace

Step walk_header_ends() {
    GroupWalk& w = message_walk.walk;
    directory::Structure s = directory::structure_in_force();
    if (s.count == 0) return Step{'N', nullptr, 0};
    w.start(s);
    const Found* f = take_header(w);
    return f != nullptr ? Step{'P', f, 0} : Step{'U', nullptr, 0};
}

Step walk_slowly(const char* tag, bool passed) {
    GroupWalk& w = message_walk.walk;
    const int old = w.depth;
    message_walk.passed.clear();
    const Found* f = take_in(w, tag, passed ? &message_walk.passed : nullptr);
    return f != nullptr ? Step{'P', f, old, !message_walk.passed.empty()} : Step{'U', nullptr, old};
}

void reset_message_walk(bool misses) {
    message_walk.in_message = false;
    message_walk.walk = GroupWalk{};
    message_walk.walk.asks_misses = misses;
    message_walk.passed.clear();
}

}  // namespace morvad::convert
