// The compressed segment writer: separators are held until what follows them
// is known, so that empty trailing components and elements disappear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/writer.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::convert {
namespace {

// Level B spelling of a level A text: + : ' become 0x1D 0x1F 0x1C.
std::string to_b(std::string s) {
    for (char& c : s) {
        if (c == '+') c = 0x1D;
        else if (c == ':') c = 0x1F;
        else if (c == '\'') c = 0x1C;
    }
    return s;
}

// The sink holds the address of out, so a Writer must stay where it was built while it is in use.
// Separators still pending live in the writer module, not here: use one Writer at a time, as
// building another resets both the output and the pending text.
struct Writer {
    std::string out;
    Seps seps;
    explicit Writer(const Seps& s) : seps(s) {
        io::reset(io::Source{}, io::Sink{nullptr, &out, "-", false});
        reset_writer();
    }
    // Hand over one piece; returns what this call wrote.
    std::string put(const std::string& piece) {
        std::size_t before = out.size();
        cprintf_piece(seps, piece.data(), piece.size());
        // Flushed before the substr, so that bytes still buffered count for this call and not for
        // the next one.
        io::CFLUSH();
        return out.substr(before);
    }
    std::string flush() {
        std::size_t before = out.size();
        cprintf_flush(seps);
        io::CFLUSH();
        return out.substr(before);
    }
};

TEST(Writer, OneCharacterPerCallHoldsSeparatorsUntilTheirSuccessor) {
    struct Step {
        const char* piece;
        const char* written;
    };
    // After "A+B" three ':' and three '+' are held and nothing is written; the terminator drops
    // all six, so the last call writes only "'".
    const Step steps[] = {{"A", "A"}, {"+", ""}, {"B", "+B"}, {":", ""}, {":", ""},
                          {":", ""},  {"+", ""}, {"+", ""},   {"+", ""}, {"'", "'"}};
    for (const Seps& seps : {LEVEL_A, LEVEL_B}) {
        Writer w(seps);
        for (const Step& s : steps) {
            // The steps are spelled for level A; es tells the levels apart, and to_b translates
            // both the piece and the expected output.
            std::string piece = seps.es == '+' ? s.piece : to_b(s.piece);
            std::string want = seps.es == '+' ? s.written : to_b(s.written);
            EXPECT_EQ(w.put(piece), want) << "piece " << s.piece;
        }
        EXPECT_EQ(w.out, seps.es == '+' ? "A+B'" : to_b("A+B'"));
    }
}

TEST(Writer, SegmentsComeOutWithoutTrailingEmptyPositions) {
    struct Case {
        std::vector<std::string> pieces;
        std::string out;
        // False where the pieces have release pairs: level B has no release character, and to_b
        // would turn the ':' of "?:" into a separator byte.
        bool level_b_too;
    };
    // One piece for each character. A release pair must reach the writer as a single piece, so
    // those cases list their pieces by hand.
    auto chars = [](const std::string& s) {
        std::vector<std::string> v;
        for (char c : s) v.emplace_back(1, c);
        return v;
    };
    const std::vector<Case> cases = {
        {chars("FTX+AAA+++X'"), "FTX+AAA+++X'", true},
        {chars("TST+:+:X'"), "TST++:X'", true},
        {chars("TST+A::+:::+'"), "TST+A'", true},
        {chars("TST++'"), "TST'", true},
        {{"T", "S", "T", "+", "A", "?:", ":", "'"}, "TST+A?:'", false},
        {{"T", "S", "T", "+", "A", "?:", ":", ":", "+", "B", "'"}, "TST+A?:+B'", false},
        {{"T", "S", "T", "+", "A", "?\?", "+", "+", "'"}, "TST+A?\?'", false},
        {{"Q", "T", "Y", "+"}, "QTY+", true},  // held separators are written at the flush
        {{"A", "'", "@", "\r", "\n"}, "A'@\r\n", true},
        {{"A", "+", std::string(1, '\0'), "B", "'"}, "A+B'", true},  // a NUL byte adds nothing
        {{"A", "+", "+", ":", ":", "+"}, "A+++", true},  // flush drops ':' before '+'
    };
    for (const Case& c : cases) {
        for (const Seps& seps : {LEVEL_A, LEVEL_B}) {
            if (seps.es != '+' && !c.level_b_too) continue;
            Writer w(seps);
            for (const std::string& p : c.pieces) w.put(seps.es == '+' ? p : to_b(p));
            // Needed for the cases that end without a terminator: the '+' of "QTY+" is still held
            // after the last put.
            w.flush();
            EXPECT_EQ(w.out, seps.es == '+' ? c.out : to_b(c.out)) << c.out;
        }
    }
}

TEST(Writer, LevelAPunctuationIsDataAtLevelB) {
    Writer w(LEVEL_B);
    // Only 0x1D and 0x1F act as separators here: the first is written once '+' follows as data,
    // the last is dropped by 0x1C.
    for (const char* p : {"T", "\x1d", "+", ":", "'", "?", "\x1f", "\x1c"}) w.put(p);
    EXPECT_EQ(w.out, "T\x1d+:'?\x1c");
}

TEST(Writer, ReleasedPairWithoutReleaseCharacterAddsNothing) {
    Writer w(LEVEL_B);
    w.put("A");
    // The length is given because the piece starts with a NUL, which would end a plain literal at
    // once.
    w.put(std::string("\0\x1d", 2));
    w.put("\x1c");
    EXPECT_EQ(w.out, "A\x1c");
}

TEST(Writer, FlushAsFirstCallWritesNothing) {
    Writer w(LEVEL_A);
    EXPECT_EQ(w.flush(), "");
}

TEST(Writer, PendingTextIsBoundedAt16384) {
    // Separators with nothing after them pile up; 16384 pass, one more is fatal.
    Writer w(LEVEL_A);
    // The bound counts held text across calls: this one call fills it exactly, and the single '+'
    // below is number 16385.
    std::string plus(PENDING_MAX, '+');
    w.put(plus);
    EXPECT_EQ(MAXL_CPRINTF, PENDING_MAX);
    EXPECT_THROW(w.put("+"), RunEnd);
}

}  // namespace
}  // namespace morvad::convert
