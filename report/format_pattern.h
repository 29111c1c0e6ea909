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

}  // namespace zembro
