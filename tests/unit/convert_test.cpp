// Both converters on single segments, run in-process through the driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"

namespace morvad::test {
namespace {

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The uncompressed message header line of UNH+1+ORDERS:D:96A:UN'.
const std::string UNH_LINE = "UNH1" + sp(13) + "ORDERSD  96AUN" + sp(6) + sp(35) + sp(2) + sp(1);

struct Case {
    std::vector<std::string> args;
    std::string in;
    std::string out;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("-");
        args.push_back("-");
        Result r = invoke(args, c.in);
        EXPECT_EQ(r.status, 0) << c.in;
        EXPECT_EQ(r.out, c.out) << "input: " << c.in;
    }
}

TEST(ToUncompressed, FieldsByTypePresenceAndOptions) {
    check({
        {{"-au"}, "UNH+1+ORDERS:D:96A:UN'\n", UNH_LINE + "\n"},
        {{"-au", "-f"}, "UNH+1+ORDERS:D:96A:UN'\n",
         "UNH1" + sp(13) + "ORDERSD  96AUN-" + sp(5) + "-" + sp(34) + "01-\n"},
        {{"-au", "-f", "-0"}, "UNH+1+ORDERS:D:96A:UN'\n",
         "UNH1" + sp(13) + "ORDERSD  96AUN-" + sp(5) + "-" + sp(34) + "01-\n"},
        {{"-au", "-0"}, "UNT+'", "UNT000000" + sp(14) + "\n"},
        {{"-au"}, "QTY+21:-5.5:PCE'", "QTY21 -" + rep('0', 11) + "5.5PCE\n"},
        // empty numeric fields: -f writes UNCOMPRESSED_ZERO before the 1, absent ones get zeros
        {{"-au", "-f"}, "QTY+::X'", "QTY-  " + sp(14) + "1X  \n"},
        {{"-au", "-f"}, "QTY+A'", "QTYA  " + rep('0', 14) + "1-  \n"},
        {{"-au", "-@", "-M"}, "UNS+D'", "UNSD@\r\n"},
        // released separators count one byte each
        {{"-au"}, "FTX+A?+B'", "FTXA+B" + sp(365) + "\n"},
        // a value longer than its field is written whole
        {{"-au"}, "UNS+ABCD'", "UNSABCD\n"},
        // lower-case tag written from the definition
        {{"-au"}, "uns+D'", "UNSD\n"},
        // two segments without a line break, and an extra component
        {{"-au"}, "UNS+D'UNS+S'", "UNSD\nUNSS\n"},
        {{"-au"}, "UNT+3+1+XY'", "UNT0000031" + sp(13) + "\n"},
        {{"-au"}, "DTM+137:20240101:102:9+X'", "DTM137" "20240101" + sp(27) + "102\n"},
        {{"-au"}, "BGM+X+Y'", "BGMX" + sp(2) + sp(3 + 3 + 35) + "Y" + sp(34) + sp(6) + "\n"},
        // a line break after the tag is skipped
        {{"-au"}, "UNS\n+D'", "UNSD\n"},
        // end of input inside a value: the value ends there, the rest is absent
        {{"-au"}, "DTM+137:2024", "DTM1372024" + sp(31) + sp(3) + "\n"},
        {{"-au"}, "DTM+137:20?", "DTM13720" + sp(33) + sp(3) + "\n"},
        // level B: NUL is data, + : ' ? are data
        {{"-bu"}, std::string("FTX\x1d" "A\0'?\x1c", 10), std::string("FTXA\0'?", 7) + sp(365) + "\n"},
    });
}

TEST(ToUncompressed, OverlongValueIsKeptWhole) {
    std::string big(100000, 'x');
    big[0] = '-';
    check({{{"-au"}, "QTY+21:" + big + ":PCE'\n", "QTY21 " + big + "PCE\n"}});
}

TEST(ToCompressed, TrimmingZeroSuppressionAndFills) {
    std::string qty = "QTY21 ";
    check({
        {{"-ua"}, UNH_LINE + "\n", "UNH+1+ORDERS:D:96A:UN'\n"},
        {{"-ua", "-f"}, UNH_LINE + "\n", "UNH+1+ORDERS:D:96A:UN:-+-+1:-'\n"},
        {{"-ua"}, "UNH1" + sp(13) + "ORDERSD  96AUN" + sp(41) + "00 \n", "UNH+1+ORDERS:D:96A:UN++0'\n"},
        {{"-ua"}, qty + "000000000000005PCE\n", "QTY+21:5:PCE'\n"},
        {{"-ua"}, qty + "-00000000005.50PCE\n", "QTY+21:-5.50:PCE'\n"},
        {{"-ua"}, qty + rep('0', 15) + sp(3) + "\n", "QTY+21:0'\n"},
        {{"-ua"}, qty + sp(15) + sp(3) + "\n", "QTY+21'\n"},
        {{"-ua", "-f"}, qty + sp(15) + sp(3) + "\n", "QTY+21:1:-'\n"},
        {{"-ua"}, qty + "000000000000.50PCE\n", "QTY+21:0.50:PCE'\n"},
        {{"-ua"}, qty + "-" + sp(14) + "PCE\n", "QTY+21:-:PCE'\n"},
        {{"-ua"}, "UST  \n", "UST+  '\n"},
        {{"-ua"}, "UST01\n", "UST+01'\n"},
        {{"-ua"}, "FTXAAA" + sp(12) + "O'NEIL+SONS: 50% OFF?" + sp(49) + sp(283) + "\n",
         "FTX+AAA+++O?'NEIL?+SONS?: 50% OFF?\?'\n"},
        {{"-ub"}, "FTXAAA" + sp(12) + "O'NEIL+SONS: 50% OFF?" + sp(49) + sp(283) + "\n",
         "FTX\x1d" "AAA\x1d\x1d\x1dO'NEIL+SONS: 50% OFF?\x1c\n"},
        {{"-ub"}, qty + "000000000000005PCE\n", "QTY\x1d" "21\x1f" "5\x1f" "PCE\x1c\n"},
        {{"-ua", "-@", "-M"}, "UNSD\n", "UNS+D'@\r\n"},
        // a line broken inside a field ends the segment there
        {{"-ua"}, qty + "0000000000\n00005PCE\n", "QTY+21:0'\n"},
        // trailing spaces lost on the last field
        {{"-ua"}, "UNSD\nUNSS\n", "UNS+D'\nUNS+S'\n"},
        {{"-ua"}, "UNS\nUNSS\n", "UNS'\nUNS+S'\n"},
        // end of input: what was read stays, nothing is invented
        {{"-ua"}, qty + "00000005", "QTY+21:5'\n"},
        {{"-ua"}, "UNSD", "UNS+D'\n"},
    });
}

TEST(ToCompressed, LevelBSeparatorsInDataAreLeftOutWithAWarning) {
    Result r = invoke({"-ub", "-", "-"}, "FTXAAA" + sp(12) + "A\x1d" "B" + sp(67) + sp(283) + "\n");
    EXPECT_EQ(r.out, "FTX\x1d" "AAA\x1d\x1d\x1d" "AB\x1c\n");
    EXPECT_EQ(r.err, summary("level B - ", "uncompressed to compressed") +
                         "Warning: 1 byte of data left out at line 1 (no way to write separators or NUL at this level)\n");
}

TEST(Total, NumWritesTheMessageTotalIntoTheCountSegment) {
    std::string unh = "UNH+1+ORDERS:D:96A:UN'\n";
    check({
        {{"-au", "-num"}, unh + "QTY+21:5'\nQTY+21:7'\nCNT+2:1'\n",
         UNH_LINE + "\nQTY21 " + rep('0', 14) + "5   \nQTY21 " + rep('0', 14) + "7   \nCNT2  " +
             rep('0', 16) + "12   \n"},
        {{"-au", "-num"}, unh + "CNT+2'\n", UNH_LINE + "\nCNT2  " + rep('0', 18) + "   \n"},
        {{"-au", "-num"}, unh + "QTY+21:-3.5'\nCNT+2'\n",
         UNH_LINE + "\nQTY21 -" + rep('0', 11) + "3.5   \nCNT2  -" + rep('0', 14) + "3.5   \n"},
        {{"-au", "-num"}, unh + "QTY+21:5'\nCNT+2:1'\nCNT+2:1'\n",
         UNH_LINE + "\nQTY21 " + rep('0', 14) + "5   \nCNT2  " + rep('0', 17) + "5   \nCNT2  " +
             rep('0', 16) + "10   \n"},
    });
    std::string qty5 = "QTY21 000000000000005   \n", qty7 = "QTY21 000000000000007   \n";
    std::string cnt = "CNTNUM000000000000000001   \n";
    check({
        {{"-ua", "-num"}, UNH_LINE + "\n" + qty5 + qty7 + cnt + cnt,
         "UNH+1+ORDERS:D:96A:UN'\nQTY+21:5'\nQTY+21:7'\nCNT+NUM:12'\nCNT+NUM:24'\n"},
        {{"-ua", "-num"}, UNH_LINE + "\n" + qty5 + "CNT2  000000000000000001   \n",
         "UNH+1+ORDERS:D:96A:UN'\nQTY+21:5'\nCNT+2:1'\n"},
    });
}

}  // namespace
}  // namespace morvad::test
