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
    // The digits as from_chars reads them: integer digits (or 0), a point and
    // the fraction's digits, an exponent; and the decimal place of the first
    // significant digit, for a value beyond a double's range.
    std::string number;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    long firstSignificant = 0;  // 0 for the units, -1 for the first decimal
    bool significant = false;
    while (c.AtDigit()) {
        const char d = c.Current();
        if (!significant && d != '0') {
            significant = true;
            firstSignificant = -static_cast<long>(integerDigits);  // counted from the left, fixed below
        }
        number.push_back(d);
        ++integerDigits;
        c.Take();
    }
    if (significant) firstSignificant += static_cast<long>(integerDigits) - 1;
    if (integerDigits == 0) number.push_back('0');
    if (c.At('.')) {
        c.Take();
        while (c.AtDigit()) {
            const char d = c.Current();
            if (fractionDigits == 0) number.push_back('.');
            ++fractionDigits;
            if (!significant && d != '0') {
                significant = true;
                firstSignificant = -static_cast<long>(fractionDigits);
            }
            number.push_back(d);
            c.Take();
        }
    }
    if (integerDigits == 0 && fractionDigits == 0) return reading;

    // The exponent counts only when its marker is followed by digits.
    long exponent = 0;
    if (c.At('E') || c.At('e') || c.At('D') || c.At('d')) {
        const Cursor::Mark marker = c.Save();
        c.Take();
        bool exponentNegative = false;
        if (c.At('+') || c.At('-')) {
            exponentNegative = c.At('-');
            c.Take();
        }
        if (c.AtDigit()) {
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
        } else {
            c.Restore(marker);
        }
    }
    reading.Length = c.Used();
    reading.RestBlank = c.AtEnd();
    if (!significant) {
        reading.Value = negative ? -0.0 : 0.0;
        return reading;
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars gives no value beyond a double's range: the decimal
        // magnitude of the first significant digit tells an overflow (an
        // infinity) from an underflow (zero).
        value = firstSignificant + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    reading.Value = negative ? -value : value;
    return reading;
}

}  // namespace zembro
