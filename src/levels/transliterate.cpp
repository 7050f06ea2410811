#include "levels/transliterate.hpp"

#include <bit>

#include "io/byteio.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On x86 with GCC or clang, 32-byte steps are used where the processor has
// AVX2 (checked at run time); the program itself needs only SSE2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MORVAD_AVX2 1
#include <immintrin.h>
#define MORVAD_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace morvad::levels {

using io::CPUT;
using io::FEOF;
using io::FGETC;

namespace {

// "NA" and the six characters of a service string advice, after its "U".
constexpr int ADVICE = 8;

// Drop bytes up to and including the next line feed (or the end of input).
void skip_line() {
    while (FGETC() != '\n' && !FEOF()) {
    }
}

// One direction: the header pattern it rewrites, the three bytes it maps one
// for one, and the stop bytes that need the byte-by-byte path (bytes written
// otherwise, "U" which may begin the pattern, and the line feed when comment
// lines are dropped).
struct Direction {
    char pattern[9];
    bool plus_is_es;      // the pattern's "+" also matches this element separator
    unsigned char es_b;
    bool remove_comments;  // -R: comment lines and empty lines are dropped
    unsigned char from[3], to[3];
    unsigned char stop[6];  // unused places repeat stop[0]
    int nstop;              // the places in use
    unsigned char table[256];
    bool plain[256];
#if defined(__SSE2__)
    // The same, sixteen lanes each: the stop bytes, the mapped bytes and the
    // difference from each mapped byte to its image.
    __m128i vstop[6], vfrom[3], vdelta[3];
#endif

    Direction(const char* pat, bool plus, unsigned char es, bool remove, const unsigned char (&f)[3],
              const unsigned char (&t)[3], const unsigned char* stops, int nstops)
        : plus_is_es(plus), es_b(es), remove_comments(remove), from{f[0], f[1], f[2]}, to{t[0], t[1], t[2]} {
        for (int i = 0; i < 9; ++i) pattern[i] = pat[i];
        int n = 0;
        for (int i = 0; i < nstops; ++i) stop[n++] = stops[i];
        stop[n++] = 'U';
        if (remove_comments) stop[n++] = '\n';
        nstop = n;
        while (n < 6) stop[n++] = stop[0];
        for (int c = 0; c < 256; ++c) {
            table[c] = static_cast<unsigned char>(c);
            plain[c] = true;
        }
        for (int i = 0; i < 3; ++i) table[from[i]] = to[i];
        for (unsigned char c : stop) plain[c] = false;
#if defined(__SSE2__)
        for (int i = 0; i < 6; ++i) vstop[i] = _mm_set1_epi8(static_cast<char>(stop[i]));
        for (int i = 0; i < 3; ++i) {
            vfrom[i] = _mm_set1_epi8(static_cast<char>(from[i]));
            vdelta[i] = _mm_set1_epi8(static_cast<char>(from[i] - to[i]));
        }
#endif
    }

    bool matches(unsigned char c, int at) const {
        return c == static_cast<unsigned char>(pattern[at]) || (plus_is_es && pattern[at] == '+' && c == es_b);
    }
};

// At a "U" in[k] that starts a partial match: the index of the byte that
// breaks it, or 0 when the pattern may complete (or runs past n) and the
// byte-by-byte path must decide.
std::size_t broken_at(const Direction& d, const unsigned char* in, std::size_t k, std::size_t n) {
    for (std::size_t t = 1; t < 8; ++t) {
        if (k + t >= n) return 0;
        if (!d.matches(in[k + t], static_cast<int>(t))) return k + t;
    }
    return 0;
}

// Maps bytes from in to out, at most n, and returns how many it took: it
// stops where the byte-by-byte path has to decide. The header pattern is
// followed exactly: a "U" starts a partial match (unless it is the byte that
// broke one), and the match is resolved by looking ahead; only a match that
// may complete, or a stop byte inside a partial match, goes back to the
// byte-by-byte path, from where the match count is known to be 0.
class Mapper {
public:
    Mapper(const Direction& d, const unsigned char* in, std::size_t n) : d_(d), in_(in), n_(n) {}

