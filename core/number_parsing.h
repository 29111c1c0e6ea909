#pragma once

#include <cstddef>
#include <string_view>

namespace zembro {

// The one rule by which an input text becomes a number: blanks, tabs and line
// feeds are dropped, the longest leading number is read (sign, digits, point,
// exponent with E, e, D or d), the period is the only decimal point, and a text
// without a leading digit reads as 0. A number beyond the range of a double
// reads as an infinity of its sign; one too small to represent reads as 0.
double ParseLeadingNumber(std::string_view text);

// How the rule reads a text: the value ParseLeadingNumber gives, and how much
// of the text its number took.
struct LeadingNumber {
    double Value = 0;
    // The characters of the text up to the last one of the number read, the
    // blanks within it counted; 0 when the text starts with no number.
    std::size_t Length = 0;
    // Nothing but blanks follows the number.
    bool RestBlank = false;

    bool HasNumber() const { return Length > 0; }
    // The number is the whole text: a text that is read only in part holds no
    // number or further characters after it.
    bool Whole() const { return HasNumber() && RestBlank; }
};
LeadingNumber ReadLeadingNumber(std::string_view text);

}  // namespace zembro
