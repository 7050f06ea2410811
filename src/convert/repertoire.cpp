#include "convert/repertoire.hpp"

#include <array>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MORVAD_AVX2_SCAN 1
#endif

namespace morvad::convert {

namespace {

// A byte a block scan flags: outside r, and no line break.
constexpr bool flagged(Repertoire r, unsigned c) {
    return c != '\n' && c != '\r' && !byte_in(r, static_cast<unsigned char>(c));
}

// The flagged bytes of a repertoire as two tables of sixteen, one by the
// byte's low four bits and one by its high four: c is flagged exactly when
// lo[c % 16] & hi[c / 16] is not 0. Each bit of the tables stands for one
// set of low nibbles that some high nibbles flag; eight bits hold every
// repertoire here (the build stops otherwise).
struct Nibbles {
    alignas(16) std::array<std::uint8_t, 16> lo{}, hi{};
};

constexpr Nibbles nibbles_of(Repertoire r) {
    Nibbles t;
    std::array<std::uint16_t, 8> sets{};
    int count = 0;
    for (unsigned h = 0; h < 16; ++h) {
        std::uint16_t set = 0;
        for (unsigned l = 0; l < 16; ++l)
            if (flagged(r, h * 16 + l)) set = static_cast<std::uint16_t>(set | 1u << l);
        if (set == 0) continue;
        int k = 0;
        while (k < count && sets[static_cast<std::size_t>(k)] != set) ++k;
        if (k == count) {
            if (count == 8) throw "more than eight sets of low nibbles";
            sets[static_cast<std::size_t>(count++)] = set;
        }
        t.hi[h] = static_cast<std::uint8_t>(t.hi[h] | 1u << k);
        for (unsigned l = 0; l < 16; ++l)
            if (set >> l & 1u) t.lo[l] = static_cast<std::uint8_t>(t.lo[l] | 1u << k);
    }
    return t;
}

constexpr std::array<Nibbles, 5> NIBBLES = {nibbles_of(Repertoire::none), nibbles_of(Repertoire::unoa),
                                            nibbles_of(Repertoire::unob), nibbles_of(Repertoire::unoc),
                                            nibbles_of(Repertoire::unow)};

constexpr bool tables_exact(Repertoire r) {
    const Nibbles& t = NIBBLES[static_cast<std::size_t>(r)];
    for (unsigned c = 0; c < 256; ++c)
        if (((t.lo[c % 16] & t.hi[c / 16]) != 0) != flagged(r, c)) return false;
    return true;
}
static_assert(tables_exact(Repertoire::unoa) && tables_exact(Repertoire::unob) && tables_exact(Repertoire::unoc) &&
              tables_exact(Repertoire::unow));

// The bytes from k on, one at a time.
bool bytes_hold(const Nibbles& t, const unsigned char* p, std::size_t k, std::size_t n) {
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

// holds_outside, 32 bytes a step.
__attribute__((target("avx2"))) bool holds_avx2(const Nibbles& t, const unsigned char* p, std::size_t n) {
    const __m256i lo = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.lo.data())));
    const __m256i hi = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.hi.data())));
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

const bool HAS_AVX2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

bool holds_outside(Repertoire r, const unsigned char* p, std::size_t n) {
#if MORVAD_AVX2_SCAN
    if (HAS_AVX2) return holds_avx2(NIBBLES[static_cast<std::size_t>(r)], p, n);
#endif
    return holds_outside_narrow(r, p, n);
}

bool holds_outside_narrow(Repertoire r, const unsigned char* p, std::size_t n) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i lf = bytes_of('\n'), cr = bytes_of('\r');
    auto flags = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), outside_lanes_16(r, v));
    };
    for (; n - k >= 64; k += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(flags(k), flags(k + 16)), _mm_or_si128(flags(k + 32), flags(k + 48)));
        if (_mm_movemask_epi8(any) != 0) return true;
    }
#endif
    return bytes_hold(NIBBLES[static_cast<std::size_t>(r)], p, k, n);
}

}  // namespace morvad::convert