    // Whether mapping may go on past the stop byte at p; if not, *end is
    // where the byte-by-byte path takes over.
    bool pass(std::size_t p, std::size_t* end) {
        if (in_[p] == 'U') {
            if (p < skip_) return true;  // inside a partial match, or the byte that broke it
            if (p + 2 < n_ && in_[p + 1] == 'N' && in_[p + 2] == 'A') {  // a service string advice, maybe
                *end = p;
                return false;
            }
            std::size_t broken = broken_at(d_, in_, p, n_);
            if (broken == 0) {
                *end = p;
                return false;
            }
            start_ = p;
            skip_ = broken + 1;
            return true;
        }
        *end = p < skip_ ? start_ : p;
        return false;
    }

private:
    const Direction& d_;
    const unsigned char* in_;
    std::size_t n_;
    std::size_t skip_ = 0;   // positions before this belong to the last partial match
    std::size_t start_ = 0;  // where that match began
};

// The stop bytes of a step (a bit each, u the "U" among them, next_n the
// bytes followed by "N") that the mapper must see. A "U" followed by a byte
// that is neither "N" nor a stop byte starts a partial match that the next
// byte breaks at once, and nothing after that byte depends on it: it is left
// out. The last lane's next byte may lie past the block, so it always counts.
inline unsigned worth_passing(unsigned mask, unsigned u, unsigned next_n, int last) {
    unsigned keep = u & (next_n | (mask >> 1) | (1u << last));
    return (mask & ~u) | keep;
}

// Hand a step's stop bytes (a bit each, the step starting at in[k]) to the
// mapper, lowest first; false when it stopped (at *end).
inline bool pass_all(Mapper& mapper, std::size_t k, unsigned mask, std::size_t* end) {
    for (; mask != 0; mask &= mask - 1)
        if (!mapper.pass(k + static_cast<unsigned>(std::countr_zero(mask)), end)) return false;
    return true;
}

// Of a step's line feeds (a bit each, the step starting at in[k]), those at
// or after end: counted with the step, but not taken when the mapper stopped
// at end. (None lies before k: a partial match holds no line feed.)
inline int feeds_from(unsigned lf, std::size_t k, std::size_t end) {
    return std::popcount(lf >> (end > k ? end - k : 0));
}

#if defined(__SSE2__)
// The line feeds counted lane by lane in `count`.
inline int lane_sum(__m128i count) {
    __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}
#endif

#if defined(MORVAD_AVX2)
const bool HAS_AVX2 = __builtin_cpu_supports("avx2");

MORVAD_TARGET_AVX2 inline int lane_sum(__m256i count) {
    __m256i sums = _mm256_sad_epu8(count, _mm256_setzero_si256());
    __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si32(half) + _mm_extract_epi16(half, 4);
}

// map_block's steps, thirty-two bytes at a time, from in[k] on; k is left at
// the first byte not taken. Returns false when the mapper stopped (at *end).
template <int N>
MORVAD_TARGET_AVX2 bool map_steps32(const Direction& d, Mapper& mapper, const unsigned char* in, unsigned char* out,
                                    std::size_t n, std::size_t& k_out, int& lines_out, std::size_t* end) {
    // The position and the count live in registers (the stores into out
    // could alias the references), written back on the way out.
    std::size_t k = k_out;
    int lines = 0;
    __m256i stop[N], from[3], delta[3];
    for (int i = 0; i < N; ++i) stop[i] = _mm256_set1_epi8(static_cast<char>(d.stop[i]));
    for (int i = 0; i < 3; ++i) {
        from[i] = _mm256_set1_epi8(static_cast<char>(d.from[i]));
        delta[i] = _mm256_set1_epi8(static_cast<char>(d.from[i] - d.to[i]));
    }
    const __m256i nl = _mm256_set1_epi8('\n');
    const __m256i u = _mm256_set1_epi8('U'), un = _mm256_set1_epi8('N');
    __m256i count = _mm256_setzero_si256();
    int steps = 0;
    for (; k + 32 <= n; k += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
        __m256i hit = _mm256_cmpeq_epi8(v, stop[0]);
        for (int i = 1; i < N; ++i) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, stop[i]));
        __m256i minus = _mm256_and_si256(_mm256_cmpeq_epi8(v, from[0]), delta[0]);
        for (int i = 1; i < 3; ++i)
            minus = _mm256_or_si256(minus, _mm256_and_si256(_mm256_cmpeq_epi8(v, from[i]), delta[i]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_sub_epi8(v, minus));
        count = _mm256_sub_epi8(count, _mm256_cmpeq_epi8(v, nl));
        if (++steps == 255) {
            lines += lane_sum(count);
            count = _mm256_setzero_si256();
            steps = 0;
        }
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        if (mask != 0) mask = worth_passing(mask, static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, u))),
                                            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 1)), un))),
                                            31);
        if (!pass_all(mapper, k, mask, end)) {
            unsigned lf = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, nl)));
            lines_out += lines + lane_sum(count) - feeds_from(lf, k, *end);
            k_out = k;
            return false;
        }
    }
    lines_out += lines + lane_sum(count);
    k_out = k;
    return true;
}
#endif

