#include "convert/writer.hpp"

#include <cstdio>
#include <cstring>

#include "io/messages.hpp"

namespace morvad::convert {

int MAXL_CPRINTF;

namespace detail {
int L;
char buffer[PENDING_MAX + 1 + PENDING_SPARE];
bool simple = true;
}  // namespace detail
using detail::buffer;
using detail::L;

namespace {

int BEGINALFA;

enum Kind { DATA, ES, CS, ST };

// The unit at i: a released pair (data, two bytes), a separator, or data.
inline Kind unit(const Seps& s, int i, int& len) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    len = 1;
    if (s.rc != 0 && c == s.rc) {
        if (i + 1 < L) len = 2;
        return DATA;
    }
    if (c == s.es) return ES;
    if (c == s.cs) return CS;
    if (c == s.st) return ST;
    return DATA;
}

// Remove n bytes at i.
void cut(int i, int n) {
    std::memmove(buffer + i, buffer + i + n, static_cast<std::size_t>(L - i - n));
    L -= n;
    buffer[L] = '\0';
}

// Start offsets and kinds of the units of the pending text.
int starts[PENDING_MAX + 1];
Kind kinds[PENDING_MAX + 1];

int split_units(const Seps& s) {
    int count = 0;
    for (int i = 0, len = 0; i < L; i += len) {
        kinds[count] = unit(s, i, len);
        starts[count++] = i;
    }
    return count;
}

void settle(const Seps& s) {
    int count = split_units(s);
    int last_sep = -1;
    for (int u = count - 1; u >= 0; --u)
        if (kinds[u] != DATA) {
            last_sep = u;
            break;
        }

    // Terminator step: drop the separators that lead only to the terminator
    // and the component separators that lead only to an element separator,
    // then write the segment.
    if (last_sep >= 0 && kinds[last_sep] == ST) {
        int term = last_sep;
        while (term > 0 && (kinds[term - 1] == ES || kinds[term - 1] == CS)) {
            cut(starts[term - 1], 1);
            count = split_units(s);
            --term;
        }
        for (int u = term - 1; u >= 1; --u) {
            if (kinds[u] == ES && kinds[u - 1] == CS) {
                cut(starts[u - 1], 1);
                count = split_units(s);
                --term;
            }
        }
        int end = starts[term] + 1;
        for (int i = 0; i < end; ++i) io::CPUT(buffer[i]);
        cut(0, end);
        BEGINALFA = 0;
        return;
    }

    // Element step: component separators directly before the last element
    // separator (with only component separators and terminators behind it) go.
    int u = count - 1;
    while (u >= 0 && (kinds[u] == CS || kinds[u] == ST)) --u;
    if (u >= 0 && kinds[u] == ES) {
        int first = u;
        while (first > 0 && kinds[first - 1] == CS) --first;
        if (first < u) {
            int from = starts[first];
            cut(from, starts[u] - from);
            if (BEGINALFA > from) BEGINALFA = from;
        }
        if (static_cast<int>(std::strlen(buffer)) != L) fatal("Error!\n");
    }

    // Release step: write everything up to the end of the first run of data.
    if (L == 0) return;
    int i = BEGINALFA, len = 0;
    Kind k = DATA;
    while (i < L && ((k = unit(s, i, len)) == ES || k == CS)) i += len;
    BEGINALFA = i;
    if (i >= L || k != DATA) return;
    while (i < L && unit(s, i, len) == DATA) i += len;
    char keep = buffer[i];
    buffer[i] = '\0';
    io::CPUTS(buffer);
    buffer[i] = keep;
    cut(0, i);
    BEGINALFA = 0;
    if (static_cast<int>(std::strlen(buffer)) != L) fatal("Error2!\n");
}

// After a general step: does the pending text hold separators only?
void note_simple(const Seps& s) {
    detail::simple = true;
    for (int i = 0; i < L; ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c != s.es && c != s.cs) {
            detail::simple = false;
            return;
        }
    }
}

}  // namespace

void detail::longer_pending(int length) {
    MAXL_CPRINTF = length;
    if (length > PENDING_MAX) fatal("Out of bufferspace while printing segment at line %d\n", io::LINENO);
}

void reset_writer() {
    detail::simple = true;
    L = 0;
    BEGINALFA = 0;
    MAXL_CPRINTF = 0;
    buffer[0] = '\0';
}

void cprintf_piece(const Seps& s, const char* piece, std::size_t n) {
    std::size_t len = 0;
    while (len < n && piece[len] != '\0') ++len;
    // The fast paths keep no scan position; all they hold is separators.
    if (detail::simple) BEGINALFA = 0;
    int newlen = L + static_cast<int>(len);
    if (newlen > MAXL_CPRINTF) {
        MAXL_CPRINTF = newlen;
        if (newlen > PENDING_MAX) fatal("Out of bufferspace while printing segment at line %d\n", io::LINENO);
    }
    std::memcpy(buffer + L, piece, len);
    L = newlen;
    buffer[L] = '\0';
    settle(s);
    note_simple(s);
}

void cprintf_flush(const Seps& s) {
    if (detail::simple) BEGINALFA = 0;
    buffer[L] = '\0';
    settle(s);
    io::CPUTS(buffer);
    L = 0;
    buffer[0] = '\0';
    BEGINALFA = 0;
    detail::simple = true;
}

}  // namespace morvad::convert
