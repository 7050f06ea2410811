#include "io/output_file.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "io/platform.hpp"

namespace morvad::io {

namespace {

#ifdef _WIN32
constexpr const char* SEPARATORS = "/\\:";
#else
constexpr const char* SEPARATORS = "/";
#endif

// Whether a file of this name could be created: the path ends in a name (not
// in a separator) and its directory exists and may be written. (Windows
// keeps write permission on directories in access lists: existence decides.)
bool creatable(const char* path) {
    std::string dir(path);
    std::size_t cut = dir.find_last_of(SEPARATORS);
    if (dir.empty() || cut + 1 == dir.size()) return false;
    if (cut == std::string::npos)
        dir = ".";
    else
        dir.resize(cut + 1);  // with its separator: "/" and "C:\" stay roots
#ifdef _WIN32
    DWORD attrs = GetFileAttributesA(dir.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
#endif
}

void close_fd(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

}  // namespace

bool check_output(const char* path, OutputFile& out) {
    close_output(out);
    out.absent = false;
    // Write access without creating or truncating anything.
    int fd;
#ifdef _WIN32
    fd = _open(path, _O_WRONLY | _O_TEXT);
#else
    do {
        fd = ::open(path, O_WRONLY);
    } while (fd < 0 && errno == EINTR);
#endif
    if (fd >= 0) {
        out.fd = fd;
        return true;
    }
    if (errno != ENOENT) return false;
    out.absent = creatable(path);
    return out.absent;
}

bool same_regular_file(int in_fd, const OutputFile& out) {
    if (in_fd < 0 || out.fd < 0) return false;
#ifdef _WIN32
    HANDLE a = reinterpret_cast<HANDLE>(_get_osfhandle(in_fd));
    HANDLE b = reinterpret_cast<HANDLE>(_get_osfhandle(out.fd));
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (a == INVALID_HANDLE_VALUE || b == INVALID_HANDLE_VALUE || GetFileType(a) != FILE_TYPE_DISK ||
        GetFileType(b) != FILE_TYPE_DISK || !GetFileInformationByHandle(a, &ia) ||
        !GetFileInformationByHandle(b, &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
#else
    struct stat a, b;
    if (::fstat(in_fd, &a) != 0 || ::fstat(out.fd, &b) != 0) return false;
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

std::FILE* open_output(const char* path, OutputFile& out) {
    if (out.fd < 0) return std::fopen(path, platform::output_mode);  // created as fopen creates
    int fd = out.fd;
    out.fd = -1;
    // Emptied as fopen empties: a regular file only, devices and pipes as they are.
    if (platform::regular_file_size(fd) >= 0) {
#ifdef _WIN32
        bool emptied = _chsize(fd, 0) == 0;
#else
        bool emptied = ::ftruncate(fd, 0) == 0;
#endif
        if (!emptied) {
            close_fd(fd);
            return nullptr;
        }
    }
#ifdef _WIN32
    std::FILE* f = _fdopen(fd, platform::output_mode);
#else
    std::FILE* f = ::fdopen(fd, platform::output_mode);
#endif
    if (f == nullptr) close_fd(fd);
    return f;
}

void close_output(OutputFile& out) {
    if (out.fd >= 0) close_fd(out.fd);
    out.fd = -1;
}

}  // namespace morvad::io