// N is the number of stop bytes in use, so that the constants stay in registers.
template <int N>
std::size_t map_block(const Direction& d, const unsigned char* in, unsigned char* out, std::size_t n, int& lines) {
    Mapper mapper(d, in, n);
    std::size_t k = 0, end = 0;
#if defined(MORVAD_AVX2)
    if (HAS_AVX2 && !map_steps32<N>(d, mapper, in, out, n, k, lines, &end)) return end;
#endif
#if defined(__SSE2__)
    // Sixteen bytes a step: each mapped byte has the difference to its image
    // subtracted, the block is stored whole, and its stop bytes are then looked
    // at one by one. Line feeds are counted lane by lane (at most 255 steps
    // between sums, so that no lane overflows).
    // The constants are copied into locals (registers): the stores could alias d.
    __m128i stop[N], from[3], delta[3];
    for (int i = 0; i < N; ++i) stop[i] = d.vstop[i];
    for (int i = 0; i < 3; ++i) {
        from[i] = d.vfrom[i];
        delta[i] = d.vdelta[i];
    }
    const __m128i nl = _mm_set1_epi8('\n');
    const __m128i u = _mm_set1_epi8('U'), un = _mm_set1_epi8('N');
    __m128i count = _mm_setzero_si128();
    int steps = 0;
    for (; k + 16 <= n; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        __m128i hit = _mm_cmpeq_epi8(v, stop[0]);
        for (int i = 1; i < N; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, stop[i]));
        __m128i minus = _mm_and_si128(_mm_cmpeq_epi8(v, from[0]), delta[0]);
        for (int i = 1; i < 3; ++i) minus = _mm_or_si128(minus, _mm_and_si128(_mm_cmpeq_epi8(v, from[i]), delta[i]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_sub_epi8(v, minus));
        count = _mm_sub_epi8(count, _mm_cmpeq_epi8(v, nl));
        if (++steps == 255) {
            lines += lane_sum(count);
            count = _mm_setzero_si128();
            steps = 0;
        }
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) mask = worth_passing(mask, static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, u))),
                                            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 1)), un))),
                                            15);
        if (!pass_all(mapper, k, mask, &end)) {
            unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)));
            lines += lane_sum(count) - feeds_from(lf, k, end);
            return end;
        }
    }
    lines += lane_sum(count);
#endif
    for (; k < n; ++k) {
        unsigned char c = in[k];
        if (!d.plain[c] && !mapper.pass(k, &end)) {
            for (std::size_t i = end; i < k; ++i) lines -= in[i] == '\n';
            return end;
        }
        out[k] = d.table[c];
        lines += c == '\n';
    }
    return k;
}

