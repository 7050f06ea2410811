/*
 * Sets the shared context text whole at a run's start, a message header and a message's end, so
 * that the segments between need to change only what differs.
 */
#include "convert/context_writer.hpp"

#include "directory/header.hpp"

namespace morvad::convert {

ContextText context;

namespace {

// The slots of the walk's path, then zeros.
void put_slots(const GroupWalk& w) {
    char* p = context.text + CONTEXT_SLOTS_AT;
    // Level k + 1 names the group of slot k, but level k counts its occurrences.
    for (int k = 0; k < w.depth; ++k, p += CONTEXT_SLOT_WIDTH) {
        put_number<3>(p, w.s.entries[w.levels[k + 1].group].group());
        put_number<7>(p + 3, w.levels[k].count);
    }
    // At depth 3 this clears 80 bytes from offset 48, running past the 98 written out into the
    // spare room.
    std::memset(p, '0', CONTEXT_SLOTS_WIDTH);
}

// State, entry, depth and all slots.
void put_state(char state, int entry) {
    context.text[CONTEXT_STATE_AT] = state;
    put_number<4>(context.text + CONTEXT_ENTRY_AT, static_cast<unsigned long>(entry));
    context.text[CONTEXT_DEPTH_AT] = static_cast<char>('0' + message_walk.walk.depth);
    put_slots(message_walk.walk);
}

}  // namespace

void context_out() { io::cput_block(context.text, CONTEXT_WIDTH); }

void context_header_begins() {
    std::memset(context.text, '0', sizeof context.text);
    put_number<6>(context.text, static_cast<unsigned long>(directory::MESSNO));
    put_number<6>(context.text + CONTEXT_SEG_AT, 1);
    context.text[CONTEXT_STATE_AT] = 'N';
    // Held first, so that the held bytes begin with this context.
    io::hold_output();
    context_out();
}

void context_header_ends(const Step& st) {
    if (st.state != 'N') {
        // Entries count from 1, and a group shows its first segment's: a group at index 4 gives
        // 0006.
        if (st.found != nullptr)
            put_state('P', st.found->entry + (st.found->group != 0 ? 2 : 1));
        else
            put_state('U', 0);
        if (unsigned char* at = io::held_bytes()) std::memcpy(at, context.text, CONTEXT_WIDTH);
    }
    io::release_output();
}

void context_outside() {
    std::memset(context.text, '0', sizeof context.text);
    context.text[CONTEXT_STATE_AT] = ' ';
}

void reset_context() {
    context = ContextText{};
    context_outside();
}

}  // namespace morvad::convert
