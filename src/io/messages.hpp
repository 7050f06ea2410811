// Messages on standard error, and the one way a run ends early.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace morvad {

// Where messages go: standard error, or a capture stream in tests.
extern std::FILE* ERR;

// Three kinds of message on ERR; whether one counts for -strict or is kept
// back by -q follows from the function that writes it, never from its text.

// printf-style message on ERR: an error, a prompt, a note that -q keeps.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void say(const char* fmt, ...);

// A finding about the input: as say(), and counted for -strict.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void warn(const char* fmt, ...);

// `count` findings, their text ready (whole lines): counted as warn()
// counts, and written as they are, gathered into larger writes: before any
// other message, at 64 KB, and by flush_messages.
void warn_text(std::string_view text, int count);

// The findings that warn_text holds go to ERR.
void flush_messages();

// An information line: as say(), but not written under -q.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void inform(const char* fmt, ...);

// The findings of this invocation so far (under -strict they make status 2).
int findings();

// A new invocation: messages go to `err`, no findings yet; `quiet` (-q)
// keeps information lines back.
void reset_messages(std::FILE* err, bool quiet = false);

// Thrown by end_run and caught only by run(): unwinds one invocation.
struct RunEnd {
    int status;
};

// End the run with the given status: run() writes the output converted so
// far (a failing write on the way reports itself and makes the status 1),
// then the invocation returns that status.
[[noreturn]] void end_run(int status);

// Bytes of a user's file as a message quotes them: a byte below 0x20, 0x7F
// and `quote` (the message's own quote around them, 0 for none) as \xHH with
// upper-case digits, every other byte as it is. The message then keeps its
// end, and a terminal shows it as written. Inline: the table generator uses
// it without the rest of this module.
inline std::string shown(std::string_view bytes, char quote) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (quote != 0 && c == quote)) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// A fatal condition: the message (printf-style), then status 1.
[[noreturn]]
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void fatal(const char* fmt, ...);

}  // namespace morvad
