// Buffered byte input and output.
//
// Every input byte is read through FGETC from a 16384-byte buffer refilled
// straight from the input's file descriptor; every output byte goes through
// CPUT/CPUTS into a 16384-byte buffer that CFLUSH hands to the output stream.
// A buffer is handed on full, when the next byte comes: every write to the
// output is a whole buffer but the last, so the writes stay aligned in the
// file.
// FGETC returns 26 (0x1A) at the end of the input; FEOF tells that apart from
// a data byte 0x1A. The fast paths are inline; refill and flush are not.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/buffer_size.hpp"

namespace morvad::io {

inline constexpr int EOF_VALUE = 26;

// Input state. FBUF is one of the input queue's buffers (BUFSIZE + SLACK
// bytes); it changes only in a refill.
extern unsigned char* FBUF;
extern int BUFLEN;  // bytes placed in FBUF by the last refill
extern int INBUF;   // index of the next byte to deliver
extern int LINENO;  // number of the line the next byte belongs to

// Output state. CBUF is one of the output queue's buffers (BUFSIZE + SLACK
// bytes); it changes only in CFLUSH.
extern unsigned char* CBUF;
extern int CLEN;  // pending bytes in CBUF, at most BUFSIZE

// Where input comes from: a file descriptor, or a block of memory (tests).
struct Source {
    int fd = -1;
    const unsigned char* mem = nullptr;
    std::size_t mem_len = 0;
    std::size_t mem_pos = 0;
    const char* name = "-";  // as given on the command line, for messages
};

// Where output goes: a stdio stream, or a string (tests).
struct Sink {
    std::FILE* file = nullptr;
    std::string* mem = nullptr;
    const char* name = "-";
    bool failed = false;
};

extern Source SOURCE;
extern Sink SINK;

// Forget all buffered input and output; the next FGETC refills.
void reset(const Source& src, const Sink& sink);

int refill();  // out-of-line slow path of FGETC

// Called after FBUF receives new bytes (a refill with data, or peek_bytes
// joining blocks), when set: for checks that look at a whole buffer at once.
// Kept across reset; its owner sets and clears it.
extern void (*AFTER_FILL)();

inline int FGETC() {
    if (INBUF == BUFLEN) return refill();
    int c = FBUF[INBUF++];
    if (c == '\n') ++LINENO;
    return c;
}

inline bool FEOF() { return BUFLEN == 0; }

inline constexpr int PEEK_MAX = 8;

// Make the next n bytes (n <= PEEK_MAX) lie together at FBUF + INBUF without
// delivering any of them (LINENO stays); returns how many are there, fewer
// only when the input ends first. Bytes left over from a block that ends
// among them are carried in front of the next block.
int peek_bytes(int n);

void CFLUSH();

// Output held from CLEN on, to be rewritten where it lies once more is known
// (-g's message header: its context goes before its line and is set after
// it). No write cuts the held bytes off while the hold lasts: when the
// buffer fills, they move to a side buffer and gather there, and
// release_output() appends them behind the bytes before them through the
// ordinary writer. Held bytes that fill a whole buffer end the hold early.
void hold_output();
unsigned char* held_bytes();  // where the held bytes begin now; null once the hold ended
void release_output();

inline void CPUT(int c) {
    if (CLEN == BUFSIZE) CFLUSH();
    CBUF[CLEN++] = static_cast<unsigned char>(c);
}

void cput_block_slow(const void* p, std::size_t n);
void cput_fill_slow(int c, std::size_t n);

// Append n bytes (NUL bytes included).
inline void cput_block(const void* p, std::size_t n) {
    if (n <= static_cast<std::size_t>(BUFSIZE - CLEN)) {
        std::memcpy(CBUF + CLEN, p, n);
        CLEN += static_cast<int>(n);
        return;
    }
    cput_block_slow(p, n);
}

inline void CPUTS(const char* s) { cput_block(s, std::strlen(s)); }

// Append n copies of byte c. Short runs store a fixed 64 bytes (the part
// past n is overwritten later) so that no length-dependent call is made.
inline void cput_fill(int c, std::size_t n) {
    if (n <= 64 && CLEN + 64 <= BUFSIZE) {
        std::memset(CBUF + CLEN, c, 64);
        CLEN += static_cast<int>(n);
        return;
    }
    cput_fill_slow(c, n);
}

// Block moves in 16-byte steps: they may read up to 15 bytes past src + n and
// write up to 15 bytes past dst + n, which callers make sure are spare bytes.
// Up to 64 bytes are moved by straight-line steps (a loop would be turned
// back into a library call); longer blocks by memcpy.
inline void copy_steps(unsigned char* dst, const void* src, std::size_t n) {
    auto* s = static_cast<const unsigned char*>(src);
#if defined(__SSE2__)
    if (n <= 64) {
        auto step = [&](std::size_t k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)));
        };
        step(0);
        if (n > 16) {
            step(16);
            if (n > 32) {
                step(32);
                if (n > 48) step(48);
            }
        }
        return;
    }
