#include "analysis/build/standard_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace zembro {

namespace {

// The decades of IEC 60063, in units of the last significant digit.
constexpr std::array<int, 6> E6{10, 15, 22, 33, 47, 68};

constexpr std::array<int, 12> E12{10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};

constexpr std::array<int, 24> E24{10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                  33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};

constexpr std::array<int, 48> E48{100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
                                  178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
                                  316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
                                  562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};

constexpr std::array<int, 96> E96{100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130,
                                  133, 137, 140, 143, 147, 150, 154, 158, 162, 165, 169, 174,
                                  178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232,
                                  237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
                                  316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412,
                                  422, 432, 442, 453, 464, 475, 487, 499, 511, 523, 536, 549,
                                  562, 576, 590, 604, 619, 634, 649, 665, 681, 698, 715, 732,
                                  750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

constexpr std::array<int, 192> E192{
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117, 118, 120, 121, 123, 124, 126,
    127, 129, 130, 132, 133, 135, 137, 138, 140, 142, 143, 145, 147, 149, 150, 152, 154, 156, 158, 160,
    162, 164, 165, 167, 169, 172, 174, 176, 178, 180, 182, 184, 187, 189, 191, 193, 196, 198, 200, 203,
    205, 208, 210, 213, 215, 218, 221, 223, 226, 229, 232, 234, 237, 240, 243, 246, 249, 252, 255, 258,
    261, 264, 267, 271, 274, 277, 280, 284, 287, 291, 294, 298, 301, 305, 309, 312, 316, 320, 324, 328,
    332, 336, 340, 344, 348, 352, 357, 361, 365, 370, 374, 379, 383, 388, 392, 397, 402, 407, 412, 417,
    422, 427, 432, 437, 442, 448, 453, 459, 464, 470, 475, 481, 487, 493, 499, 505, 511, 517, 523, 530,
    536, 542, 549, 556, 562, 569, 576, 583, 590, 597, 604, 612, 619, 626, 634, 642, 649, 657, 665, 673,
    681, 690, 698, 706, 715, 723, 732, 741, 750, 759, 768, 777, 787, 796, 806, 816, 825, 835, 845, 856,
    866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988};

// 10^k for 0 <= k <= 22, exactly.
double ExactPowerOfTen(int k) {
    double p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

// The series' first significand, 10^(digits - 1): the decade starts at it.
int DecadeStart(ESeries series) { return SeriesDigits(series) == 2 ? 10 : 100; }

}  // namespace

std::span<const int> SeriesSignificands(ESeries series) {
    switch (series) {
        case ESeries::E6: return E6;
        case ESeries::E12: return E12;
        case ESeries::E24: return E24;
        case ESeries::E48: return E48;
        case ESeries::E96: return E96;
        case ESeries::E192: return E192;
    }
    return E6;
}

int SeriesDigits(ESeries series) {
    return series == ESeries::E6 || series == ESeries::E12 || series == ESeries::E24 ? 2 : 3;
}

std::string_view SeriesName(ESeries series) {
    const std::string_view name = ToText(SeriesNames, series);
    return name.empty() ? "E6" : name;
}

std::optional<ESeries> SeriesNamed(std::string_view name) {
    for (ESeries series : AllSeries) {
        const std::string_view own = SeriesName(series);
        if (name.size() == own.size() &&
            std::equal(name.begin(), name.end(), own.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            })) {
            return series;
        }
    }
    return std::nullopt;
}

double StandardValue(int significand, int exponent) {
    // Both factors exact and one rounding: the nearest double to the decimal.
    if (exponent >= 0 && exponent <= 22) return significand * ExactPowerOfTen(exponent);
    if (exponent < 0 && exponent >= -22) return significand / ExactPowerOfTen(-exponent);
    // Far outside any component's range: as near as the wider type gets.
    return static_cast<double>(significand * std::pow(10.0L, static_cast<long double>(exponent)));
}

StandardNeighbours NeighbouringStandardValues(double value, ESeries series) {
    if (!(value > 0) || !std::isfinite(value)) return {value, value};
    const std::span<const int> decade = SeriesSignificands(series);
    const int start = DecadeStart(series);
    // The exponent whose decade [start, 10 start) x 10^exponent holds value;
    // the logarithm's floor can be one off next to a power of ten.
    int exponent = static_cast<int>(std::floor(std::log10(value))) - (SeriesDigits(series) - 1);
    while (StandardValue(start, exponent) > value) --exponent;
    while (StandardValue(start, exponent + 1) <= value) ++exponent;
    // The last significand whose value is at or below value: there is one, the first.
    const auto above = std::upper_bound(decade.begin(), decade.end(), value, [exponent](double v, int s) {
        return v < StandardValue(s, exponent);
    });
    const double lower = StandardValue(*(above - 1), exponent);
    if (lower == value) return {value, value};
    const double upper = above == decade.end() ? StandardValue(start, exponent + 1) : StandardValue(*above, exponent);
    return {lower, upper};
}

double NearestStandardValue(double value, ESeries series) {
    const StandardNeighbours n = NeighbouringStandardValues(value, series);
    if (n.Lower == n.Upper) return n.Lower;
    return value / n.Lower < n.Upper / value ? n.Lower : n.Upper;
}

Network SnapToStandardValues(const Network& network, const SeriesPerKind& series) {
    Network snapped = network;
    for (Branch& b : snapped.Branches) {
        if (const std::optional<ESeries> s = series.For(b.Kind)) b.Value = NearestStandardValue(b.Value, *s);
    }
    return snapped;
}

}  // namespace zembro