// Whether a service string advice may begin here: at the start of the input,
// after a segment terminator or at the start of a line (after a header or a
// comment line, or where line feeds end the segments), blanks between. Kept
// for the bytes taken so far: `after` becomes the answer for the byte after
// in[0, k) (released bytes never lie in such a run: the release character is
// a stop byte).
inline bool after_terminator(const unsigned char* in, std::size_t k, unsigned char st, bool after) {
    while (k > 0) {
        unsigned char c = in[--k];
        if (c == st) return true;
        if (c > ' ') return false;  // the common case: data before the stop
        if (c == '\n') return true;
        if (c != ' ' && c != '\r') return false;
    }
    return after;
}

// Map the run of plain bytes that follows in the input buffer straight into
// the output buffer; returns how many bytes it took. `after` is kept as
// after_terminator keeps it. A stop byte that is no
// "U" and no line feed is a release (the release character in level A input,
// a level A separator or release character in level B input): the header
// pattern never matches it, so `emit` writes it here, as the byte-by-byte
// path would, and the run goes on.
template <class Emit>
std::size_t map_run(const Direction& d, Emit& emit, bool& after_out) {
    std::size_t total = 0;
    bool after = after_out;  // in a register while the steps store into the buffers
    for (;;) {
        if (io::CLEN == io::BUFSIZE) io::CFLUSH();
        std::size_t n = static_cast<std::size_t>(io::BUFLEN - io::INBUF);
        std::size_t room = static_cast<std::size_t>(io::BUFSIZE - io::CLEN);
        if (n > room) n = room;
        if (n == 0) {
            after_out = after;
            return total;
        }
        int lines = 0;
        const unsigned char* in = io::FBUF + io::INBUF;
        unsigned char* out = io::CBUF + io::CLEN;
        std::size_t k;
        switch (d.nstop) {
        case 2: k = map_block<2>(d, in, out, n, lines); break;
        case 3: k = map_block<3>(d, in, out, n, lines); break;
        case 5: k = map_block<5>(d, in, out, n, lines); break;
        default: k = map_block<6>(d, in, out, n, lines); break;
        }
        after = after_terminator(in, k, d.from[2], after);
        io::INBUF += static_cast<int>(k);
        io::CLEN += static_cast<int>(k);
        io::LINENO += lines;
        total += k;
        if (k == n) continue;
        // The byte after it is in the buffer, so emit (which reads it in level
        // A input) never meets the end of the input.
        unsigned char c = io::FBUF[io::INBUF];
        if (c == 'U' || c == '\n' || io::INBUF + 1 >= io::BUFLEN) {
            after_out = after;
            return total;
        }
        io::FGETC();  // c itself
        emit(c, false);
        after = false;  // a release, or a released byte
        total += 1;
    }
}

// The frame both directions share: leading comments, the -R line handling,
// the header match count, where a service string advice may begin; `emit`
// writes the output for one byte and returns false when the input ended
// inside it; `advice`, at a "U" where an advice may begin, reads and writes
// a usable one whole (true), or reads nothing.
template <class Emit, class Advice>
void transliterate(const Direction& d, Emit emit, Advice advice) {
    int c = FGETC();
    if (d.remove_comments) {
        while (c == ';' && !FEOF()) {
            skip_line();
            c = FGETC();
        }
    }
    int match = 0;
    bool after = true;  // the start of the input
    for (;;) {
        if (FEOF()) return;
        if (d.remove_comments) {
            if (c == '\n') {
                CPUT('\n');
                after = true;
                do {
                    c = FGETC();
                    if (FEOF()) break;
                    if (c == ';') {
                        skip_line();
                        c = FEOF() ? io::EOF_VALUE : '\n';
                        if (FEOF()) break;
                    }
                } while (c == '\n');
            }
            if (FEOF()) return;
        }
        if (match == 8) match = 0;
        if (c == 'U' && after && match == 0 && advice()) {
            // Its last byte is the segment terminator of the set it declared.
            c = FGETC();
            continue;
        }
        if (d.matches(static_cast<unsigned char>(c), match))
            ++match;
        else
            match = 0;
        if (!emit(c, match == 8)) return;
        if (c == d.from[2] || c == '\n')
            after = true;
        else if (c != ' ' && c != '\r')
            after = false;
        // Outside the header pattern, plain bytes need no decision.
        if ((match == 0 || match == 8) && map_run(d, emit, after) > 0) match = 0;
        c = FGETC();
    }
}

