// Runs one command and reports its wall time and peak resident set size.
//
//   timerun [-i IN] [-o OUT] [-e ERR] -- COMMAND [ARG...]
//
// Standard input, output and error of the command are redirected to the
// files given (standard error to /dev/null when -e is missing).  Prints one
// line to standard output: wall seconds, peak RSS in KiB (of the command and
// anything it waited for), exit status (128+N for a signal).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
int usage() {
    std::fprintf(stderr, "usage: timerun [-i IN] [-o OUT] [-e ERR] -- COMMAND [ARG...]\n");
    return 2;
}
bool redirect(const char* path, int fd, int flags) {
    if (!path) return true;
    int f = open(path, flags, 0644);
    if (f < 0) {
        std::fprintf(stderr, "timerun: cannot open %s: %s\n", path, std::strerror(errno));
        return false;
    }
    if (dup2(f, fd) < 0) return false;
    close(f);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    const char* err = "/dev/null";
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) { ++i; break; }
        if (i + 1 >= argc) return usage();
        if (std::strcmp(argv[i], "-i") == 0) in = argv[++i];
        else if (std::strcmp(argv[i], "-o") == 0) out = argv[++i];
        else if (std::strcmp(argv[i], "-e") == 0) err = argv[++i];
        else return usage();
    }
    if (i >= argc) return usage();

    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("timerun: fork");
        return 1;
    }
    if (pid == 0) {
        if (!redirect(in, 0, O_RDONLY) || !redirect(out, 1, O_WRONLY | O_CREAT | O_TRUNC) ||
            !redirect(err, 2, O_WRONLY | O_CREAT | O_TRUNC))
            _exit(127);
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "timerun: cannot run %s: %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) {
            std::perror("timerun: wait4");
            return 1;
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.6f %ld %d\n", secs, ru.ru_maxrss, code);
    return 0;
}
