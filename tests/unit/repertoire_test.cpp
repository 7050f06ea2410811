// The 16-byte repertoire test of -check against the byte-by-byte one: every
// byte in every lane, under each repertoire, and values of every length
// around the 16-byte boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "convert/check.hpp"

namespace morvad::convert {
namespace {

constexpr Repertoire ALL[] = {Repertoire::unoa, Repertoire::unob, Repertoire::unoc, Repertoire::unow};

#if defined(__SSE2__)
TEST(Repertoire, SixteenLanesAgreeWithEachByte) {
    for (Repertoire r : ALL)
        for (int c = 0; c < 256; ++c)
            for (int lane = 0; lane < 16; ++lane) {
                char text[16];
                std::memset(text, 'A', sizeof text);
                text[lane] = static_cast<char>(c);
                const unsigned bad = outside_16(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
                const unsigned want = byte_in(r, static_cast<unsigned char>(c)) ? 0u : 1u << lane;
                ASSERT_EQ(bad, want) << "repertoire " << static_cast<int>(r) << ", byte " << c << ", lane " << lane;
            }
}
#endif

TEST(Repertoire, ValuesOfEveryLength) {
    for (Repertoire r : ALL)
        for (std::size_t n = 1; n <= 40; ++n)
            for (unsigned char c : {'#', '@', 'a', '\x7F', '\x9F', '\xC4'}) {
                std::string text(n + 16, 'A');  // readable behind the value
                text[n - 1] = static_cast<char>(c);
                EXPECT_EQ(in_repertoire(r, text.data(), n), byte_in(r, c)) << static_cast<int>(r) << " " << n;
                text[n - 1] = 'A';
                text[n] = static_cast<char>(c);  // behind the value: not looked at
                EXPECT_TRUE(in_repertoire(r, text.data(), n));
            }
}

}  // namespace
}  // namespace morvad::convert
