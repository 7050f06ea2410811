// The few operating-system calls the program needs, behind one header.
#pragma once

#include <cstddef>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace morvad::platform {

// Unbuffered read from a file descriptor; the result is a byte count, 0 at the
// end of the input, negative on error.
inline long read_fd(int fd, void* buf, std::size_t n) {
#ifdef _WIN32
    return _read(fd, buf, static_cast<unsigned>(n));
#else
    return static_cast<long>(::read(fd, buf, n));
#endif
}

inline int file_no(std::FILE* f) {
#ifdef _WIN32
    return _fileno(f);
#else
    return fileno(f);
#endif
}

// Mode for opening the output file: text mode on Windows, where every line
// feed written becomes a carriage return and line feed.
inline constexpr const char* output_mode = "wt";
inline constexpr const char* input_mode = "rb";

}  // namespace morvad::platform
