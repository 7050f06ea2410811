#include "io/messages.hpp"

#include <cstdarg>
#include <cstring>

#include "io/byteio.hpp"
#include "io/settings.hpp"

namespace morvad {

std::FILE* ERR = stderr;

namespace {
int FINDINGS = 0;
constexpr char WARNING[] = "Warning:";
}  // namespace

void say(const char* fmt, ...) {
    if (std::strncmp(fmt, WARNING, sizeof WARNING - 1) == 0) ++FINDINGS;
    std::va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERR, fmt, ap);
    va_end(ap);
}

void inform(const char* fmt, ...) {
    if (QUIET) return;
    std::va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERR, fmt, ap);
    va_end(ap);
}

void note_finding() { ++FINDINGS; }

int findings() { return FINDINGS; }

void reset_messages(std::FILE* err) {
    ERR = err;
    FINDINGS = 0;
}

void end_run(int status) {
    // Output converted so far still reaches the output; a failing write on
    // the way reports itself and ends the run with status 1 instead.
    if (!io::SINK.failed) io::finish_output();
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
