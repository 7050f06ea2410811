#include "io/byteio.hpp"

#include "io/inqueue.hpp"
#include "io/messages.hpp"
#include "io/outqueue.hpp"
#include "io/platform.hpp"

namespace morvad::io {

unsigned char* FBUF = inqueue::first_slot();
int BUFLEN = 0;
int INBUF = 0;
int LINENO = 1;
unsigned char* CBUF = outqueue::first_slot();
int CLEN = 0;
Source SOURCE;
Sink SINK;
// Whether the input is worth reading ahead: a regular file of more than
// one buffer (short files and the error cases stay on the plain path).
static bool READ_AHEAD = false;
// Whether full output buffers go to the writer thread: for output to a stream
// that is not also where the messages go (there each message keeps its place
// among the output bytes, as when the program writes them itself).
static bool WRITE_BEHIND = false;

// hold_output: where the held bytes begin in CBUF (-1: no hold); once moved
// aside, CBUF is SIDE and the output buffer with the bytes before them waits
// in KEPT.
namespace {
int HELD_AT = -1;
unsigned char* KEPT = nullptr;
int KEPT_LEN = 0;
alignas(64) unsigned char SIDE[BUFSIZE + SLACK];
}  // namespace

void reset(const Source& src, const Sink& sink) {
    stop_output();
    stop_input();
    BUFLEN = INBUF = 0;
    LINENO = 1;
    CLEN = 0;
    SOURCE = src;
    SINK = sink;
    READ_AHEAD = src.mem == nullptr && src.fd >= 0 && platform::regular_file_size(src.fd) > BUFSIZE;
    WRITE_BEHIND = sink.mem == nullptr && sink.file != nullptr &&
                   !platform::same_file(platform::file_no(sink.file), platform::file_no(ERR));
    // On a single processor the threads would only take turns with this one.
    if ((READ_AHEAD || WRITE_BEHIND) && platform::processors() < 2) READ_AHEAD = WRITE_BEHIND = false;
}

// Read the next block into FBUF (or take the next one the reader thread has
// read); returns its byte count, 0 at the end. A failed read is fatal.
static long read_block() {
    long n;
    if (SOURCE.mem != nullptr) {
        std::size_t left = SOURCE.mem_len - SOURCE.mem_pos;
        n = static_cast<long>(left < BUFSIZE ? left : BUFSIZE);
        std::memcpy(FBUF, SOURCE.mem + SOURCE.mem_pos, static_cast<std::size_t>(n));
        SOURCE.mem_pos += static_cast<std::size_t>(n);
    } else if (SOURCE.fd < 0) {
        n = 0;
    } else if (READ_AHEAD && (inqueue::running() || inqueue::start(SOURCE.fd))) {
        FBUF = inqueue::next(&n);
        if (n < 0) {
            BUFLEN = INBUF = 0;
            fatal("Couldn't read input file '%s'\n", SOURCE.name);
        }
    } else {
        READ_AHEAD = false;  // no thread to be had: read here from now on
        n = platform::read_fd(SOURCE.fd, FBUF, BUFSIZE);
        if (n < 0) {
            BUFLEN = INBUF = 0;
            fatal("Couldn't read input file '%s'\n", SOURCE.name);
        }
    }
    return n;
}

void (*AFTER_FILL)() = nullptr;

int refill() {
    long n = read_block();
    BUFLEN = static_cast<int>(n);
    INBUF = 0;
    if (n == 0) return EOF_VALUE;
    if (AFTER_FILL != nullptr) AFTER_FILL();
    int c = FBUF[INBUF++];
    if (c == '\n') ++LINENO;
    return c;
}

namespace {
// A block behind the few bytes carried over from the one before it
// (peek_bytes), with the spare bytes every input buffer has.
alignas(64) unsigned char JOINED[PEEK_MAX + BUFSIZE + SLACK];
}  // namespace

int peek_bytes(int n) {
    int left = BUFLEN - INBUF;
    if (left >= n) return n;
    unsigned char carry[PEEK_MAX];
    std::memcpy(carry, FBUF + INBUF, static_cast<std::size_t>(left));
    long got = read_block();
    // The direct read fills FBUF, which may be JOINED itself.
    std::memmove(JOINED + left, FBUF, static_cast<std::size_t>(got));
    std::memcpy(JOINED, carry, static_cast<std::size_t>(left));
    FBUF = JOINED;
    BUFLEN = left + static_cast<int>(got);
    INBUF = 0;
    if (AFTER_FILL != nullptr) AFTER_FILL();
    return BUFLEN < n ? BUFLEN : n;
}

std::size_t read_upto_line_end(char* dst, std::size_t n, bool* eol, bool* eof) {
    std::size_t count = 0;
    *eol = *eof = false;
    while (count < n) {
        if (INBUF == BUFLEN) {
            int c = refill();
            if (FEOF()) {
                *eof = true;
                return count;
            }
            if (c == '\n') {
                *eol = true;
                return count;
            }
            dst[count++] = static_cast<char>(c);
            continue;
        }
        std::size_t k = n - count;
        std::size_t avail = static_cast<std::size_t>(BUFLEN - INBUF);
        if (k > avail) k = avail;
        const unsigned char* p = FBUF + INBUF;
        std::size_t m = first_line_feed(p, k);
        if (m < k) {
            std::memcpy(dst + count, p, m);
            INBUF += static_cast<int>(m + 1);
            ++LINENO;
            *eol = true;
            return count + m;
        }
        std::memcpy(dst + count, p, k);
        INBUF += static_cast<int>(k);
        count += k;
    }
    return count;
}

[[noreturn]] static void write_failed() {
    SINK.failed = true;
    fatal("Couldn't write output file '%s'\n", SINK.name);
}

static void write_out(const unsigned char* p, std::size_t n) {
    if (n == 0 || SINK.failed) return;
    if (SINK.mem != nullptr) {
        SINK.mem->append(reinterpret_cast<const char*>(p), n);
    } else if (SINK.file != nullptr && std::fwrite(p, 1, n, SINK.file) != n) {
        write_failed();
    }
}

void hold_output() { HELD_AT = CLEN; }

unsigned char* held_bytes() { return HELD_AT >= 0 ? CBUF + HELD_AT : nullptr; }

void release_output() {
    HELD_AT = -1;
    if (KEPT == nullptr) return;
    int n = CLEN;
    CBUF = KEPT;
    CLEN = KEPT_LEN;
    KEPT = nullptr;
    cput_block(SIDE, static_cast<std::size_t>(n));
}

// The buffer is full while output is held: the held bytes move aside, or,
// when they fill the buffer by themselves, the hold ends. False when CFLUSH
// must still hand the buffer on.
static bool full_while_held() {
    if (KEPT == nullptr && HELD_AT > 0) {
        int n = CLEN - HELD_AT;
        std::memcpy(SIDE, CBUF + HELD_AT, static_cast<std::size_t>(n));
        KEPT = CBUF;
        KEPT_LEN = HELD_AT;
        CBUF = SIDE;
        CLEN = n;
        HELD_AT = 0;
        return true;
    }
    release_output();
    return CLEN < BUFSIZE;
}

// A full buffer goes to the writer thread, started by the first one; the
// last buffer of a run (finish_output) is written here.
void CFLUSH() {
    if (HELD_AT >= 0 && full_while_held()) [[unlikely]]
        return;
    std::size_t n = static_cast<std::size_t>(CLEN);
    CLEN = 0;
    if (n == 0 || SINK.failed) return;
    if (WRITE_BEHIND && (outqueue::running() || outqueue::start(SINK.file))) {
        unsigned char* next = outqueue::hand(n);
        if (next == nullptr) write_failed();
        CBUF = next;
        return;
    }
    WRITE_BEHIND = false;  // no thread to be had: write here from now on
    write_out(CBUF, n);
}

void cput_block_slow(const void* p, std::size_t n) {
    auto* s = static_cast<const unsigned char*>(p);
    while (n > 0) {
        if (CLEN == BUFSIZE) CFLUSH();
        std::size_t room = static_cast<std::size_t>(BUFSIZE - CLEN);
        std::size_t k = n < room ? n : room;
        std::memcpy(CBUF + CLEN, s, k);
        CLEN += static_cast<int>(k);
        s += k;
        n -= k;
    }
}

void cput_fill_slow(int c, std::size_t n) {
    while (n > 0) {
        if (CLEN == BUFSIZE) CFLUSH();
        std::size_t room = static_cast<std::size_t>(BUFSIZE - CLEN);
        std::size_t k = n < room ? n : room;
        std::memset(CBUF + CLEN, c, k);
        CLEN += static_cast<int>(k);
        n -= k;
    }
}

void finish_output() {
    release_output();  // a run that ended in a held line
    if (outqueue::running() && !outqueue::drain()) write_failed();
    // The writer thread, if any, is idle: the stream is this thread's again.
    std::size_t n = static_cast<std::size_t>(CLEN);
    CLEN = 0;
    write_out(CBUF, n);
    if (!SINK.failed && SINK.file != nullptr && std::fflush(SINK.file) != 0) write_failed();
    stop_output();
}

void stop_input() {
    inqueue::stop();
    FBUF = inqueue::first_slot();
}

void stop_output() {
    HELD_AT = -1;
    KEPT = nullptr;
    outqueue::stop();
    CBUF = outqueue::first_slot();
}

}  // namespace morvad::io
