#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/number_parsing.h"

namespace zembro {
namespace {

TEST(ParseLeadingNumber, ReadsTheLeadingNumberAsTheInputBoxesDo) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"2.5", 2.5},      {" 2 4 5", 245},     {"24 and 57", 24},  {"1,5", 1},
        {",5", 0},         {"", 0},             {"abc", 0},         {"-3", -3},
        {".5", 0.5},       {"1.5E2", 150},      {"1.2.3", 1.2},     {"2.4GHz", 2.4},
        {"+7", 7},         {"\t1\n2", 12},      {"1.5d2", 150},     {"2e-1", 0.2},
        {"5.", 5},         {"-.25", -0.25},     {"3E", 3},          {"3e+", 3},
        {"&H10", 0},       {".", 0},            {"-", 0},           {"12.5 Ohm", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // Exact: the prefix is read as one correctly rounded decimal number.
        EXPECT_EQ(ParseLeadingNumber(c.text), c.expected);
    }
}

TEST(ParseLeadingNumber, NumbersBeyondTheRangeOfADoubleReadAsInfinityOrZero) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ParseLeadingNumber("1e999"), inf);
    EXPECT_EQ(ParseLeadingNumber("-1E999"), -inf);
    EXPECT_EQ(ParseLeadingNumber("12345678901234567890e300"), inf);
    EXPECT_EQ(ParseLeadingNumber("1e99999999999999999999999"), inf);
    EXPECT_EQ(ParseLeadingNumber("1e-999"), 0.0);
    EXPECT_EQ(ParseLeadingNumber("0.0001e-400"), 0.0);
    EXPECT_EQ(ParseLeadingNumber("0e99999"), 0.0);
    EXPECT_EQ(ParseLeadingNumber("1.7976931348623157e308"), std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace zembro
