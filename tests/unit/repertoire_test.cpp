// The 16-byte repertoire test of -check against the byte-by-byte one: every
// byte in every lane, under each repertoire, and values of every length
// around the 16-byte boundary; the scan of whole input buffers, and the
// findings of -check where a segment or a value lies across two of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "convert/check.hpp"
#include "convert/repertoire.hpp"
#include "harness.hpp"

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

#if defined(__SSE2__)
TEST(Repertoire, NumberLanesAgreeWithTheByteWiseTest) {
    // Every text of up to six bytes of digits, marks, signs and a letter,
    // without and with a declared decimal mark.
    const char alphabet[] = {'0', '7', '.', ',', '-', 'A', '/'};
    for (char declared : {'\0', '/'}) {
        check_decimal_mark(declared);
        for (std::size_t n = 1; n <= 6; ++n) {
            std::size_t count = 1;
            for (std::size_t k = 0; k < n; ++k) count *= sizeof alphabet;
            for (std::size_t code = 0; code < count; ++code) {
                char text[32] = {};
                for (std::size_t k = 0, c = code; k < n; ++k, c /= sizeof alphabet) text[k] = alphabet[c % sizeof alphabet];
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
                const unsigned digits = digits_16(v);
                ASSERT_EQ(number_lanes(text, n, digits), is_number_text(text, n)) << std::string(text, n) << " " << declared;
            }
        }
    }
    check_decimal_mark('\0');
}
#endif

// Block lengths around the steps of the scans (16, 32, 64 and 128 bytes).
constexpr std::size_t LENGTHS[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 160, 255, 300};

// The separator sets a buffer scan is made for: level A, level B (no
// release character), and a service string advice that makes the line feed
// the terminator (a released one is data).
struct SeparatorSet {
    unsigned char es, cs, st, rc;
};
constexpr SeparatorSet SETS[] = {{'+', ':', '\'', '?'}, {0x1D, 0x1F, 0x1C, 0}, {'+', ':', '\n', '?'}};

// What the scan must flag: a byte outside the repertoire that can be data.
bool must_flag(Repertoire r, const SeparatorSet& s, int c) {
    const bool separator = c == s.es || c == s.cs || c == s.st;
    const bool line_break = c == '\n' || c == '\r';
    const bool never_data = (line_break && (s.rc == 0 || !separator)) || (s.rc == 0 && separator);
    return !never_data && !byte_in(r, static_cast<unsigned char>(c));
}

TEST(Repertoire, BlockScanFlagsEachByteThatCanBeDataOutside) {
    for (auto scan : {holds_flagged, holds_flagged_narrow})
        for (const SeparatorSet& set : SETS)
            for (Repertoire r : ALL) {
                const BlockScan t = block_scan(r, set.es, set.cs, set.st, set.rc);
                for (std::size_t n : LENGTHS)
                    for (int c = 0; c < 256; ++c) {
                        std::string block(n + 64, 'A');
                        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
                            if (n == 0) break;
                            block[at] = static_cast<char>(c);
                            ASSERT_EQ(scan(t, reinterpret_cast<const unsigned char*>(block.data()), n), must_flag(r, set, c))
                                << "repertoire " << static_cast<int>(r) << ", terminator " << int{set.st} << ", byte " << c
                                << " at " << at << " of " << n;
                            block[at] = 'A';
                        }
                        block[n] = static_cast<char>(c);  // behind the block: not looked at
                        ASSERT_FALSE(scan(t, reinterpret_cast<const unsigned char*>(block.data()), n));
                    }
            }
}

// An UNOA interchange of text segments, one a line, over three input
// buffers, with a '#' (in no repertoire of UNOA and UNOB) placed at given
// offsets of the input.
struct Placed {
    std::string input;
    std::vector<int> lines;  // the line of each letter placed
};

