// The shortest text of a double, as the exports write their figures: the
// characters std::to_chars gives, for every kind of double.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/shortest_number.h"

namespace zembro {
namespace {

std::string Standard(double v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string Ours(double v) {
    char text[ShortestNumberMostChars];
    return std::string(text, ShortestNumber(text, v));
}

// The texts the two give for values, and how many differ (at most a few shown).
int Differences(const std::vector<double>& values) {
    int differ = 0;
    for (double v : values) {
        const std::string expected = Standard(v);
        const std::string got = Ours(v);
        if (got != expected && ++differ <= 5) {
            ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(v) << ": " << got << " for "
                          << expected;
        }
    }
    return differ;
}

TEST(ShortestNumber, WritesWhatToCharsWrites) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-5, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {0.0001234, "0.0001234"},
        {123456.0, "123456"},
        {1e21, "1e+21"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {54043195528445952.0, "54043195528445952"},  // a whole number beyond 2^53: all its digits
        {9007199254740993.0, "9007199254740992"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ours(c.value), c.text);
        EXPECT_EQ(Standard(c.value), c.text);  // the reference itself, so the table says what it means
    }
    EXPECT_EQ(Ours(std::numeric_limits<double>::quiet_NaN()), Standard(std::numeric_limits<double>::quiet_NaN()));

    // Families where the digits are found otherwise: powers of two and ten
    // and their neighbours (the lowest mantissa of a binade, exact decimals
    // at an end of the interval), whole numbers, subnormals.
    std::vector<double> values;
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        values.insert(values.end(), {p, 3 * p, std::nextafter(p, 0.0), std::nextafter(p, inf)});
    }
    for (int e = -323; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        for (int m = 1; m <= 99; m += 7) values.push_back(m * p);
        values.insert(values.end(), {std::nextafter(p, 0.0), std::nextafter(p, inf)});
    }
    for (std::int64_t i = 1; i <= 20000; ++i) {
        values.insert(values.end(), {static_cast<double>(i), i / 1000.0, i / 64.0, i * 1e-9,
                                     static_cast<double>((std::int64_t{1} << 53) + i * 977)});
    }
    EXPECT_EQ(Differences(values), 0);

    // Any bits at all, and the figures of a response: values of a few tens.
    std::mt19937_64 random(20261226);
    values.clear();
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        values.push_back(std::bit_cast<double>(bits));
        values.push_back(std::bit_cast<double>(bits & 0x800FFFFFFFFFFFFF));  // subnormal
        values.push_back(std::bit_cast<double>(bits & 0xFFF00000000FFFFF));  // few mantissa bits
        values.push_back(std::uniform_real_distribution<double>(-200, 200)(random));
    }
    std::erase_if(values, [](double v) { return !std::isfinite(v); });
    EXPECT_EQ(Differences(values), 0);
}

}  // namespace
}  // namespace zembro
