#pragma once

#include <string>
#include <string_view>

namespace zembro {

// The number-to-text rule of every report number. Patterns: "##" (a whole
// number), "###.##", "##.####", "##.###" (a zero integer part is left out),
// "#0.####", "#0.###" (a zero integer part is written as 0). The value is
// rounded at the pattern's decimals, halves away from zero, on the decimal
// digits a user reads for it (the shortest text that reads back as the same
// double), so 0.125 with "###.##" gives ".13". Trailing zero decimals are
// dropped, the point always stands, a large integer part is written in full.
std::string FormatPattern(double value, std::string_view pattern);

// The pattern of an element value in the listing: nH and pF to four decimals.
inline constexpr std::string_view ElementValuePattern = "#0.####";

// The number a reader takes from FormatPattern(value, pattern): the value
// rounded as printed, as the nearest double to the printed decimal. Worked out
// in double arithmetic (units / 10^decimals, one correctly rounded division)
// wherever the value's rounding is decided by the double alone; next to a
// half unit only the value's shortest decimal digits decide which way it goes,
// and there, as for subnormal, huge, negative and non-finite values, the
// printed digits are read back (a non-finite value prints as a word, which
// reads as 0).
double PrintedValue(double value, std::string_view pattern);

}  // namespace zembro
