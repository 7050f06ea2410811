// -utf8: the character count, and round trips of text in characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "harness.hpp"
#include "io/utf8.hpp"

namespace morvad::test {
namespace {

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The text with 16 readable bytes behind it, as the counting reads whole steps.
std::string spare(std::string s) { return s + std::string(16, '\0'); }

struct CountCase {
    const char* name;
    std::string text;
    std::size_t chars;
    bool malformed;
};

const std::vector<CountCase> COUNT_CASES = {
    {"ascii", "abc", 3, false},
    {"two bytes", "\xc3\xa9", 1, false},
    {"three bytes", "\xe2\x82\xac", 1, false},
    {"four bytes", "\xf0\x9f\x98\x80", 1, false},
    {"mixed", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z", 5, false},
    {"lowest lead C2", "\xc2\x80", 1, false},
    {"highest F4", "\xf4\x8f\xbf\xbf", 1, false},
    {"continuation alone", "\x80", 1, true},
    {"overlong C0", "\xc0\xaf", 2, true},
    {"overlong C1", "\xc1\xbf", 2, true},
    {"overlong E0", "\xe0\x80\xaf", 3, true},
    {"overlong F0", "\xf0\x80\x80\xaf", 4, true},
    {"surrogate", "\xed\xa0\x80", 3, true},
    {"last before surrogates", "\xed\x9f\xbf", 1, false},
    {"past 10FFFF", "\xf4\x90\x80\x80", 4, true},
    {"F5 and up", "\xf5\xff", 2, true},
    {"cut at the end", "a\xe2\x82", 3, true},
    {"cut by ASCII", "\xe2\x82z", 3, true},
    {"cut by a lead", "\xe2\xc3\xa9", 2, true},
    {"four cut after three", "\xf0\x9f\x98z", 4, true},
    {"latin-1", "M\xfcller", 6, true},
};

TEST(Utf8, CountsCharactersByTheRule) {
    for (const CountCase& c : COUNT_CASES) {
        std::string t = spare(c.text);
        bool bad = false;
        std::size_t extra = io::continuation_bytes(bytes(t), c.text.size(), &bad);
        EXPECT_EQ(c.text.size() - extra, c.chars) << c.name;
        EXPECT_EQ(bad, c.malformed) << c.name;
        bool high = false;
        for (char ch : c.text) high = high || static_cast<unsigned char>(ch) >= 0x80;
        EXPECT_EQ(io::has_high(bytes(t), c.text.size()), high) << c.name;
        bad = false;
        EXPECT_EQ(io::char_span(bytes(t), c.text.size(), c.chars, &bad), c.text.size()) << c.name;
        EXPECT_EQ(io::char_span(bytes(t), c.text.size(), c.chars + 2, &bad), c.text.size() + 2) << c.name;
    }
}

// The three ways of counting agree on any bytes: the count over a buffer,
// the count fed a byte at a time, and the span of that many characters.
TEST(Utf8, CountsAgreeOnRandomBytes) {
    std::mt19937 rng(5);
    const unsigned char pool[] = {'a', ' ', 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xdf,
                                  0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf3, 0xf4, 0xf5, 0xff};
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        std::size_t n = rng() % 12;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(pool[rng() % sizeof pool]);
        std::string t = spare(s);
        bool bad = false;
        std::size_t chars = s.size() - io::continuation_bytes(bytes(t), s.size(), &bad);
        io::CharCount fed;
        for (char c : s) fed.feed(static_cast<unsigned char>(c));
        fed.finish();
        ASSERT_EQ(fed.chars, chars) << testing::PrintToString(s);
        ASSERT_EQ(fed.malformed, bad) << testing::PrintToString(s);
        bool bad_span = false;
        ASSERT_EQ(io::char_span(bytes(t), s.size(), chars, &bad_span), s.size()) << testing::PrintToString(s);
        ASSERT_EQ(bad_span, bad) << testing::PrintToString(s);
    }
}

// ---------------------------------------------------------------- round trips

// Values of up to `width` characters drawn from ASCII, accented, Korean and
// four-byte characters and the separators that need the release character.
std::string value(std::mt19937& rng, std::size_t width) {
    static const std::vector<std::string> chars = {
        "a", "Z", "7", " ", "\xc3\xa9", "\xc3\x9f", "\xc5\x82", "\xe2\x82\xac", "\xed\x95\x9c", "\xea\xb5\xad",
        "\xf0\x9f\x98\x80", "?+", "?:", "?'", "??"};
    std::string v;
    std::size_t n = 1 + rng() % width;
    for (std::size_t i = 0; i < n; ++i) v += chars[rng() % chars.size()];
    while (!v.empty() && v.back() == ' ') v.pop_back();  // normal form: no trailing blanks
    return v.empty() ? "x" : v;
}

// Lines of ZZZ (A5:A17+A35+A70:A3) with values that fit in characters,
// several times the input buffer, so that characters straddle its ends.
std::string text_interchange() {
    std::mt19937 rng(11);
    std::string in;
    while (in.size() < 70000) {
        in += "ZZZ+";
        in += value(rng, 5);
        for (auto [mark, width] : {std::pair{':', 17}, std::pair{'+', 35}, std::pair{'+', 70}}) {
            in += mark;
            in += value(rng, static_cast<std::size_t>(width));
        }
        if (rng() % 2) {
            in += ':';
            in += value(rng, 3);
        }
        in += "'\n";
    }
    return in;
}

// The characters of a line that is UTF-8.
std::size_t characters(const std::string& line) {
    std::size_t n = 0;
    for (char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

struct Defs {
    std::string path;
    Defs() {
        path = temp_path("utf8_defs.txt").string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("ZZZ++A5:A17+A35+A70:A3'\n", f);
        std::fclose(f);
    }
    ~Defs() { std::remove(path.c_str()); }
};

TEST(Utf8, RoundTripsAtLevelAAndB) {
    Defs defs;
    const std::string in = text_interchange();
    Result u = invoke({"-au", "-utf8", "-T", defs.path, "-", "-"}, in);
    ASSERT_EQ(u.status, 0);
    EXPECT_EQ(u.err, summary("level A - ", "compressed to uncompressed"));
    std::size_t lines = 0;
    for (std::size_t b = 0, e; b < u.out.size(); b = e + 1, ++lines) {
        e = u.out.find('\n', b);
        ASSERT_EQ(characters(u.out.substr(b, e - b)), 3u + 5 + 17 + 35 + 70 + 3) << "line " << lines + 1;
    }
    Result a = invoke({"-ua", "-utf8", "-T", defs.path, "-", "-"}, u.out);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.err, summary("level A - ", "uncompressed to compressed"));
    EXPECT_EQ(a.out, in);

    // Level B: the same values, no release character.
    const std::string level_b = invoke({"-ab", "-", "-"}, in).out;
    Result bu = invoke({"-bu", "-utf8", "-T", defs.path, "-", "-"}, level_b);
    ASSERT_EQ(bu.status, 0);
    EXPECT_EQ(bu.out, u.out);
    Result b = invoke({"-ub", "-utf8", "-T", defs.path, "-", "-"}, bu.out);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.out, level_b);
}

// A file made without -utf8 converts back without it, whatever its text.
TEST(Utf8, BytesStillRoundTripWithoutIt) {
    Defs defs;
    std::string in;
    for (int i = 0; i < 40; ++i) in += "ZZZ+\xc3\xa9\xc3\xa9:\xe2\x82\xac+M\xfcller'\n";
    Result u = invoke({"-au", "-T", defs.path, "-", "-"}, in);
    ASSERT_EQ(u.status, 0);
    EXPECT_EQ(u.out.substr(0, u.out.find('\n')).size(), 3u + 5 + 17 + 35 + 70 + 3);
    Result a = invoke({"-ua", "-T", defs.path, "-", "-"}, u.out);
    EXPECT_EQ(a.out, in);
}

}  // namespace
}  // namespace morvad::test
