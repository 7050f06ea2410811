// The floor that every conversion is measured against: read the input and
// write it unchanged, 16384 bytes at a time, with plain read(2) and write(2).
//
//   copy16k IN OUT      ("-" for standard input or standard output)

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy16k IN OUT\n");
        return 2;
    }
    int in = std::strcmp(argv[1], "-") == 0 ? 0 : open(argv[1], O_RDONLY);
    int out = std::strcmp(argv[2], "-") == 0 ? 1 : open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "copy16k: cannot open %s\n", in < 0 ? argv[1] : argv[2]);
        return 1;
    }
    static char buf[16384];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "copy16k: read: %s\n", std::strerror(errno));
            return 1;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                std::fprintf(stderr, "copy16k: write: %s\n", std::strerror(errno));
                return 1;
            }
            done += w;
        }
    }
    return 0;
}
