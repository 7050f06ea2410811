// morvad: converts UN/EDIFACT interchanges between compressed level A,
// compressed level B and the fixed-width uncompressed form.
#include <csignal>

#include "driver/run.hpp"

// On Windows wildcard patterns in the arguments ("*.edi") are expanded into
// the matching file names before main sees them, as a Unix shell would do.
// MinGW's start-up code does so when _dowildcard is non-zero; an MSVC build
// gets the same by linking setargv.obj.
#ifdef __MINGW32__
extern "C" {
int _dowildcard = -1;
}
#endif

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A closed output pipe is reported as a failed write, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return morvad::run(argc, argv, morvad::Environment{});
}
