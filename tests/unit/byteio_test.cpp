// Buffered byte input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "io/byteio.hpp"
#include "io/settings.hpp"
#include "levels/transliterate.hpp"

namespace morvad::io {
namespace {

// The input outlives every read of it.
void from(const std::string& input, std::string* out = nullptr) {
    static std::string in;
    in = input;
    Source src;
    src.mem = reinterpret_cast<const unsigned char*>(in.data());
    src.mem_len = in.size();
    reset(src, Sink{nullptr, out, "-", false});
}

TEST(ByteInput, EmptyInputEndsAtOnce) {
    from("");
    EXPECT_TRUE(FEOF());  // before the first read too
    EXPECT_EQ(FGETC(), EOF_VALUE);
    EXPECT_TRUE(FEOF());
    EXPECT_EQ(LINENO, 1);
}

TEST(ByteInput, ExactlyOneBufferThenEnd) {
    std::string in(BUFSIZE, 'x');
    from(in);
    for (int i = 0; i < BUFSIZE; ++i) {
        ASSERT_EQ(FGETC(), 'x');
        ASSERT_FALSE(FEOF());
    }
    EXPECT_EQ(FGETC(), EOF_VALUE);
    EXPECT_TRUE(FEOF());
    EXPECT_EQ(FGETC(), EOF_VALUE);  // and again
    EXPECT_TRUE(FEOF());
}

TEST(ByteInput, DataByte1AIsNotTheEnd) {
    from("a\x1a" "b");
    EXPECT_EQ(FGETC(), 'a');
    EXPECT_EQ(FGETC(), 26);
    EXPECT_FALSE(FEOF());
    EXPECT_EQ(FGETC(), 'b');
    EXPECT_EQ(FGETC(), EOF_VALUE);
    EXPECT_TRUE(FEOF());
}

TEST(ByteInput, LineNumberCountsDeliveredLineFeeds) {
    from("a\nb\nc\n");
    while (FGETC() != EOF_VALUE || !FEOF()) {
    }
    EXPECT_EQ(LINENO, 4);
}

TEST(ByteOutput, LeavesIn16383ByteChunks) {
    std::string out;
    from("", &out);
    for (int i = 0; i < BUFSIZE - 1; ++i) CPUT('a');
    EXPECT_EQ(out.size(), 0u);
    CPUT('b');
    EXPECT_EQ(out.size(), static_cast<std::size_t>(BUFSIZE - 1));
    CPUTS("");
    cput_fill('c', 3 * BUFSIZE);
    cput_block("\0z", 2);  // NUL bytes reach the output
    CFLUSH();
    EXPECT_EQ(out.size(), static_cast<std::size_t>(BUFSIZE + 3 * BUFSIZE + 2));
    EXPECT_EQ(out.substr(BUFSIZE - 1, 2), "bc");
    EXPECT_EQ(out.substr(out.size() - 2), std::string("\0z", 2));
}

// The block paths of -ab and -ba count the line feeds they pass over, also
// when a stop byte (release character, header pattern) ends a block early.
TEST(ByteInput, LineNumberAfterTransliteration) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += std::string(static_cast<std::size_t>(i % 37), 'x') + "\n";
        if (i % 5 == 0) text += "A?+B";
        if (i % 7 == 0) text += "UNB+UNO";
        if (i % 11 == 0) text += "UNH+1'\n";
        if (i % 13 == 0) text += "?\n";  // a released line feed is a line feed too
    }
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    std::string out;
    from(text, &out);
    levels::AB(LEVEL_A, LEVEL_B);
    EXPECT_TRUE(FEOF());
    EXPECT_EQ(LINENO, lines);
    CFLUSH();
    std::string back;
    from(out, &back);
    levels::BA(LEVEL_A, LEVEL_B);
    EXPECT_EQ(LINENO, lines);
}

}  // namespace
}  // namespace morvad::io
