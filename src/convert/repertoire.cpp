#include "convert/repertoire.hpp"

#include <initializer_list>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MORVAD_AVX2_SCAN 1
#endif

namespace morvad::convert {

namespace {

// Fills t with the bytes c that `flagged` says; false when they take more
// than eight sets of low nibbles.
template <class Flagged>
bool fill_tables(BlockScan& t, Flagged flagged) {
    std::uint16_t sets[8] = {};
    int count = 0;
    for (unsigned h = 0; h < 16; ++h) {
        std::uint16_t set = 0;
        for (unsigned l = 0; l < 16; ++l)
            if (flagged(h * 16 + l)) set = static_cast<std::uint16_t>(set | 1u << l);
        t.hi[h] = 0;
        if (set == 0) continue;
        int k = 0;
        while (k < count && sets[k] != set) ++k;
        if (k == count) {
            if (count == 8) return false;
            sets[count++] = set;
        }
        t.hi[h] = static_cast<std::uint8_t>(1u << k);
    }
    for (unsigned l = 0; l < 16; ++l) {
        t.lo[l] = 0;
        for (int k = 0; k < count; ++k)
            if (sets[k] >> l & 1u) t.lo[l] = static_cast<std::uint8_t>(t.lo[l] | 1u << k);
    }
    return true;
}

// The bytes from k on, one at a time.
bool bytes_hold(const BlockScan& t, const unsigned char* p, std::size_t k, std::size_t n) {
    for (; k < n; ++k)
        if ((t.lo[p[k] % 16] & t.hi[p[k] / 16]) != 0) return true;
    return false;
}

#if MORVAD_AVX2_SCAN
// The flagged lanes of the 32 bytes at p: the tables looked up by byte
// shuffles.
__attribute__((target("avx2"), always_inline)) inline __m256i flags_32(__m256i lo, __m256i hi, const unsigned char* p) {
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i l = _mm256_shuffle_epi8(lo, _mm256_and_si256(v, low4));
    const __m256i h = _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(v, 4), low4));
    return _mm256_and_si256(l, h);
}

// holds_flagged, 32 bytes a step.
__attribute__((target("avx2"))) bool holds_avx2(const BlockScan& t, const unsigned char* p, std::size_t n) {
    const __m256i lo = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.lo)));
    const __m256i hi = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.hi)));
    std::size_t k = 0;
    for (; n - k >= 128; k += 128) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(flags_32(lo, hi, p + k), flags_32(lo, hi, p + k + 32)),
                                            _mm256_or_si256(flags_32(lo, hi, p + k + 64), flags_32(lo, hi, p + k + 96)));
        if (!_mm256_testz_si256(any, any)) return true;
    }
    for (; n - k >= 32; k += 32) {
        const __m256i any = flags_32(lo, hi, p + k);
        if (!_mm256_testz_si256(any, any)) return true;
    }
    return bytes_hold(t, p, k, n);
}

// Asked once, at start-up; the processor's model is read first, as it may
// not be yet while static objects are made.
bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool HAS_AVX2 = has_avx2();
#endif

}  // namespace

BlockScan block_scan(Repertoire r, unsigned char es, unsigned char cs, unsigned char st, unsigned char rc) {
    BlockScan t;
    t.repertoire = r;
    auto pass = [&](unsigned char c) {
        for (int k = 0; k < t.passed_count; ++k)
            if (t.passed[k] == c) return;
        if (!byte_in(r, c)) t.passed[t.passed_count++] = c;
    };
    // A line break is data only as a separator released; without a release
    // character no separator is.
    const bool released = rc != 0;
    for (unsigned char c : {static_cast<unsigned char>('\n'), static_cast<unsigned char>('\r')})
        if (!released || (c != es && c != cs && c != st)) pass(c);
    const int breaks = t.passed_count;
    if (!released)
        for (unsigned char c : {es, cs, st}) pass(c);
    auto flagged = [&](unsigned c) {
        for (int k = 0; k < t.passed_count; ++k)
            if (t.passed[k] == c) return false;
        return !byte_in(r, static_cast<unsigned char>(c));
    };
    if (!fill_tables(t, flagged)) {
        t.passed_count = breaks;
        fill_tables(t, flagged);
    }
    return t;
}

bool holds_flagged(const BlockScan& t, const unsigned char* p, std::size_t n) {
#if MORVAD_AVX2_SCAN
    if (HAS_AVX2) return holds_avx2(t, p, n);
#endif
    return holds_flagged_narrow(t, p, n);
}

bool holds_flagged_narrow(const BlockScan& t, const unsigned char* p, std::size_t n) {
    std::size_t k = 0;
#if defined(__SSE2__)
    // The repertoire's lanes by ranges, less those of the bytes passed over.
    __m128i passed[5];
    for (int i = 0; i < t.passed_count; ++i) passed[i] = bytes_of(t.passed[i]);
    auto flags = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        __m128i over = _mm_setzero_si128();
        for (int i = 0; i < t.passed_count; ++i) over = _mm_or_si128(over, _mm_cmpeq_epi8(v, passed[i]));
        return _mm_andnot_si128(over, outside_lanes_16(t.repertoire, v));
    };
    for (; n - k >= 64; k += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(flags(k), flags(k + 16)), _mm_or_si128(flags(k + 32), flags(k + 48)));
        if (_mm_movemask_epi8(any) != 0) return true;
    }
#endif
    return bytes_hold(t, p, k, n);
}

}  // namespace morvad::convert
