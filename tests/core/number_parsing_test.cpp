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

// How much of a text the rule reads: the length up to the number's last
// character in the text as typed, and whether anything but blanks is left.
TEST(ReadLeadingNumber, TellsHowMuchOfTheTextTheNumberTook) {
    struct Case {
        const char* text;
        double value;
        std::size_t length;
        bool whole;
    };
    const Case cases[] = {
        // Read whole: the number, blanks around and inside it.
        {"2", 2, 1, true},              {"  12.5 ", 12.5, 6, true},   {" 2 4 5", 245, 6, true},
        {"5.", 5, 2, true},             {"-.25", -0.25, 4, true},     {"1.5E2", 150, 5, true},
        {"2 e -1", 0.2, 6, true},       {"\t1\n2\n", 12, 4, true},    {"0e99999", 0, 7, true},
        {"-0", -0.0, 2, true},          {"1e999", std::numeric_limits<double>::infinity(), 5, true},
        // Read in part: characters after the number.
        {"2,5", 2, 1, false},           {"4,5", 4, 1, false},         {"2.4GHz", 2.4, 3, false},
        {"12.5 Ohm", 12.5, 4, false},   {"1.2.3", 1.2, 3, false},     {"3E", 3, 1, false},
        {"3e+", 3, 1, false},           {"-1 nH", -1, 2, false},      {"0,0", 0, 1, false},
        // No number at all.
        {"", 0, 0, false},              {"   ", 0, 0, false},         {"abc", 0, 0, false},
        {",5", 0, 0, false},            {"-", 0, 0, false},           {".", 0, 0, false},
        {"&H10", 0, 0, false},          {"+ x", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        const LeadingNumber reading = ReadLeadingNumber(c.text);
        EXPECT_EQ(reading.Value, c.value);
        EXPECT_EQ(std::signbit(reading.Value), std::signbit(c.value));
        EXPECT_EQ(reading.Length, c.length);
        EXPECT_EQ(reading.Whole(), c.whole);
        EXPECT_EQ(reading.HasNumber(), c.length > 0);
        // The reading is the rule itself: the same value as ParseLeadingNumber.
        const double parsed = ParseLeadingNumber(c.text);
        EXPECT_EQ(parsed, reading.Value);
        EXPECT_EQ(std::signbit(parsed), std::signbit(reading.Value));
        // What the number took reads as the whole text does.
        if (reading.HasNumber()) {
            const std::string taken = std::string(c.text).substr(0, reading.Length);
            EXPECT_EQ(ParseLeadingNumber(taken), reading.Value);
            EXPECT_TRUE(ReadLeadingNumber(taken).Whole());
        }
    }
}

}  // namespace
}  // namespace zembro
