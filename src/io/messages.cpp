/*
 * Formats messages onto ERR and keeps the run's count of findings. Ready-made finding text gathers
 * in held, and each formatted message that is written flushes it first, so ERR shows messages in
 * the order they were made.
 */
#include "io/messages.hpp"

#include <cstdarg>
#include <string>


namespace morvad {

std::FILE* ERR = stderr;

namespace {
int FINDINGS = 0;
bool QUIET = false;
std::string held;  // warn_text's findings not yet on ERR
constexpr std::size_t HELD_MAX = 1 << 16;

// error: say(); finding: warn(), counted; information: inform(), not under -q.
enum class MessageKind { error, finding, information };

void write(MessageKind kind, const char* fmt, std::va_list ap) {
    // Returning before the flush lets held go on gathering when nothing is written.
    if (kind == MessageKind::information && QUIET) return;
    flush_messages();
    if (kind == MessageKind::finding) ++FINDINGS;
    std::vfprintf(ERR, fmt, ap);
}
}  // namespace

void say(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    write(MessageKind::error, fmt, ap);
    va_end(ap);
}

void warn(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    write(MessageKind::finding, fmt, ap);
    va_end(ap);
}

void warn_text(std::string_view text, int count) {
    FINDINGS += count;
    held += text;
    // Tested after the append, so held can pass the limit: 65,530 bytes plus 100 go out as one
    // write of 65,630.
    if (held.size() >= HELD_MAX) flush_messages();
}

void flush_messages() {
    if (held.empty()) return;
    std::fwrite(held.data(), 1, held.size(), ERR);
    held.clear();
}

void inform(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    write(MessageKind::information, fmt, ap);
    va_end(ap);
}

int findings() { return FINDINGS; }

void reset_messages(std::FILE* err, bool quiet) {
    // Text still held is dropped, not written.
    held.clear();
    ERR = err;
    FINDINGS = 0;
    QUIET = quiet;
}

void end_run(int status) {
    flush_messages();
    std::fflush(ERR);
    throw RunEnd{status};
}

void fatal(const char* fmt, ...) {
    flush_messages();
    std::va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERR, fmt, ap);
    // Must precede end_run, which leaves by throwing.
    va_end(ap);
    end_run(1);
}

}  // namespace morvad
