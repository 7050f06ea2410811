// The output file of a run: checked first without being created or emptied,
// and opened for writing only after every check of the command line passed,
// so that a run that stops at those checks leaves the output as it was.
#pragma once

#include <cstdio>

namespace morvad::io {

struct OutputFile {
    int fd = -1;          // an existing output, open for writing, not emptied
    bool absent = false;  // no such file yet; it can be created
};

// Whether the output path can be opened for writing, touching nothing: an
// existing file (or device) is opened without truncation and kept in out.fd;
// an absent one needs an existing, writable directory to be created in. False
// for a directory, a file that may not be written, a missing directory.
bool check_output(const char* path, OutputFile& out);

// Whether the checked output is the same regular file as the input open on
// in_fd (any spelling, symbolic or hard link). Devices never are.
bool same_regular_file(int in_fd, const OutputFile& out);

// The output stream: the checked file emptied (a regular file only), or the
// absent one created. nullptr when that fails. out no longer owns its fd.
std::FILE* open_output(const char* path, OutputFile& out);

// Closes a checked output that was never opened as the stream.
void close_output(OutputFile& out);

}  // namespace morvad::io
