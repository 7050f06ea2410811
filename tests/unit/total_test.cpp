// Reading numeric values and writing the total.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/total.hpp"

namespace morvad::convert {
namespace {

TEST(Total, ValuesReadAsStrtodReadsThem) {
    const char* texts[] = {"000000000000005", "-00000000005.50", "000000000000.50", "  12", "12,5",  "-",
                           "",                "   ",             "1e3",             "0x1A", "inf",   "nan",
                           ".",               "-0",              "+7",              "1.",   ".5e-2", "\t5",
                           "12345678901234567890", "0.000000000000000000000001", "9007199254740993", "5 "};
    for (const char* t : texts) {
        std::string s(t);
        // strtod stops at the first character it can't use and gives 0 if nothing converts, so
        // "12,5" wants 12 and "-" wants 0.
        double want = std::strtod(s.c_str(), nullptr);
        double got = value_of(s.data(), s.size());
        // NaN never equals itself, so it needs its own check.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << t;
        else
            EXPECT_EQ(got, want) << t;
        // -0 and 0 compare equal; only the sign bit tells "-0" apart.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << t;
    }
    // Only the given bytes count.
    EXPECT_EQ(value_of("123", 2), 12);
}

TEST(Total, TextOfTheTotal) {
    struct Case {
        double total;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {100, "100"}, {10.5, "10.5"}, {-3.25, "-3.25"}, {0.1 + 0.2, "0.300000000000000044"}};
    char buf[TOTAL_TEXT];
    for (const Case& c : cases) {
        // prtCntNum takes no number: it writes the shared cntnum, which must be set first.
        cntnum = c.total;
        prtCntNum(buf);
        EXPECT_STREQ(buf, c.text);
    }
    // This value has 309 digits before the point, so the length shows it is written in full,
    // without an exponent.
    cntnum = 1.7976931348623157e308;  // the largest finite total fits
    prtCntNum(buf);
    EXPECT_EQ(std::strlen(buf), 309u);
}

}  // namespace
}  // namespace morvad::convert
