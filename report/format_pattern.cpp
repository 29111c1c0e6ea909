#include "report/format_pattern.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/number_parsing.h"

namespace zembro {

namespace {

// What a pattern asks for: how many decimals, and whether a zero integer part
// is written as 0 (a 0 placeholder just before the point).
struct PatternLayout {
    bool WholeNumber = true;
    std::size_t Decimals = 0;
    bool ZeroBeforePoint = false;
};

PatternLayout ReadPattern(std::string_view pattern) {
    PatternLayout layout;
    const std::size_t point = pattern.find('.');
    if (point == std::string_view::npos) return layout;
    layout.WholeNumber = false;
    layout.Decimals = pattern.size() - point - 1;
    layout.ZeroBeforePoint = point > 0 && pattern[point - 1] == '0';
    return layout;
}

// Adds one unit in the last place of the decimal digits [first, last); returns
// false when the carry runs out of the front (all digits were 9, now all 0).
bool IncrementDigits(char* first, char* last) {
    while (last != first) {
        --last;
        if (*last != '9') {
            ++*last;
            return true;
        }
        *last = '0';
    }
    return false;
}

constexpr std::size_t MaxDirectDecimals = 15;
constexpr double PowersOfTen[MaxDirectDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The value rounded to whole units of its last decimal, found without working
// out its shortest digits where they cannot change the answer. The shortest
// digits are a decimal that reads back as x, so they lie within half an ulp of
// x, at most 2^-53 x; scaled by 10^decimals, and with the product's own
// rounding error, they lie within 2^-51 t of the computed product t. When the
// nearest half unit is further from t than twice that, they round to the unit
// nearest t. Close to a half unit (0.125, or 2.675, which is 2.67499999... in
// binary but reads as 2.675, at two decimals) only the shortest digits decide,
// and this gives up. So do tiny (subnormal) and huge products.
bool RoundedUnits(double x, std::size_t decimals, std::uint64_t& units) {
    if (decimals > MaxDirectDecimals || !(x >= DBL_MIN)) return false;
    const double t = x * PowersOfTen[decimals];
    if (!(t < 0x1p49)) return false;
    const double whole = std::floor(t);
    const double fraction = t - whole;  // exact
    if (!(std::fabs(fraction - 0.5) > t * 0x1p-50)) return false;
    units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

}  // namespace

std::string FormatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");

    const PatternLayout layout = ReadPattern(pattern);
    const bool negative = std::signbit(value) && value != 0;
    const double magnitude = std::fabs(value);

    // The text is worked out in place in one stack buffer, laid out as
    //   [room for the sign][a spare 0 digit for a carry][integer digits]
    //   [point][decimals]
    // and the result string is built once from the finished span. The shortest
    // round-trip digits in fixed notation take at most 309 integer digits, or
    // 326 characters for the smallest magnitudes; the point may have to be
    // added after them.
    char buffer[2 + 400 + 1];
    char* integerBegin = buffer + 2;
    char* integerEnd;
    char* decimalsEnd;
    std::uint64_t units;
    if (RoundedUnits(magnitude, layout.Decimals, units)) {
        // Already rounded: write the units backwards with the point before the
        // last `Decimals` digits and at least one integer digit.
        char* p = buffer + 2 + 40;
        decimalsEnd = p;
        for (std::size_t i = 0; i < layout.Decimals; ++i, units /= 10) *--p = static_cast<char>('0' + units % 10);
        *--p = '.';
        integerEnd = p;
        do {
            *--p = static_cast<char>('0' + units % 10);
            units /= 10;
        } while (units != 0);
        integerBegin = p;
    } else {
        char* const end = std::to_chars(integerBegin, integerBegin + 400, magnitude, std::chars_format::fixed).ptr;
        integerEnd = integerBegin;
        while (integerEnd != end && *integerEnd != '.') ++integerEnd;
        decimalsEnd = integerEnd == end ? integerEnd + 1 : end;

        // Round at the pattern's decimals on the decimal digits, halves away
        // from zero; a carry out of the integer digits lands in the spare 0.
        char* const decimalsBegin = integerEnd + 1;
        if (static_cast<std::size_t>(decimalsEnd - decimalsBegin) > layout.Decimals) {
            const bool up = decimalsBegin[layout.Decimals] >= '5';
            decimalsEnd = decimalsBegin + layout.Decimals;
            integerBegin[-1] = '0';
            if (up && !IncrementDigits(decimalsBegin, decimalsEnd)) IncrementDigits(integerBegin - 1, integerEnd);
            if (integerBegin[-1] != '0') --integerBegin;
        }
    }
    char* const decimalsBegin = integerEnd + 1;
    while (decimalsEnd != decimalsBegin && decimalsEnd[-1] == '0') --decimalsEnd;

    // A zero integer part is left out, or written as a single 0 (the digit just
    // before the point is then a 0 already).
    char* first = integerBegin;
    while (first != integerEnd && *first == '0') ++first;
    if (first == integerEnd && (layout.WholeNumber || layout.ZeroBeforePoint)) --first;
    if (negative) *--first = '-';

    if (layout.WholeNumber) return std::string(first, integerEnd);
    *integerEnd = '.';
    return std::string(first, decimalsEnd);
}

double PrintedValue(double value, std::string_view pattern) {
    const PatternLayout layout = ReadPattern(pattern);
    std::uint64_t units;
    // units < 2^50 and 10^decimals (at most 10^15) are exact doubles, so the
    // quotient is the double nearest the printed decimal, as reading it gives.
    if (value > 0 && RoundedUnits(value, layout.Decimals, units)) {
        return static_cast<double>(units) / PowersOfTen[layout.Decimals];
    }
    return ParseLeadingNumber(FormatPattern(value, pattern));
}

}  // namespace zembro