#endif
    std::memcpy(dst, s, n);
}

inline void fill_steps(unsigned char* dst, int c, std::size_t n) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(static_cast<char>(c));
    auto step = [&](std::size_t k) { _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v); };
    step(0);
    if (n > 16) {
        step(16);
        if (n > 32) {
            step(32);
            if (n > 48) {
                step(48);
                for (std::size_t k = 64; k < n; k += 16) step(k);
            }
        }
    }
#else
    std::memset(dst, c, n);
#endif
}

// cput_block for a source with at least 15 readable spare bytes behind its
// n bytes: short texts move in whole 16-byte steps, without a call.
inline void cput_text(const void* p, std::size_t n) {
    if (n <= 64 && CLEN + 64 <= BUFSIZE) {
        copy_steps(CBUF + CLEN, p, n);
        CLEN += static_cast<int>(n);
        return;
    }
    cput_block(p, n);
}

// A byte classification: nonzero for the bytes a block scan must stop at.
using ByteClass = unsigned char[256];

// Copy bytes of the current input buffer into dst while they are not marked
// in stop, at most n of them; returns how many were copied. Never refills:
// 0 means the next byte is a stop byte, or the buffer is used up. A line feed
// must be a stop byte so that LINENO stays right.
inline std::size_t take_run(char* dst, std::size_t n, const ByteClass& stop) {
    const unsigned char* p = FBUF + INBUF;
    std::size_t avail = static_cast<std::size_t>(BUFLEN - INBUF);
    if (n > avail) n = avail;
    std::size_t k = 0;
    while (k < n && !stop[p[k]]) ++k;
    std::memcpy(dst, p, k);
    INBUF += static_cast<int>(k);
    return k;
}

// The index of the first line feed among the n bytes at p, or n when there is
// none. Reads whole 16-byte steps: p + n must have spare bytes behind it.
inline std::size_t first_line_feed(const unsigned char* p, std::size_t n) {
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (std::size_t k = 0; k < n; k += 16) {
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), nl)));
        if (mask != 0) {
            k += static_cast<std::size_t>(std::countr_zero(mask));
            return k < n ? k : n;
        }
    }
    return n;
#else
    const void* nl = std::memchr(p, '\n', n);
    return nl != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - p) : n;
#endif
}

// A field of up to n bytes read where it lies in the input buffer, when all
// n bytes are at hand (else null, and nothing is read). A line feed ends the
// field early and is consumed; *count is set to the bytes in the field. The
// bytes are consumed, so the caller may rewrite them in place.
inline char* field_in_place(std::size_t n, std::size_t* count) {
    if (n > static_cast<std::size_t>(BUFLEN - INBUF)) return nullptr;
    unsigned char* p = FBUF + INBUF;
    std::size_t m = first_line_feed(p, n);
    INBUF += static_cast<int>(m);
    if (m < n) {  // the line feed: consumed, not kept
        ++INBUF;
        ++LINENO;
    }
    *count = m;
    return reinterpret_cast<char*>(p);
}

// Read up to n bytes into dst; a line feed ends the reading early (it is
// consumed, not stored) and sets *eol. Returns the count stored; *eof is set
// when the input ended first.
std::size_t read_upto_line_end(char* dst, std::size_t n, bool* eol, bool* eof);

// Flush CBUF and the output stream; report a failed write (fatal).
void finish_output();

// End the writer thread, if one runs, once what it holds is written.
void stop_output();

// End the reader thread, if one runs.
void stop_input();

}  // namespace morvad::io
