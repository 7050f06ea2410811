// Message header tracking: every message header names the release (and
// version) its segments follow; the names are taken over as they are read.
#pragma once

#include <cstddef>

namespace morvad::directory {

extern int MESSNO;  // message headers tracked so far
extern int inUNH;   // 1 while a tracked message header is converted

void reset_header();

// The definition of a message header without a user definition of UNH: the
// default table's text.
extern const char UNH_DEFINITION[];

// The default table's entry for UNH, or a user definition of UNH: a message
// header begins. Keeps the release and version in force as the previous ones,
// clears them, and returns the definition to convert the header with (the
// default table's without `definition`); its fields 3 and 4 come back through
// header_field, whatever the definition.
const char* begin_message_header(const char* definition = nullptr);

// The message header (if one was converted) has ended.
inline void end_message_header() { inUNH = 0; }

// Called by the converters after every field; acts on fields 2 (message
// type), 3 (message version) and 4 (release) of a tracked message header.
void header_field(int fieldno, const char* text, std::size_t n);

}  // namespace morvad::directory
