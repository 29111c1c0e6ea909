#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_parsing.h"
#include "report/format_pattern.h"

namespace zembro {
namespace {

TEST(FormatPattern, FollowsItsSixRules) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        // The report's own examples.
        {25, "###.##", "25."},
        {0.125, "###.##", ".13"},
        {0.5, "##.####", ".5"},
        {0.0625, "#0.###", "0.063"},
        {2, "#0.###", "2."},
        {0.5, "#0.###", "0.5"},
        {1.5, "##.###", "1.5"},
        // Whole numbers.
        {4, "##", "4"},
        {10, "##", "10"},
        {2.5, "##", "3"},
        {0, "##", "0"},
        // A zero integer part: "0" before the point only for a 0 placeholder.
        {0.5, "###.##", ".5"},
        {0.0004, "#0.###", "0."},
        {0.0004, "##.###", "."},
        {66.666666666666657, "###.##", "66.67"},
        // A large value is written in full, never truncated.
        {123456.7, "#0.####", "123456.7"},
        {1e20, "#0.####", "100000000000000000000."},
        // Carries through the point.
        {9.99996, "#0.####", "10."},
        {0.99995, "###.##", "1."},
        {99.9999, "##.###", "100."},
        // Negative values.
        {-1.25, "#0.###", "-1.25"},
        {-0.125, "###.##", "-.13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatPattern(c.value, c.pattern), c.expected);
    }
}

// The decimal text a user reads for a double is rounded, halves away from
// zero, whatever the binary value underneath: printf rounds these the other way.
TEST(FormatPattern, RoundsDecimalHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {0.125, "###.##", ".13"},     // exactly half in binary; printf gives 0.12
        {2.675, "#0.###", "2.675"},
        {2.675, "###.##", "2.68"},     // 2.67499999... in binary
        {1.0005, "#0.###", "1.001"},  // 1.000499999... in binary
        {0.00015, "#0.####", "0.0002"},
        {1.00005, "##.####", "1.0001"},
        {0.045, "###.##", ".05"},      // 0.04499999... in binary
        {-2.675, "###.##", "-2.68"},
        {0.12349, "#0.###", "0.123"},  // below the half stays down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatPattern(c.value, c.pattern), c.expected);
    }
}

// --- the rule written the plain way, to hold the formatter against

const char* const AllPatterns[] = {"##", "###.##", "##.####", "##.###", "#0.####", "#0.###"};

