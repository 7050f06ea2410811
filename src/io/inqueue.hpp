// Input read ahead by a thread of its own.
//
// The mirror of the output queue: for a regular file of more than one buffer,
// a reader thread fills a ring of input buffers with the same 16384-byte reads
// a refill would make, and a refill takes the next buffer read instead of
// waiting for the operating system. The bytes, their order and the end of the
// input are the same; a failed read is reported when the refill that would
// have made it takes its place in the ring, so the same messages come at the
// same point. Only regular files are read ahead: a read from a terminal or a
// pipe may wait for ever, and the thread must be able to end with the run.
//
// Where the standard library has no threads, start() fails and refills read
// as before.
#pragma once

namespace morvad::io::inqueue {

inline constexpr int SLOTS = 32;

// The buffer of slot 0: where input is read when no thread is running.
unsigned char* first_slot();

// Start the reader thread on descriptor fd; false when no thread could be had.
bool start(int fd);

bool running();

// Give back the buffer in use (FBUF) and take the next one read: sets *n to
// what its read returned (bytes, 0 at the end, negative when it failed).
// After the end or a failure every further call gives the same again.
unsigned char* next(long* n);

// End the thread.
void stop();

}  // namespace morvad::io::inqueue
