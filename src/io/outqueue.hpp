// Output written by a thread of its own.
//
// A conversion spends a large part of its time in the operating system's
// write of its output (the uncompressed form is several times the size of
// its input). With the queue, CFLUSH hands a full output buffer to a writer
// thread and goes on filling the next one, so that converting and writing
// overlap. The writer writes the buffers in the order they were handed, each
// with one fwrite to the output stream, exactly as CFLUSH would itself; the
// output is the same byte for byte.
//
// A failed write is reported by the thread that converts, at a fixed point:
// when it waits for the buffer that failed to be free again (SLOTS - 1
// buffers later), or when it drains the queue. Whatever the timing, the same
// bytes have then been written and the same messages given.
//
// Where the standard library has no threads, start() fails and CFLUSH
// writes as before.
#pragma once

#include <cstddef>
#include <cstdio>

namespace morvad::io::outqueue {

inline constexpr int SLOTS = 32;

// The buffer of slot 0: where output is gathered when no thread is running.
unsigned char* first_slot();

// Start the writer thread on stream f; false when no thread could be had.
bool start(std::FILE* f);

bool running();

// Hand the first n bytes of the buffer in use (CBUF) to the writer. Returns
// the buffer to fill next once it is free, or null when a write failed in a
// buffer that must be written by now: the caller reports the failure.
unsigned char* hand(std::size_t n);

// Wait until every buffer handed is written; false if a write failed.
bool drain();

// Drain, end the thread and make slot 0 the buffer again.
void stop();

}  // namespace morvad::io::outqueue
