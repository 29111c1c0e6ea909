#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/number_parsing.h"
#include "core/option_numbers.h"

namespace zembro {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Texts that a setting could be given, and what each reads as: the whole
// text one plain decimal number, or nothing.
TEST(ReadOptionNumber, TakesOnlyAWholeDecimalNumber) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"12.5", 12.5},     {"-3", -3},         {"+7", 7},          {".5", 0.5},        {"5.", 5},
        {"1.5E2", 150},     {"2e-1", 0.2},      {" 40\t", 40},      {"0", 0},           {"1e+3", 1000},
        {"0x10", {}},       {"0X1p4", {}},      {"inf", {}},        {"-inf", {}},       {"Infinity", {}},
        {"nan", {}},        {"NaN", {}},        {"12,5", {}},       {"5%", {}},         {"", {}},
        {" ", {}},          {"1.2.3", {}},      {"2.4GHz", {}},     {"1.5d2", {}},      {"3E", {}},
        {"3e+", {}},        {".", {}},          {"-", {}},          {"+-1", {}},        {"2 4", {}},
        {"1e5x", {}},       {"0b101", {}},      {"1_000", {}},      {"\n1", {}},        {"e5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        const std::optional<double> read = ReadOptionNumber(c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.expected);
        }
    }
}

// Beyond a double's range a number is still a number, an infinity or a zero
// of its sign, for the range check to refuse or take; -0 keeps its sign.
TEST(ReadOptionNumber, NumbersBeyondADoublesRangeKeepTheirSignAndSize) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1e999", Inf},
        {"-1E999", -Inf},
        {"12345678901234567890e300", Inf},
        {"1e99999999999999999999999", Inf},
        {"1e-999", 0.0},
        {"-1e-999", -0.0},
        {"0.0001e-400", 0.0},
        {"1000e-326", 1e-323},
        {"0e99999", 0.0},
        {"-0", -0.0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = ReadOptionNumber(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.expected);
        EXPECT_EQ(std::signbit(*read), std::signbit(c.expected));
    }
    // A long run of zeros before the first digit is an underflow, not an overflow.
    EXPECT_EQ(ReadOptionNumber("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(ReadOptionNumber("1" + std::string(400, '0')), Inf);
}

// Every text the strict rule takes, the design texts' rule reads the same:
// a setting's text that becomes a design text (a source resistance) means
// the same number on both sides.
TEST(ReadOptionNumber, AgreesWithTheDesignTextsRuleWhereItTakesATextAtAll) {
    for (const char* text : {"12.5", "-3", "+7", ".5", "5.", "1.5E2", "2e-1", "50", "1e999", "-1e-999", "0.1"}) {
        SCOPED_TRACE(text);
        const double strict = *ReadOptionNumber(text);
        EXPECT_EQ(strict, ParseLeadingNumber(text));
        EXPECT_EQ(std::signbit(strict), std::signbit(ParseLeadingNumber(text)));
    }
}

TEST(ReadOptionCount, TakesDecimalDigitsUpTo64Bits) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"0", 0},
        {"10000", 10000},
        {" 7 ", 7},
        {"007", 7},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", {}},
        {"99999999999999999999999", {}},
        {"-0", {}},
        {"-1", {}},
        {"+1", {}},
        {"0x10", {}},
        {"1e3", {}},
        {"1.0", {}},
        {"12,5", {}},
        {"5%", {}},
        {"inf", {}},
        {"nan", {}},
        {"", {}},
        {"1 000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(ReadOptionCount(c.text), c.expected);
    }
}

TEST(ReadOptionInteger, TakesSignedDecimalDigitsWithinASigned64BitInteger) {
    const struct {
        const char* text;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"4", 4},
        {"-2", -2},
        {"+3", 3},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"18446744073709551616", {}},
        {"0x4", {}},
        {"4.0", {}},
        {"4e0", {}},
        {"inf", {}},
        {"", {}},
        {"-", {}},
        {"4x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(ReadOptionInteger(c.text), c.expected);
    }
}

}  // namespace
}  // namespace zembro
