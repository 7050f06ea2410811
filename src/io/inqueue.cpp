#include "io/inqueue.hpp"

#include <cstdint>

#include "io/buffer_size.hpp"
#include "io/platform.hpp"

#if MORVAD_THREADS
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace morvad::io::inqueue {

namespace {

// The input buffers; FBUF is one of them. Each has FBUF's spare bytes, which
// no read ever fills.
alignas(64) unsigned char SLOT[SLOTS][BUFSIZE + SLACK];

}  // namespace

unsigned char* first_slot() { return SLOT[0]; }

#if MORVAD_THREADS

namespace {

// Threads that wait are woken for a batch of slots, not for every one.
constexpr std::uint64_t BATCH = SLOTS / 2;

// Chunk k (counted from 0) is read into SLOT[k % SLOTS]. The converter holds
// chunk TAKEN - 1 (FBUF), so the reader stays below TAKEN + SLOTS - 1.
// Everything below is guarded by M.
std::mutex M;
std::condition_variable ROOM;   // the reader waits for free slots or the end
std::condition_variable READY;  // the converter waits for chunks read
long LEN[SLOTS];                // what each read returned
std::uint64_t READ = 0;         // chunks read
std::uint64_t TAKEN = 0;        // chunks taken by the converter
bool ENDED = false;             // a read returned 0 or failed: no more reads
bool QUIT = false;
bool READER_WAITS = false;
bool TAKER_WAITS = false;
bool RUNNING = false;
int FD = -1;
std::thread READER;

// What the reader waits for: a batch of free slots, or the word to quit.
bool room_ready() { return QUIT || READ - TAKEN <= SLOTS - 1 - BATCH; }

// What the converter waits for: a batch of chunks read, or the last one.
bool chunks_ready() { return ENDED || READ - TAKEN >= BATCH; }

void read_chunks() {
    std::unique_lock<std::mutex> lock(M);
    for (;;) {
        if (QUIT) return;
        if (ENDED || READ - TAKEN >= SLOTS - 1) {
            READER_WAITS = true;
            ROOM.wait(lock, [] { return QUIT || (!ENDED && room_ready()); });
            READER_WAITS = false;
            continue;
        }
        std::uint64_t k = READ;
        lock.unlock();
        long n = platform::read_fd(FD, SLOT[k % SLOTS], BUFSIZE);
        lock.lock();
        LEN[k % SLOTS] = n;
        ++READ;
        if (n <= 0) ENDED = true;
        if (TAKER_WAITS && chunks_ready()) READY.notify_one();
    }
}

}  // namespace

bool start(int fd) {
    std::lock_guard<std::mutex> lock(M);
    READ = TAKEN = 0;
    ENDED = QUIT = READER_WAITS = TAKER_WAITS = false;
    FD = fd;
    try {
        READER = std::thread(read_chunks);
    } catch (const std::system_error&) {
        return false;
    }
    RUNNING = true;
    return true;
}

bool running() { return RUNNING; }

unsigned char* next(long* n) {
    std::unique_lock<std::mutex> lock(M);
    if (READ == TAKEN) {
        if (ENDED) {  // the last chunk (the end, or the failure) once more
            std::uint64_t k = TAKEN - 1;
            *n = LEN[k % SLOTS];
            return SLOT[k % SLOTS];
        }
        TAKER_WAITS = true;
        READY.wait(lock, chunks_ready);
        TAKER_WAITS = false;
    }
    std::uint64_t k = TAKEN++;
    *n = LEN[k % SLOTS];
    if (READER_WAITS && room_ready()) ROOM.notify_one();
    return SLOT[k % SLOTS];
}

void stop() {
    if (!RUNNING) return;
    {
        std::lock_guard<std::mutex> lock(M);
        QUIT = true;
        if (READER_WAITS) ROOM.notify_one();
    }
    READER.join();
    RUNNING = false;
}

#else  // no threads: refills read themselves

bool start(int) { return false; }
bool running() { return false; }
unsigned char* next(long* n) {
    *n = 0;
    return SLOT[0];
}
void stop() {}

#endif

}  // namespace morvad::io::inqueue
