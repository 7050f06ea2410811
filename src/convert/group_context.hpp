// The segment-group context that -g writes in front of every uncompressed
// line: its fields, in column order, for the writer, -layout and record
// descriptions alike.
#pragma once

namespace morvad::convert {

struct ContextField {
    const char* name;  // short name: "MSG", "SEG", ...
    char type;         // 'N' zero-filled digits, 'A' a letter or blank
    int width;
};

// The fields before the slots: message number, segment number, state
// ('P' placed, 'U' unplaced, 'N' no structure, blank outside a message),
// entry number and depth.
inline constexpr ContextField CONTEXT_HEAD[] = {
    {"MSG", 'N', 6}, {"SEG", 'N', 6}, {"STATE", 'A', 1}, {"ENTRY", 'N', 4}, {"DEPTH", 'N', 1},
};

// Then CONTEXT_SLOTS slots named CONTEXT_SLOT_NAME, one per group on the
// path, outermost first, each of the fields CONTEXT_SLOT: the group number n
// of SGn and its occurrence.
inline constexpr int CONTEXT_SLOTS = 8;
inline constexpr const char CONTEXT_SLOT_NAME[] = "LEVEL";
inline constexpr ContextField CONTEXT_SLOT[] = {{"SG", 'N', 3}, {"OCC", 'N', 7}};
inline constexpr int CONTEXT_SLOT_WIDTH = 10;

// The columns of the context; the line as without -g follows it.
inline constexpr int CONTEXT_WIDTH = 98;

// The tag of the context's rows in -layout.
inline constexpr const char CONTEXT_TAG[] = "CTX";

static_assert(6 + 6 + 1 + 4 + 1 + CONTEXT_SLOTS * CONTEXT_SLOT_WIDTH == CONTEXT_WIDTH);
static_assert(3 + 7 == CONTEXT_SLOT_WIDTH);

}  // namespace morvad::convert
