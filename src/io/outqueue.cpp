#include "io/outqueue.hpp"

#include <cstdint>

#include "io/buffer_size.hpp"
#include "io/platform.hpp"

#if MORVAD_THREADS
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace morvad::io::outqueue {

namespace {

// The output buffers; CBUF is one of them. Each has CBUF's spare bytes.
alignas(64) unsigned char SLOT[SLOTS][BUFSIZE + SLACK];

}  // namespace

unsigned char* first_slot() { return SLOT[0]; }

#if MORVAD_THREADS

namespace {

constexpr std::uint64_t NONE = UINT64_MAX;
// A thread that waits is woken when a batch of slots is ready for it, not for
// every slot: waking costs more than writing one buffer.
constexpr std::uint64_t BATCH = SLOTS / 2;

// Chunk k (counted from 0) lies in SLOT[k % SLOTS]. Everything below is
// guarded by M; a slot's bytes belong to the writer from its hand-over
// until WRITTEN passes it.
std::mutex M;
std::condition_variable WORK;  // the writer waits for chunks or the end
std::condition_variable ROOM;  // the converter waits for free slots
std::size_t LEN[SLOTS];
std::uint64_t HANDED = 0;     // chunks handed over
std::uint64_t WRITTEN = 0;    // chunks the writer is done with
std::uint64_t FAILED = NONE;  // first chunk whose write failed
bool QUIT = false;            // no more chunks: end once all are written
bool DRAINING = false;        // the converter waits until all are written
bool WRITER_WAITS = false;
bool CONVERTER_WAITS = false;
bool RUNNING = false;
std::FILE* FILE_OUT = nullptr;
std::thread WRITER;

// What the writer waits for: a batch of chunks; at the end, any chunk left
// or the word to quit.
bool work_ready() {
    if (QUIT || DRAINING) return QUIT || WRITTEN < HANDED;
    return HANDED - WRITTEN >= BATCH;
}

// What the converter waits for: a batch of free slots; when draining, every
// chunk written.
bool room_ready() {
    if (DRAINING) return WRITTEN == HANDED;
    return HANDED - WRITTEN <= SLOTS - BATCH;
}

void write_chunks() {
    bool failed = false;
    std::unique_lock<std::mutex> lock(M);
    for (;;) {
        if (WRITTEN == HANDED) {
            if (QUIT) return;
            WRITER_WAITS = true;
            WORK.wait(lock, work_ready);
            WRITER_WAITS = false;
            continue;
        }
        std::uint64_t k = WRITTEN;
        std::size_t n = LEN[k % SLOTS];
        lock.unlock();
        // After a failed write nothing more is written, as without the queue.
        if (!failed && std::fwrite(SLOT[k % SLOTS], 1, n, FILE_OUT) != n) failed = true;
        lock.lock();
        if (failed && FAILED == NONE) FAILED = k;
        ++WRITTEN;
        if (CONVERTER_WAITS && room_ready()) ROOM.notify_one();
    }
}

}  // namespace

bool start(std::FILE* f) {
    std::lock_guard<std::mutex> lock(M);
    HANDED = WRITTEN = 0;
    FAILED = NONE;
    QUIT = DRAINING = WRITER_WAITS = CONVERTER_WAITS = false;
    FILE_OUT = f;
    try {
        WRITER = std::thread(write_chunks);
    } catch (const std::system_error&) {
        return false;
    }
    RUNNING = true;
    return true;
}

bool running() { return RUNNING; }

unsigned char* hand(std::size_t n) {
    std::unique_lock<std::mutex> lock(M);
    std::uint64_t k = HANDED;  // the buffer handed is SLOT[k % SLOTS]
    LEN[k % SLOTS] = n;
    ++HANDED;
    if (WRITER_WAITS && work_ready()) WORK.notify_one();
    // The next slot last held chunk k + 1 - SLOTS, which must be written.
    std::uint64_t need = k + 1 >= SLOTS ? k + 2 - SLOTS : 0;
    if (WRITTEN < need) {
        CONVERTER_WAITS = true;
        ROOM.wait(lock, room_ready);
        CONVERTER_WAITS = false;
    }
    if (FAILED != NONE && FAILED < need) return nullptr;
    return SLOT[(k + 1) % SLOTS];
}

bool drain() {
    std::unique_lock<std::mutex> lock(M);
    DRAINING = true;
    if (WRITER_WAITS) WORK.notify_one();
    CONVERTER_WAITS = true;
    ROOM.wait(lock, room_ready);
    CONVERTER_WAITS = DRAINING = false;
    return FAILED == NONE;
}

void stop() {
    if (!RUNNING) return;
    {
        std::lock_guard<std::mutex> lock(M);
        QUIT = true;
        if (WRITER_WAITS) WORK.notify_one();
    }
    WRITER.join();
    RUNNING = false;
}

#else  // no threads: CFLUSH writes itself

bool start(std::FILE*) { return false; }
bool running() { return false; }
unsigned char* hand(std::size_t) { return nullptr; }
bool drain() { return true; }
void stop() {}

#endif

}  // namespace morvad::io::outqueue
