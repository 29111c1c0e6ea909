#include "core/number_parsing.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>

namespace zembro {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A cursor over the characters of a text other than its blanks, which knows
// how far into the text the characters it has taken reach.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { SkipBlanks(); }

    bool AtEnd() const { return pos_ >= text_.size(); }
    bool At(char c) const { return !AtEnd() && text_[pos_] == c; }
    bool AtDigit() const { return !AtEnd() && IsDigit(text_[pos_]); }
    char Current() const { return text_[pos_]; }
    // Takes the current character.
    void Take() {
        used_ = ++pos_;
        SkipBlanks();
    }
    // The characters of the text up to the last one taken.
    std::size_t Used() const { return used_; }

    struct Mark {
        std::size_t Pos, Used;
    };
    Mark Save() const { return {pos_, used_}; }
    void Restore(Mark m) {
        pos_ = m.Pos;
        used_ = m.Used;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t used_ = 0;
};

// The digits before the exponent as from_chars reads them: integer digits (or
// 0), a point and the fraction's digits; and the decimal place of the first
// significant digit, for a value beyond a double's range.
struct Mantissa {
    std::string Number;
    std::size_t IntegerDigits = 0;
    std::size_t FractionDigits = 0;
    long FirstSignificant = 0;  // 0 for the units, -1 for the first decimal
    bool Significant = false;
};

Mantissa ReadMantissa(Cursor& c) {
    Mantissa m;
    while (c.AtDigit()) {
        const char d = c.Current();
        if (!m.Significant && d != '0') {
            m.Significant = true;
            m.FirstSignificant = -static_cast<long>(m.IntegerDigits);  // counted from the left, fixed below
        }
        m.Number.push_back(d);
        ++m.IntegerDigits;
        c.Take();
    }
    if (m.Significant) m.FirstSignificant += static_cast<long>(m.IntegerDigits) - 1;
    if (m.IntegerDigits == 0) m.Number.push_back('0');
    if (c.At('.')) {
        c.Take();
        while (c.AtDigit()) {
            const char d = c.Current();
            if (m.FractionDigits == 0) m.Number.push_back('.');
            ++m.FractionDigits;
            if (!m.Significant && d != '0') {
                m.Significant = true;
                m.FirstSignificant = -static_cast<long>(m.FractionDigits);
            }
            m.Number.push_back(d);
            c.Take();
        }
    }
    return m;
}

// The exponent after the mantissa, appended to number as from_chars reads
// it; it counts only when its marker (E, e, D or d) is followed by digits.
long ReadExponent(Cursor& c, std::string& number) {
    long exponent = 0;
    if (!(c.At('E') || c.At('e') || c.At('D') || c.At('d'))) return exponent;
    const Cursor::Mark marker = c.Save();
    c.Take();
    bool exponentNegative = false;
    if (c.At('+') || c.At('-')) {
        exponentNegative = c.At('-');
        c.Take();
    }
    if (!c.AtDigit()) {
        c.Restore(marker);
        return exponent;
    }
    while (c.AtDigit()) {
        // Saturate far beyond any double's decimal range.
        if (exponent < 1000000) exponent = exponent * 10 + (c.Current() - '0');
        c.Take();
    }
    if (exponentNegative) exponent = -exponent;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, exponent);
    number.push_back('e');
    number.append(digits, written.ptr);
    return exponent;
}

// The magnitude of a mantissa with a significant digit and its exponent.
double MagnitudeOf(const Mantissa& m, long exponent) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(m.Number.data(), m.Number.data() + m.Number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars gives no value beyond a double's range: the decimal
        // magnitude of the first significant digit tells an overflow (an
        // infinity) from an underflow (zero).
        value = m.FirstSignificant + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

}  // namespace

double ParseLeadingNumber(std::string_view text) { return ReadLeadingNumber(text).Value; }

LeadingNumber ReadLeadingNumber(std::string_view text) {
    Cursor c(text);
    LeadingNumber reading;
    reading.RestBlank = c.AtEnd();  // until a number is read: the text is blank
    bool negative = false;
    if (c.At('+') || c.At('-')) {
        negative = c.At('-');
        c.Take();
    }
    Mantissa m = ReadMantissa(c);
    if (m.IntegerDigits == 0 && m.FractionDigits == 0) return reading;
    const long exponent = ReadExponent(c, m.Number);
    reading.Length = c.Used();
    reading.RestBlank = c.AtEnd();
    if (!m.Significant) {
        reading.Value = negative ? -0.0 : 0.0;
        return reading;
    }
    const double value = MagnitudeOf(m, exponent);
    reading.Value = negative ? -value : value;
    return reading;
}

}  // namespace zembro
