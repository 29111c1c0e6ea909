#include "report/format_pattern.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace zembro {

namespace {

// Adds one unit in the last place of a string of decimal digits; returns false
// when the carry runs out of the front.
bool IncrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

}  // namespace

std::string FormatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");

    const std::size_t point = pattern.find('.');
    const bool wholeNumber = point == std::string_view::npos;
    const std::size_t decimals = wholeNumber ? 0 : pattern.size() - point - 1;
    const bool zeroBeforePoint = !wholeNumber && point > 0 && pattern[point - 1] == '0';

    // Shortest round-trip digits in fixed notation: at most 309 integer digits
    // or 324 decimals.
    std::array<char, 400> buffer{};
    const bool negative = std::signbit(value) && value != 0;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                std::chars_format::fixed);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t dot = text.find('.');
    std::string integer(text.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1));

    // Round at the pattern's decimals on the decimal digits, halves away from zero.
    if (fraction.size() > decimals) {
        const bool up = fraction[decimals] >= '5';
        fraction.resize(decimals);
        if (up && !IncrementDigits(fraction) && !IncrementDigits(integer)) integer.insert(0, "1");
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "" : integer.substr(firstNonZero);

    std::string out = negative ? "-" : "";
    if (wholeNumber) return out + (integer.empty() ? "0" : integer);
    if (integer.empty() && zeroBeforePoint) integer = "0";
    return out + integer + "." + fraction;
}

}  // namespace zembro
