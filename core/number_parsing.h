#pragma once

#include <string_view>

namespace zembro {

// The one rule by which an input text becomes a number: blanks, tabs and line
// feeds are dropped, the longest leading number is read (sign, digits, point,
// exponent with E, e, D or d), the period is the only decimal point, and a text
// without a leading digit reads as 0. A number beyond the range of a double
// reads as an infinity of its sign; one too small to represent reads as 0.
double ParseLeadingNumber(std::string_view text);

}  // namespace zembro
