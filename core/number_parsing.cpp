#include "core/number_parsing.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace zembro {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports a result beyond a double's range without a value: decide
// from the decimal magnitude of the first significant digit whether the text
// overflowed (an infinity) or underflowed (zero).
double OutOfRangeValue(const std::string& integerDigits, const std::string& fractionDigits,
                       long exponent, bool negative) {
    long magnitude = 0;
    std::size_t firstSignificant = integerDigits.find_first_not_of('0');
    if (firstSignificant != std::string::npos) {
        magnitude = static_cast<long>(integerDigits.size() - firstSignificant) - 1 + exponent;
    } else {  // the caller has ruled out a text of zeros only
        std::size_t inFraction = fractionDigits.find_first_not_of('0');
        magnitude = -static_cast<long>(inFraction) - 1 + exponent;
    }
    double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

}  // namespace

double ParseLeadingNumber(std::string_view text) { return ReadLeadingNumber(text).Value; }

LeadingNumber ReadLeadingNumber(std::string_view text) {
    // The text without its blanks, and where each of its characters stands in the text.
    std::string compact;
    std::vector<std::size_t> at;
    compact.reserve(text.size());
    at.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n') {
            compact.push_back(c);
            at.push_back(i);
        }
    }
    LeadingNumber reading;
    // The number ends before compact[end]: its length in the text, and whether anything follows it.
    auto took = [&](std::size_t end, double value) {
        reading.Value = value;
        reading.Length = end == 0 ? 0 : at[end - 1] + 1;
        reading.RestBlank = end == compact.size();
        return reading;
    };

    std::size_t pos = 0;
    bool negative = false;
    if (pos < compact.size() && (compact[pos] == '+' || compact[pos] == '-')) {
        negative = compact[pos] == '-';
        ++pos;
    }
    std::string integerDigits;
    while (pos < compact.size() && IsDigit(compact[pos])) integerDigits.push_back(compact[pos++]);
    std::string fractionDigits;
    if (pos < compact.size() && compact[pos] == '.') {
        std::size_t after = pos + 1;
        while (after < compact.size() && IsDigit(compact[after])) fractionDigits.push_back(compact[after++]);
        pos = after;
    }
    if (integerDigits.empty() && fractionDigits.empty()) return took(0, 0.0);

    // The exponent counts only when its marker is followed by digits.
    long exponent = 0;
    std::string exponentText;
    if (pos < compact.size()) {
        char marker = compact[pos];
        if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
            std::size_t after = pos + 1;
            bool exponentNegative = false;
            if (after < compact.size() && (compact[after] == '+' || compact[after] == '-')) {
                exponentNegative = compact[after] == '-';
                ++after;
            }
            std::string digits;
            while (after < compact.size() && IsDigit(compact[after])) digits.push_back(compact[after++]);
            if (!digits.empty()) {
                for (char d : digits) {
                    // Saturate far beyond any double's decimal range.
                    if (exponent < 1000000) exponent = exponent * 10 + (d - '0');
                }
                if (exponentNegative) exponent = -exponent;
                exponentText = "e" + std::to_string(exponent);
                pos = after;
            }
        }
    }
    if ((integerDigits + fractionDigits).find_first_not_of('0') == std::string::npos) {
        return took(pos, negative ? -0.0 : 0.0);
    }

    std::string number = (integerDigits.empty() ? "0" : integerDigits);
    if (!fractionDigits.empty()) number += "." + fractionDigits;
    number += exponentText;

    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        return took(pos, OutOfRangeValue(integerDigits, fractionDigits, exponent, negative));
    }
    return took(pos, negative ? -value : value);
}

}  // namespace zembro
