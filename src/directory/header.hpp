// Message header tracking: every message header names the release (and
// version) its segments follow; the names are taken over as they are read.
#pragma once

#include <cstddef>

#include "driver/settings.hpp"

namespace morvad::directory {

extern int MESSNO;  // message headers tracked so far
extern int inUNH;   // 1 while a tracked message header is converted

void reset_header();

// The default table's entry for UNH.
void message_header(char* window, const Seps& seps, const LineFlags& flags);

// Called by the converters after every field; acts on fields 3 (message
// version) and 4 (release) of a tracked message header.
void header_field(int fieldno, const char* text, std::size_t n);

}  // namespace morvad::directory
