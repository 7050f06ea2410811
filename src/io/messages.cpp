#include "io/messages.hpp"

#include <cstdarg>

#include "io/byteio.hpp"

namespace morvad {

std::FILE* ERR = stderr;

void say(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERR, fmt, ap);
    va_end(ap);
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