// At a "U" just read: the six characters of the service string advice that
// follows ("NA" and them), when they declare a usable set (into *declared);
// else null. Reads nothing.
const unsigned char* advice_ahead(Seps* declared) {
    if (io::peek_bytes(ADVICE) < ADVICE) return nullptr;
    const unsigned char* b = io::FBUF + io::INBUF;
    if (b[0] != 'N' || b[1] != 'A' || !advised_seps(b + 2, declared)) return nullptr;
    return b + 2;
}

// Read the advice that advice_ahead found.
void take_advice() {
    for (int i = 0; i < ADVICE; ++i) FGETC();
}

// An advice of the set s with the decimal mark, release character and
// reserved character given.
void put_advice(const Seps& s, unsigned char mark, char release, unsigned char reserved) {
    CPUT('U');
    CPUT('N');
    CPUT('A');
    CPUT(s.cs);
    CPUT(s.es);
    CPUT(mark);
    CPUT(release);
    CPUT(reserved);
    CPUT(s.st);
}

}  // namespace

void AB(const Seps& level_a, const Seps& b, bool remove_comments) {
    Seps a = level_a;  // until a service string advice declares others
    auto direction = [&] {
        const char pattern[9] = {'U', 'N', 'B', static_cast<char>(a.es), 'U', 'N', 'O', 'A', '\0'};
        return Direction(pattern, false, b.es, remove_comments, {a.es, a.cs, a.st}, {b.es, b.cs, b.st}, &a.rc,
                         a.rc != 0 ? 1 : 0);
    };
    Direction d = direction();
    auto emit = [&](int c, bool header) {
        if (header) {
            CPUT('B');
        } else if (c == a.es) {
            CPUT(b.es);
        } else if (c == a.cs) {
            CPUT(b.cs);
        } else if (c == a.st) {
            CPUT(b.st);
        } else if (a.rc != 0 && c == a.rc) {
            // The released byte is copied as it stands; a release character
            // as the last byte of the input is kept.
            int n = FGETC();
            if (FEOF()) {
                CPUT(c);
                return false;
            }
            CPUT(n);
        } else {
            CPUT(c);
        }
        return true;
    };
    // A usable advice is written with the level B separators and no release
    // character, and its separators are those of the bytes that follow.
    auto advice = [&] {
        Seps declared;
        const unsigned char* six = advice_ahead(&declared);
        if (six == nullptr) return false;
        put_advice(b, six[2], ' ', six[4]);
        take_advice();
        a = declared;
        d = direction();
        return true;
    };
    transliterate(d, emit, advice);
}

void BA(const Seps& a, const Seps& b, bool remove_comments) {
    const unsigned char level_a[4] = {a.es, a.cs, a.st, a.rc};
    const Direction d("UNB+UNOB", true, b.es, remove_comments, {b.es, b.cs, b.st}, {a.es, a.cs, a.st}, level_a, 4);
    auto emit = [&](int c, bool header) {
        if (header) {
            CPUT('A');
        } else if (c == a.es || c == a.cs || c == a.st || c == a.rc) {
            CPUT(a.rc);
            CPUT(c);
        } else if (c == b.es) {
            CPUT(a.es);
        } else if (c == b.cs) {
            CPUT(a.cs);
        } else if (c == b.st) {
            CPUT(a.st);
        } else {
            CPUT(c);
        }
        return true;
    };
    // An advice of the level B separators is written with the level A ones
    // and the release character.
    auto advice = [&] {
        Seps declared;
        const unsigned char* six = advice_ahead(&declared);
        if (six == nullptr || declared.es != b.es || declared.cs != b.cs || declared.st != b.st) return false;
        put_advice(a, six[2], static_cast<char>(a.rc), six[4]);
        take_advice();
        return true;
    };
    transliterate(d, emit, advice);
}

}  // namespace morvad::levels
