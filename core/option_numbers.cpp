#include "core/option_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zembro {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The length of a run of digits at the start of the text.
std::size_t DigitsAt(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) ++n;
    return n;
}

// A decimal number's text (without its sign) as ReadOptionNumber takes it,
// or nothing: whether a digit of its mantissa is other than 0, and the
// decimal place of the first such digit with the exponent (0 for the units,
// -1 for the first decimal), for a number beyond a double's range.
struct DecimalText {
    bool Significant = false;
    long Magnitude = 0;
};

std::optional<DecimalText> ReadDecimal(std::string_view text) {
    DecimalText d;
    const std::size_t integer = DigitsAt(text);
    for (std::size_t i = 0; i < integer && !d.Significant; ++i) {
        if (text[i] != '0') {
            d.Significant = true;
            d.Magnitude = static_cast<long>(integer - i) - 1;
        }
    }
    std::size_t pos = integer;
    std::size_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        fraction = DigitsAt(text.substr(pos));
        for (std::size_t i = 0; i < fraction && !d.Significant; ++i) {
            if (text[pos + i] != '0') {
                d.Significant = true;
                d.Magnitude = -static_cast<long>(i) - 1;
            }
        }
        pos += fraction;
    }
    if (integer + fraction == 0) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
        const std::size_t digits = DigitsAt(text.substr(pos));
        if (digits == 0) return std::nullopt;
        long exponent = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            // Saturated far beyond any double's decimal range.
            if (exponent < 1'000'000) exponent = exponent * 10 + (text[pos + i] - '0');
        }
        d.Magnitude += negative ? -exponent : exponent;
        pos += digits;
    }
    if (pos != text.size()) return std::nullopt;
    return d;
}

}  // namespace

std::optional<double> ReadOptionNumber(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::optional<DecimalText> decimal = ReadDecimal(text);
    if (!decimal) return std::nullopt;
    double magnitude = 0;
    if (decimal->Significant) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude,
                                                  std::chars_format::general);
        if (end != text.data() + text.size()) return std::nullopt;
        if (error == std::errc::result_out_of_range) {
            // Beyond a double's range one way or the other: the place of
            // the first significant digit tells an overflow from an underflow.
            magnitude = decimal->Magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (error != std::errc{}) {
            return std::nullopt;
        }
    }
    return negative ? -magnitude : magnitude;
}

std::optional<std::uint64_t> ReadOptionCount(std::string_view text) {
    text = Trimmed(text);
    if (text.empty() || DigitsAt(text) != text.size()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ReadOptionInteger(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || DigitsAt(text) != text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, 10);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t most = std::numeric_limits<std::int64_t>::max();
    if (magnitude > most + (negative ? 1 : 0)) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(magnitude);
    return magnitude == most + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

}  // namespace zembro