// Rounds a decimal text given as its integer and fraction digits at the
// pattern's decimals, halves away from zero, and lays it out as the report
// does; every step on whole strings.
std::string RoundDecimalText(bool negative, std::string integer, std::string fraction, std::string_view pattern) {
    const std::size_t point = pattern.find('.');
    const std::size_t decimals = point == std::string_view::npos ? 0 : pattern.size() - point - 1;
    if (fraction.size() > decimals) {
        const bool up = fraction[decimals] >= '5';
        fraction.erase(decimals);
        // The kept digits as one number, with a leading 0 to take a carry.
        std::string number = "0" + integer + fraction;
        if (up) {
            std::size_t i = number.size();
            while (number[--i] == '9') number[i] = '0';
            number[i] = static_cast<char>(number[i] + 1);
        }
        integer = number.substr(0, number.size() - fraction.size());
        fraction = number.substr(number.size() - fraction.size());
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    while (!integer.empty() && integer.front() == '0') integer.erase(0, 1);

    const std::string sign = negative ? "-" : "";
    if (point == std::string_view::npos) return sign + (integer.empty() ? "0" : integer);
    if (integer.empty() && point > 0 && pattern[point - 1] == '0') integer = "0";
    return sign + integer + "." + fraction;
}

// The rule for any double: its shortest round-trip digits in fixed notation.
std::string ReferenceFormat(double value, std::string_view pattern) {
    // The words the report's checks look for.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string text(1000, ' ');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                      std::chars_format::fixed);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    const std::size_t dot = text.find('.');
    const std::string integer = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    return RoundDecimalText(value < 0, integer, fraction, pattern);
}

// Compares the formatter with the plain rule on every value and pattern;
// names the first few differences.
void ExpectSameAsReference(const std::vector<double>& values) {
    int differences = 0;
    for (const char* pattern : AllPatterns) {
        for (const double value : values) {
            const std::string expected = ReferenceFormat(value, pattern);
            const std::string actual = FormatPattern(value, pattern);
            if (actual == expected) continue;
            if (++differences <= 10) {
                char digits[64];
                const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
                ADD_FAILURE() << pattern << " of " << std::string(digits, end) << ": \"" << actual
                              << "\", the rule gives \"" << expected << "\"";
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// A fixed seed: the same values on every run.
std::mt19937_64 SeededGenerator() { return std::mt19937_64(20240611u); }

TEST(FormatPattern, MatchesThePlainRuleOnChosenValues) {
    const double max = std::numeric_limits<double>::max();
    const double two53 = 9007199254740992.0;
    std::vector<double> values = {
        0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 9.5, 0.125, -0.125, 2.675, -2.675, 1.0005, 0.045,
        9.99995, 9.99994, 9.9995, 0.99995, 0.999949, 99.9999, 999.995, 99999.99995, 0.0004, -0.0004,
        0.00005, 0.000049999, 0.0005, 0.005, 0.05, 1e-5, 5e-5, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3,
        66.666666666666657, 66.666666666666671, 1.9382002601611283, 1.3881237, 2.9083428, 0.11612903,
        10, 25, 123456.7, 1e15, 1e20, 1e21, 1e22, 1e23, -1e23, 1e100, 1e300, two53 - 1, two53, two53 + 2,
        123456789012345678.0, max, -max, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(), std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0),
        std::nextafter(9.5, 0.0), std::nextafter(0.0125, 0.0), std::nextafter(0.0125, 1.0),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    };
    // Runs of nines with a 5 after them at every place around the decimals.
    for (int nines = 1; nines <= 16; ++nines) {
        for (int shift = -8; shift <= 8; ++shift) {
            const std::string digits = std::string(static_cast<std::size_t>(nines), '9');
            for (const char* tail : {"5", "49", "4999999", "51"}) {
                const double v = std::strtod((digits + tail + "e" + std::to_string(shift - nines)).c_str(), nullptr);
                values.push_back(v);
                values.push_back(-v);
            }
        }
    }
    ExpectSameAsReference(values);
}

// Random bit patterns (every magnitude, tiny and huge) and random doubles
// between 1e-9 and 1e18, where the rounding and the carries happen.
TEST(FormatPattern, MatchesThePlainRuleOnRandomDoubles) {
    std::mt19937_64 random = SeededGenerator();
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        const double v = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    for (int i = 0; i < 200000; ++i) {
        const double mantissa = 1.0 + static_cast<double>(random() >> 11) * 0x1p-53;
        const int exponent = static_cast<int>(random() % 91) - 30;
        const double v = std::ldexp(mantissa, exponent);
        values.push_back(random() % 2 ? -v : v);
    }
    ExpectSameAsReference(values);
}

// Binary fractions k / 2^m are exact: their digits end in 5 and many sit
// exactly on a half at the pattern's decimals.
TEST(FormatPattern, MatchesThePlainRuleOnExactBinaryHalves) {
    std::mt19937_64 random = SeededGenerator();
    std::vector<double> values;
    for (int i = 0; i < 50000; ++i) {
        const double k = static_cast<double>(random() % (1u << 20));
        const int m = 1 + static_cast<int>(random() % 16);
        values.push_back((random() % 2 ? -k : k) / std::ldexp(1.0, m));
    }
    ExpectSameAsReference(values);
}

// A value and the `steps` doubles next to it on either side.
void PushWithNeighbours(std::vector<double>& values, double value, int steps) {
    double below = value;
    double above = value;
    values.push_back(value);
    for (int step = 0; step < steps; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
        values.push_back(below);
        values.push_back(above);
    }
}

// The doubles a few ulps either side of a half unit at 0, 2, 3 and 4 decimals,
// from one digit to fifteen: the shortest digits decide which way they go.
TEST(FormatPattern, MatchesThePlainRuleNextToHalves) {
    std::mt19937_64 random = SeededGenerator();
    std::vector<double> values;
    const int decimalCounts[] = {0, 2, 3, 4};
    for (int i = 0; i < 4000; ++i) {
        const int decimals = decimalCounts[random() % 4];
        const int length = 1 + static_cast<int>(random() % 14);
        std::string units = std::to_string(random() % 100000000000000u);
        units.resize(std::min(units.size(), static_cast<std::size_t>(length)));
        PushWithNeighbours(values, std::strtod((units + "5e-" + std::to_string(decimals + 1)).c_str(), nullptr), 12);
    }
    ExpectSameAsReference(values);
}

// Decimal texts of up to 15 significant digits read back to a double whose
// shortest digits are those very digits: the text itself, rounded by the plain
// rule, is what the user must see, with no conversion in the reference at all.
// The digits lean to 9, 5 and 0 so that halves and carries come often.
TEST(FormatPattern, RoundsTheDigitsAUserReads) {
    std::mt19937_64 random = SeededGenerator();
    int differences = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string digits;
        const int count = 1 + static_cast<int>(random() % 15);
        for (int d = 0; d < count; ++d) {
            const int pick = static_cast<int>(random() % 10);
            const char digit = pick < 3 ? '9' : pick == 3 ? '5' : pick == 4 ? '0' : static_cast<char>('0' + random() % 10);
            digits += digit;
        }
        if (digits[0] == '0') digits[0] = static_cast<char>('1' + random() % 9);
        // The value is 0.digits times 10^place: at most 15 integer digits.
        const int place = static_cast<int>(random() % 36) - 20;
        std::string integer;
        std::string fraction;
        if (place <= 0) {
            integer = "0";
            fraction = std::string(static_cast<std::size_t>(-place), '0') + digits;
        } else if (place < count) {
            integer = digits.substr(0, static_cast<std::size_t>(place));
            fraction = digits.substr(static_cast<std::size_t>(place));
        } else {
            integer = digits + std::string(static_cast<std::size_t>(place - count), '0');
        }
        const bool negative = random() % 2;
        const std::string text = (negative ? "-" : "") + integer + "." + fraction;
        const double value = std::strtod(text.c_str(), nullptr);
        for (const char* pattern : AllPatterns) {
            const std::string expected = RoundDecimalText(negative, integer, fraction, pattern);
            const std::string actual = FormatPattern(value, pattern);
            if (actual != expected && ++differences <= 10) {
                ADD_FAILURE() << pattern << " of " << text << ": \"" << actual << "\", the rule gives \"" << expected
                              << "\"";
            }
        }
    }
    EXPECT_EQ(differences, 0);
}


// A double as the shortest text that reads back as it.
std::string ExactText(double v) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The printed value in numbers must be the number a reader takes from the
// printed text, bit for bit: element values of every size a listing holds,
// the doubles next to a half unit at four decimals (where the shortest digits
// decide), and the exact binary halves.
TEST(PrintedValue, IsTheNumberThePrintedTextReadsAs) {
    std::mt19937_64 random = SeededGenerator();
    std::vector<double> values = {0.0, 0.00005, 0.000049999, 0.00015, 1.00005, 2.67495, 9.99995, 0.125, 1e-300,
                                  DBL_MIN, std::numeric_limits<double>::denorm_min(), 5.6e10, 1e12, 1e20, -1.25,
                                  -0.00004, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 200000; ++i) {
        const double mantissa = 1.0 + static_cast<double>(random() >> 11) * 0x1p-53;
        values.push_back(std::ldexp(mantissa, static_cast<int>(random() % 60) - 20));
    }
    for (int i = 0; i < 4000; ++i) {
        const std::string units = std::to_string(random() % 10000000u);
        PushWithNeighbours(values, std::strtod((units + "5e-5").c_str(), nullptr), 8);
    }
    for (int i = 0; i < 20000; ++i) {
        const double k = static_cast<double>(random() % (1u << 20));
        values.push_back(k / std::ldexp(1.0, 1 + static_cast<int>(random() % 16)));
    }
    int differences = 0;
    for (double v : values) {
        const double read = ParseLeadingNumber(FormatPattern(v, ElementValuePattern));
        const double printed = PrintedValue(v, ElementValuePattern);
        if (std::bit_cast<std::uint64_t>(read) != std::bit_cast<std::uint64_t>(printed)) {
            if (++differences <= 10) ADD_FAILURE() << ExactText(v) << " reads as " << ExactText(read) << ", not "
                                              << ExactText(printed);
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace zembro
