// The compressed segment writer: takes a segment piece by piece and holds
// separators back until it sees what follows them, so that empty trailing
// components and elements disappear (A+B:::+++' comes out as A+B').
#pragma once

#include <cstddef>

#include "driver/byteio.hpp"
#include "driver/settings.hpp"

namespace morvad::convert {

inline constexpr int PENDING_MAX = 16384;
extern int MAXL_CPRINTF;  // largest pending length reached in the run

void reset_writer();

// printf-style piece; a null format flushes everything still held.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void cprintf(const Seps& s, const char* fmt, ...);

// One piece (up to its first NUL byte, at most n bytes).
void cprintf_piece(const Seps& s, const char* piece, std::size_t n);

// Write out whatever is still held.
void cprintf_flush(const Seps& s);

namespace detail {
extern int L;
}

// A single character: data goes straight out when nothing is held.
inline void cprintf_char(const Seps& s, char c) {
    if (detail::L == 0 && c != '\0' && static_cast<unsigned char>(c) != s.es &&
        static_cast<unsigned char>(c) != s.cs && static_cast<unsigned char>(c) != s.st &&
        (s.rc == 0 || static_cast<unsigned char>(c) != s.rc)) {
        io::CPUT(c);
        return;
    }
    cprintf_piece(s, &c, 1);
}

}  // namespace morvad::convert
