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

// peek_bytes shows what comes next without delivering it, also where it
// straddles the end of a block (the bytes left are carried in front of the
// next one) or the end of the input; every byte is then delivered once, in
// order, with the line count of plain reading.
TEST(ByteInput, PeekDeliversNothingAndLosesNothing) {
    struct Case {
        std::size_t before;  // bytes read before each peek
        std::size_t size;    // of the whole input
    };
    const Case cases[] = {
        {10, 100},                          // inside one block
        {BUFSIZE - 6, 3 * BUFSIZE},         // the six bytes end the block
        {BUFSIZE - 5, 3 * BUFSIZE},         // five left, one carried over
        {BUFSIZE - 1, 3 * BUFSIZE},         // one left
        {BUFSIZE, 3 * BUFSIZE},             // none left
        {BUFSIZE - 2, BUFSIZE + 3},         // the input ends inside the six
        {BUFSIZE - 2, BUFSIZE},             // the input ends with the block
        {BUFSIZE, BUFSIZE},                 // nothing left at all
    };
    for (const Case& c : cases) {
        std::string in;
        for (std::size_t i = 0; i < c.size; ++i) in += static_cast<char>(i % 7 == 0 ? '\n' : 'a' + i % 26);
        from(in);
        std::string got;
        int lines = 1;
        // Peek at `before` and a block length after it each time: a block
        // joined to carried bytes is straddled again.
        for (std::size_t pos = 0;; ++pos) {
            if (pos == c.before || (pos > c.before && (pos - c.before) % BUFSIZE == 0)) {
                int line = LINENO;
                int n = peek_bytes(6);
                std::size_t want = std::min<std::size_t>(6, c.size - pos);
                ASSERT_EQ(n, static_cast<int>(want)) << c.before << " " << c.size << " at " << pos;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(FBUF + INBUF), want), in.substr(pos, want));
                EXPECT_EQ(LINENO, line);
            }
            int b = FGETC();
            if (FEOF()) break;
            got += static_cast<char>(b);
            if (b == '\n') ++lines;
        }
        EXPECT_EQ(got, in) << c.before << " " << c.size;
        EXPECT_EQ(LINENO, lines);
    }
}

// The output leaves in whole buffers: a full buffer is handed on when the
// next byte comes, so every write but the last holds exactly BUFSIZE bytes.
TEST(ByteOutput, LeavesInWholeBuffers) {
    std::string out;
    from("", &out);
    for (int i = 0; i < BUFSIZE; ++i) CPUT('a');
    EXPECT_EQ(out.size(), 0u);
    CPUT('b');
    EXPECT_EQ(out.size(), static_cast<std::size_t>(BUFSIZE));
    CPUTS("");
    cput_fill('c', 3 * BUFSIZE);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(4 * BUFSIZE));
    cput_block("\0z", 2);  // NUL bytes reach the output
    EXPECT_EQ(out.size(), static_cast<std::size_t>(4 * BUFSIZE));
    CFLUSH();
    EXPECT_EQ(out.size(), static_cast<std::size_t>(BUFSIZE + 3 * BUFSIZE + 3));
    EXPECT_EQ(out.substr(BUFSIZE - 1, 3), "abc");
    EXPECT_EQ(out.substr(out.size() - 2), std::string("\0z", 2));
}

// Every way of writing, mixed, with runs that end at and around the buffer's
// end: after T bytes exactly the whole buffers before the last byte are out.
TEST(ByteOutput, EveryWriterFillsTheBufferToTheEnd) {
    std::string out, want;
    from("", &out);
    static const char text[128 + 16] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned seed = 7;
    for (int step = 0; step < 20000; ++step) {
        seed = seed * 1103515245u + 12345u;
        std::size_t n = (seed >> 8) % 97;
        if (step % 50 == 0) n = static_cast<std::size_t>(BUFSIZE - CLEN);  // up to the end exactly
        switch ((seed >> 4) % 4) {
        case 0:
            for (std::size_t i = 0; i < n; ++i) CPUT('p');
            want.append(n, 'p');
            break;
        case 1:
            cput_fill('f', n);
            want.append(n, 'f');
            break;
        case 2:
            n %= 128;
            cput_text(text, n);
            want.append(text, n);
            break;
        default:
            n %= 128;
            cput_block(text, n);
            want.append(text, n);
            break;
        }
        std::size_t whole = want.empty() ? 0 : (want.size() - 1) / BUFSIZE * BUFSIZE;
        ASSERT_EQ(out.size(), whole) << "step " << step;
    }
    CFLUSH();
    EXPECT_EQ(out, want);
}

// Bytes held from every offset near the buffer's end, up to more than a
// buffer of them: every write but the last stays a whole buffer, the held
// bytes are rewritten where they lie while they fit into one buffer (else the
// hold ends early and they go out as written), and a run that ends in a hold
// writes them all.
TEST(ByteOutput, HeldBytesLeaveInWholeBuffers) {
    for (int before = BUFSIZE - 300; before <= BUFSIZE + 2; ++before) {
        for (int held : {1, 98, 200, BUFSIZE - 1, BUFSIZE, BUFSIZE + 1, 2 * BUFSIZE + 5}) {
            std::string out;
            from("", &out);
            cput_fill('a', static_cast<std::size_t>(before));
            hold_output();
            std::string want(static_cast<std::size_t>(before), 'a');
            for (int i = 0; i < held; i += 50) {
                const std::size_t n = static_cast<std::size_t>(std::min(50, held - i));
                cput_block("hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh", n);
                ASSERT_EQ(out.size() % BUFSIZE, 0u) << before << " " << held;
            }
            want.append(static_cast<std::size_t>(held), 'h');
            unsigned char* at = held_bytes();
            ASSERT_EQ(at != nullptr, held <= BUFSIZE) << before << " " << held;
            if (at != nullptr) {
                at[0] = 'X';
                want[static_cast<std::size_t>(before)] = 'X';
            }
            if (held != 98) {  // else the run ends while held
                release_output();
                const std::size_t whole = (want.size() - 1) / BUFSIZE * BUFSIZE;
                ASSERT_EQ(out.size(), whole) << before << " " << held;
                CPUT('z');
                want += 'z';
            }
            finish_output();
            ASSERT_EQ(out, want) << before << " " << held;
        }
    }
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
    levels::AB(LEVEL_A, LEVEL_B, false);
    EXPECT_TRUE(FEOF());
    EXPECT_EQ(LINENO, lines);
    CFLUSH();
    std::string back;
    from(out, &back);
    levels::BA(LEVEL_A, LEVEL_B, false);
    EXPECT_EQ(LINENO, lines);
}

}  // namespace
}  // namespace morvad::io
