// The size of the input and output buffers, shared by the byte I/O and the
// queues that read and write them.
#pragma once

namespace morvad::io {

inline constexpr int BUFSIZE = 16384;
// Both buffers have this many spare bytes behind them, so that a block copy
// may read (FBUF) or write (CBUF) past its end in whole 16-byte steps.
inline constexpr int SLACK = 64;

}  // namespace morvad::io
