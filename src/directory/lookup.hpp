// Segment tag lookup: from the scanning loop's tag window to the segment
// definition of the release in force (or of the default table). The lookup
// converts nothing; the scanning loop hands the definition to the converter.
#pragma once

#include "directory/in_force.hpp"
#include "directory/tables.hpp"
#include "directory/tag_index.hpp"
#include "directory/user_definitions.hpp"

namespace morvad::directory {

// A tag that no table holds: the tag as read, the line.
inline constexpr char UNKNOWN_TAG_MESSAGE[] = "Can't uncompress/compress tag '%s' (line %d), tag is unknown to me\n";

// Whether a byte can be part of a tag: a letter, upper or lower case.
inline bool tag_letter(char c) {
    unsigned char u = static_cast<unsigned char>(c) & 0xDF;  // upper case for letters
    return u >= 'A' && u <= 'Z';
}

// Whether the window holds three letters, upper or lower case.
inline bool tag_window(const char* window) {
    return tag_letter(window[0]) && tag_letter(window[1]) && tag_letter(window[2]);
}

// The lookup once the user definitions and the tables of the release in
// force hold nothing for the tag: the not-found warning, a message header, the
// default table, the unknown-tag message.
const char* lookup_rest(const char* window, int index);

// The lookup while -T files are in use: their definitions first (a service
// string advice excepted), then as lookup_tables. `interactive` (-I) asks the
// interactive sections and tables first.
const char* lookup_user_first(const char* window, int index, bool interactive);

// The tables of the release in force, then lookup_rest.
inline const char* lookup_tables(const char* window, int index, bool interactive) {
    const TablesInForce& f = tables_in_force;
    if (f.release != nullptr) {
        int slot = tag_slots.slot[index];
        if (interactive && f.interactive != nullptr)
            if (const char* def = definitions[f.interactive->definition[slot]]) return def;
        if (const char* def = definitions[f.release->definition[slot]]) return def;
    }
    return lookup_rest(window, index);
}

// The lookup proper, for a window of three letters: the definition to convert
// the segment with, or nullptr for a tag no table holds. Says the not-found
// warnings and the unknown-tag message. For a message header it begins the
// header's tracking (begin_message_header), which the converter continues.
// `interactive` (-I) asks the interactive sections and tables first.
inline const char* lookup_tag(const char* window, bool interactive) {
    if (!tag_window(window)) return nullptr;
    auto up = [](char c) { return static_cast<unsigned char>(c) & 0xDF; };
    int index = tag_index(up(window[0]), up(window[1]), up(window[2]));
    if (user_in_force.slot != nullptr) return lookup_user_first(window, index, interactive);
    return lookup_tables(window, index, interactive);
}

}  // namespace morvad::directory