Placed interchange_with_sharps(const std::vector<std::size_t>& offsets) {
    std::string in = "UNB+UNOA:3+S+R+200101:1200+1'\nUNH+1+ORDERS:D:96A:UN'\nBGM+220+1'\n";
    std::vector<std::size_t> text_begins;
    while (in.size() < 3 * 16384 + 100) {
        in += "FTX+AAA+++";
        text_begins.push_back(in.size());
        in += std::string(37 + text_begins.size() % 23, 'X') + "'\n";
    }
    in += "UNT+9+1'\nUNZ+1+1'\n";
    Placed p;
    for (std::size_t at : offsets) {
        while (in[at] != 'X') ++at;  // the next byte of a text
        in[at] = '#';
        p.lines.push_back(static_cast<int>(std::count(in.begin(), in.begin() + static_cast<long>(at), '\n')) + 1);
    }
    p.input = in;
    return p;
}

// The character findings of -check on an input, a line each: -au, or with
// `level_b` -bu on its level-B form (which -ab gives the identifier UNOB).
std::vector<std::string> character_findings(const std::string& input, bool level_b = false) {
    const test::Result r = level_b ? test::invoke({"-bu", "-check", "-", "-"}, test::invoke({"-ab", "-", "-"}, input).out)
                                   : test::invoke({"-au", "-check", "-", "-"}, input);
    std::vector<std::string> found;
    std::size_t at = 0;
    for (std::size_t end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = r.err.substr(at, end - at);
        if (line.find("(error 21)") != std::string::npos) found.push_back(line);
    }
    return found;
}

// The finding of a '#' in a text segment.
std::string sharp_at(int line, int component, const char* repertoire) {
    return "Warning: segment 'FTX' at line " + std::to_string(line) + ": element 4, component " +
           std::to_string(component) + ": character 0x23 is not in " + repertoire + " (error 21)";
}

TEST(Repertoire, CheckFindsCharactersInEveryInputBuffer) {
    const std::vector<std::vector<std::size_t>> cases = {
        {100},                                  // in the first buffer only
        {16384 - 1},                            // its last byte
        {16384},                                // the first byte of the second (clean first)
        {16384 - 30, 16384 + 2},                // a segment in both (dirty first)
        {16384 + 40, 2 * 16384 + 5, 3 * 16384 - 50},
        {2 * 16384 - 2},                        // late in the second, the third clean
        {16384 - 1, 16384 + 5},                 // one text across the first two: said once
        {2 * 16384 - 3, 2 * 16384 + 1},         // the same, clean before
    };
    for (const auto& offsets : cases) {
        const Placed p = interchange_with_sharps(offsets);
        for (bool level_b : {false, true}) {
            std::vector<std::string> want;
            for (int line : p.lines) {
                const std::string w = sharp_at(line, 1, level_b ? "UNOB" : "UNOA");
                if (want.empty() || want.back() != w) want.push_back(w);  // once a segment
            }
            EXPECT_EQ(character_findings(p.input, level_b), want) << "first offset " << offsets[0] << (level_b ? " -bu" : "");
        }
    }
}

TEST(Repertoire, CheckSaysOneCharacterASegmentAcrossBuffers) {
    // A text segment whose first component lies in the first buffer (its
    // letter said) and whose second runs on into the next (its letter not).
    for (std::size_t pad = 1; pad < 64; ++pad) {
        std::string in = "UNB+UNOA:3+S+R+200101:1200+1'\nUNH+1+ORDERS:D:96A:UN'\nBGM+220+" + std::string(pad, '1') + "'\n";
        while (in.size() < 16384 + 200) in += "FTX+AAA+++XXXXXXXXXXXX:XXXXXXXXXXXXXXXXXXXXXXXXXXXX'\n";
        const std::size_t begin = in.rfind('\n', 16384) + 1, colon = in.find(':', begin), end = in.find('\'', begin);
        if (!(colon + 1 < 16384 && 16384 + 2 < end)) continue;
        in[colon - 1] = '#';
        in[16384 + 1] = '#';
        const int line = static_cast<int>(std::count(in.begin(), in.begin() + static_cast<long>(begin), '\n')) + 1;
        EXPECT_EQ(character_findings(in + "UNT+9+1'\nUNZ+1+1'\n"), std::vector<std::string>{sharp_at(line, 1, "UNOA")});
        return;
    }
    FAIL() << "no layout puts a second component across the buffers";
}

}  // namespace
}  // namespace morvad::convert
