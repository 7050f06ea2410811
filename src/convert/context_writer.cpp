#include "convert/context_writer.hpp"

#include "convert/definition_walk.hpp"
#include "directory/header.hpp"

namespace morvad::convert {

ContextText context;

namespace {

// The slots of the walk's path, then zeros.
void put_slots(const GroupWalk& w) {
    char* p = context.text + CONTEXT_SLOTS_AT;
    for (int k = 0; k < w.depth; ++k, p += CONTEXT_SLOT_WIDTH) {
        put_number<3>(p, w.s.entries[w.levels[k + 1].group].group());
        put_number<7>(p + 3, w.levels[k].count);
    }
    std::memset(p, '0', CONTEXT_SLOTS_WIDTH);
}

// State, entry, depth and all slots.
void put_state(char state, int entry) {
    context.text[CONTEXT_STATE_AT] = state;
    put_number<4>(context.text + CONTEXT_ENTRY_AT, static_cast<unsigned long>(entry));
    context.text[CONTEXT_DEPTH_AT] = static_cast<char>('0' + message_walk.walk.depth);
    put_slots(message_walk.walk);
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

}  // namespace

void context_out() { io::cput_block(context.text, CONTEXT_WIDTH); }

void context_header_begins(const char* definition) {
    std::memset(context.text, '0', sizeof context.text);
    put_number<6>(context.text, static_cast<unsigned long>(directory::MESSNO));
    put_number<6>(context.text + CONTEXT_SEG_AT, 1);
    context.text[CONTEXT_STATE_AT] = 'N';
    std::size_t need = CONTEXT_WIDTH + line_width(definition) + 64;
    if (need > static_cast<std::size_t>(io::BUFSIZE - io::CLEN)) io::CFLUSH();
    context.header_at = need <= static_cast<std::size_t>(io::BUFSIZE - io::CLEN) ? io::CLEN : -1;
    context_out();
}

void context_header_ends(const Step& st) {
    if (st.state == 'N') return;
    if (st.found != nullptr)
        put_state('P', st.found->entry + (st.found->group != 0 ? 2 : 1));
    else
        put_state('U', 0);
    if (context.header_at >= 0) std::memcpy(io::CBUF + context.header_at, context.text, CONTEXT_WIDTH);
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
