// The few operating-system calls the program needs, behind one header.
//
// On Windows the C runtime keeps standard input and standard output in text
// mode, and the program leaves them so: a carriage return and line feed read
// from standard input arrive as one line feed and a 0x1A byte ends it, and
// every line feed written to standard output leaves as carriage return and
// line feed. A named input file is opened in binary mode and read unchanged.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

// Whether the standard library can run threads (MinGW's win32 flavour of
// libstdc++ 12 cannot).
#if defined(__GLIBCXX__)
#if defined(_GLIBCXX_HAS_GTHREADS)
#define MORVAD_THREADS 1
#endif
#elif defined(__STDCPP_THREADS__) || defined(_MSC_VER)
#define MORVAD_THREADS 1
#endif
#ifndef MORVAD_THREADS
#define MORVAD_THREADS 0
#endif
#if MORVAD_THREADS
#include <thread>
#endif

namespace morvad::platform {

// Unbuffered read from a file descriptor, made again when a signal breaks it
// off; the result is a byte count, 0 at the end of the input, negative on
// error.
inline long read_fd(int fd, void* buf, std::size_t n) {
    long got;
    do {
#ifdef _WIN32
        got = _read(fd, buf, static_cast<unsigned>(n));
#else
        got = static_cast<long>(::read(fd, buf, n));
#endif
    } while (got < 0 && errno == EINTR);
    return got;
}

inline int file_no(std::FILE* f) {
#ifdef _WIN32
    return _fileno(f);
#else
    return fileno(f);
#endif
}

// Whether an opened input can be read as one: false for a directory, and for
// a descriptor that cannot even be examined.
inline bool readable_as_input(int fd) {
#ifdef _WIN32
    struct _stat st;
    return _fstat(fd, &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFDIR;
#else
    struct stat st;
    return ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
#endif
}

// The size of a regular file open on fd; -1 for anything else.
inline long long regular_file_size(int fd) {
#ifdef _WIN32
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return -1;
#else
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
#endif
    return static_cast<long long>(st.st_size);
}

// How many processors this process may run on (at least 1).
inline int processors() {
#if defined(__linux__)
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
#endif
#if MORVAD_THREADS
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
#else
    return 1;
#endif
}

// Whether two descriptors reach the same file or device (standard output and
// standard error sent to one place). Windows has no file numbers to compare:
// false there.
inline bool same_file(int fd1, int fd2) {
#ifdef _WIN32
    (void)fd1;
    (void)fd2;
    return false;
#else
    struct stat a, b;
    if (fd1 < 0 || fd2 < 0 || ::fstat(fd1, &a) != 0 || ::fstat(fd2, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

// Mode for opening the output file: text mode on Windows, where every line
// feed written becomes a carriage return and line feed.
inline constexpr const char* output_mode = "wt";
inline constexpr const char* input_mode = "rb";

}  // namespace morvad::platform
