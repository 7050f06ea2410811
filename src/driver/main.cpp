// morvad: converts UN/EDIFACT interchanges between compressed level A,
// compressed level B and the fixed-width uncompressed form.
#include <csignal>

#include "driver/run.hpp"

#ifdef __MINGW32__
// Let the MinGW start-up code expand wildcard patterns in the arguments.
int _dowildcard = -1;
#endif

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A closed output pipe is reported as a failed write, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return morvad::run(argc, argv, morvad::Environment{});
}
