#include "convert/layout_csv.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "convert/group_context.hpp"
#include "convert/layout.hpp"
#include "directory/lookup.hpp"
#include "directory/registry.hpp"
#include "directory/release.hpp"
#include "directory/user_definitions.hpp"
#include "io/messages.hpp"

namespace morvad::convert {

namespace {

void append_row(std::string& out, const char* release, const char* tag, int fieldno, int element, int component,
                char type, int width, int start) {
    char row[128];
    std::snprintf(row, sizeof row, ",%.3s,%d,%d,%d,%c,%d,%d,%d\n", tag, fieldno, element, component, type, width,
                  start, start + width - 1);
    out.append(release).append(row);
}

// The definition the user definitions or the tables hold for a tag given on
// the command line (three letters, either case, as the lookup takes them),
// asked in order; nullptr when none holds it.
const char* definition_of(const directory::ReleaseTables& rt, const directory::UserScopes* user, const char* tag) {
    if (std::strlen(tag) != 3 || !directory::tag_window(tag)) return nullptr;
    auto up = [](char c) { return static_cast<unsigned char>(c) & 0xDF; };
    int index = directory::tag_index(up(tag[0]), up(tag[1]), up(tag[2]));
    if (user != nullptr)
        if (const char* def = directory::find_user(directory::user_in_force.slot, *user, index, true)) return def;
    for (int i = 0; i < rt.count; ++i)
        if (const char* def = directory::find(*rt.tables[i], index)) return def;
    return nullptr;
}

// Every user definition in force and every definition of the release's own
// tables (all but the default table, unless that is the release), ordered by
// tag.
std::vector<const char*> own_definitions(const directory::ReleaseTables& rt, const directory::UserScopes* user) {
    std::vector<const char*> defs;
    if (user != nullptr) directory::user_definitions_of(*user, defs);
    int own = rt.count > 1 ? rt.count - 1 : 1;
    for (int i = 0; i < own; ++i)
        for (std::size_t e = 0; e < rt.tables[i]->count; ++e) defs.push_back(rt.tables[i]->entries[e].definition());
    std::stable_sort(defs.begin(), defs.end(), [](const char* a, const char* b) { return std::strncmp(a, b, 3) < 0; });
    // A tag two tables hold keeps the definition asked first.
    defs.erase(std::unique(defs.begin(), defs.end(), [](const char* a, const char* b) { return std::strncmp(a, b, 3) == 0; }),
               defs.end());
    return defs;
}

}  // namespace

void context_rows(std::string& out, const char* release) {
    int fieldno = 0, start = 1;
    auto row = [&](char type, int width) {
        ++fieldno;
        append_row(out, release, CONTEXT_TAG, fieldno, fieldno, 1, type, width, start);
        start += width;
    };
    for (const ContextField& f : CONTEXT_HEAD) row(f.type, f.width);
    for (int k = 0; k < CONTEXT_SLOTS; ++k) row('N', CONTEXT_SLOT_WIDTH);
}

void layout_rows(std::string& out, const char* release, const char* definition, int shift) {
    // The walk of the converter, from the "+" of the first element.
    const char* p = std::strchr(definition, '+');
    if (p == nullptr) return;
    int fieldno = 0, start = 4 + shift;
    for (FieldWalk w(p + 1); w.next();) {
        FieldSpec f = field_spec(w.p);
        int width = f.width > 0 ? f.width : 0;
        append_row(out, release, definition, ++fieldno, w.element, w.component, is_numeric(f.type) ? 'N' : 'A',
                   width, start);
        start += width;
    }
}

bool layout_csv(const char* release, int ntags, const char* const* tags, bool later, std::string& out,
                std::vector<const char*>& unknown) {
    directory::ReleaseTables rt;
    if (!directory::find_release(release, later, rt)) {
        say("directory %s not supported\n", release);
        return false;
    }
    const char* name = rt.tables[0]->name;
    directory::UserScopes scopes;
    char text[directory::TEXTLEN];
    directory::copy_text(text, release, directory::TEXTLEN - 1);
    directory::clean_text(text);
    const directory::UserScopes* user = directory::user_scopes_of(text, scopes) ? &scopes : nullptr;
    out += LAYOUT_HEADER;
    const int shift = GROUP_CONTEXT ? CONTEXT_WIDTH : 0;
    if (shift > 0) context_rows(out, name);
    if (ntags == 0) {
        for (const char* def : own_definitions(rt, user)) layout_rows(out, name, def, shift);
        return true;
    }
    for (int i = 0; i < ntags; ++i) {
        if (const char* def = definition_of(rt, user, tags[i]))
            layout_rows(out, name, def, shift);
        else
            unknown.push_back(tags[i]);
    }
    return true;
}

void report_unknown_tags(const std::vector<const char*>& unknown) {
    // No input line is being read: line 0.
    for (const char* tag : unknown) say(directory::UNKNOWN_TAG_MESSAGE, tag, 0);
}

}  // namespace morvad::convert
