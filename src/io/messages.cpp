#include "io/messages.hpp"

#include <cstdarg>


namespace morvad {

std::FILE* ERR = stderr;

namespace {
int FINDINGS = 0;
bool QUIET = false;

// error: say(); finding: warn(), counted; information: inform(), not under -q.
enum class MessageKind { error, finding, information };

void write(MessageKind kind, const char* fmt, std::va_list ap) {
    if (kind == MessageKind::information && QUIET) return;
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
    std::fwrite(text.data(), 1, text.size(), ERR);
}

void inform(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    write(MessageKind::information, fmt, ap);
    va_end(ap);
}

int findings() { return FINDINGS; }

void reset_messages(std::FILE* err, bool quiet) {
    ERR = err;
    FINDINGS = 0;
    QUIET = quiet;
}

void end_run(int status) {
    std::fflush(ERR);
    throw RunEnd{status};
}

void fatal(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERR, fmt, ap);
    va_end(ap);
    end_run(1);
}

}  // namespace morvad
