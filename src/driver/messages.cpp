#include "driver/messages.hpp"

#include <cstdarg>

#include "driver/byteio.hpp"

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
    // the way turns a success into status 1.
    if (!io::SINK.failed) {
        io::CFLUSH();
        if (!io::SINK.failed && io::SINK.file != nullptr && std::fflush(io::SINK.file) != 0) {
            io::SINK.failed = true;
            say("Couldn't write output file '%s'\n", io::SINK.name);
        }
        if (io::SINK.failed) status = 1;
    }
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
