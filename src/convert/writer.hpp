// The compressed segment writer: takes a segment piece by piece and holds
// separators back until it sees what follows them, so that empty trailing
// components and elements disappear (A+B:::+++' comes out as A+B').
#pragma once

#include <cstddef>

#include "convert/inline.hpp"
#include "io/byteio.hpp"
#include "io/settings.hpp"

namespace morvad::convert {

inline constexpr int PENDING_MAX = 16384;
extern int MAXL_CPRINTF;  // largest pending length reached in the run

void reset_writer();

// One piece (up to its first NUL byte, at most n bytes).
void cprintf_piece(const Seps& s, const char* piece, std::size_t n);

// Write out whatever is still held.
void cprintf_flush(const Seps& s);

namespace detail {
// The pending text has spare bytes behind it for block moves in 16-byte steps.
inline constexpr int PENDING_SPARE = 16;
extern int L;                                         // length of the pending text
extern char buffer[PENDING_MAX + 1 + PENDING_SPARE];  // the pending text
extern bool simple;                                   // it holds element and component separators only
void longer_pending(int length);                      // a new MAXL_CPRINTF (fatal past PENDING_MAX)

// Hold a separator: an element separator replaces the component separators
// directly before it.
inline void hold(const Seps& s, unsigned char c) {
    if (c == s.es)
        while (L > 0 && static_cast<unsigned char>(buffer[L - 1]) == s.cs) --L;
    if (L + 1 > MAXL_CPRINTF) longer_pending(L + 1);
    buffer[L++] = static_cast<char>(c);
    buffer[L] = '\0';
}

// Write out the held separators.
inline void release_held() {
    if (L > 0) {
        io::cput_text(buffer, static_cast<std::size_t>(L));
        L = 0;
    }
}
}  // namespace detail

// One character. While only separators are held (always, between the
// one-character pieces the converter hands over) the outcome is known at
// once: data writes the held separators and itself, a component separator is
// held, an element separator is held in place of the component separators
// directly before it, and the terminator replaces all of them.
MORVAD_INLINE void cprintf_char(const Seps& s, char ch) {
    using namespace detail;
    unsigned char c = static_cast<unsigned char>(ch);
    if (!simple || (s.rc != 0 && c == s.rc)) {
        cprintf_piece(s, &ch, 1);
    } else if (c == s.es || c == s.cs) {
        hold(s, c);
    } else if (c == s.st) {
        L = 0;
        io::CPUT(c);
    } else if (c != 0) {
        release_held();
        io::CPUT(c);
    }
}

namespace detail {
// A run of data characters; SPARE: the text has at least 15 readable spare
// bytes behind its n bytes.
template <bool SPARE>
inline void put_data(const Seps& s, const char* p, std::size_t n) {
    if (n == 0) return;
    if (!simple) {
        for (std::size_t i = 0; i < n; ++i) cprintf_char(s, p[i]);
        return;
    }
    release_held();
    if constexpr (SPARE)
        io::cput_text(p, n);
    else
        io::cput_block(p, n);
}
}  // namespace detail

// A run of data characters (no separator, release character or NUL among them).
inline void cprintf_data(const Seps& s, const char* p, std::size_t n) { detail::put_data<false>(s, p, n); }

// The same for a text with at least 15 readable spare bytes behind its n bytes.
inline void cprintf_text(const Seps& s, const char* p, std::size_t n) { detail::put_data<true>(s, p, n); }

// A released pair: the release character and the character it releases.
inline void cprintf_pair(const Seps& s, char rc, char c) {
    char pair[2] = {rc, c};
    if (rc != 0 && detail::simple) {
        cprintf_data(s, pair, 2);
        return;
    }
    cprintf_piece(s, pair, 2);
}

}  // namespace morvad::convert
