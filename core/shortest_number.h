#pragma once

// A double in the fewest characters that read back as the same double, the
// text std::to_chars(first, last, value) writes, character for character: the
// shortest digits that round to the value (the nearest of them to it, an even
// last digit between two), in fixed notation or in scientific notation
// ("1.5e-07", "2e+22"), whichever is the shorter, fixed where both are as long.
// The exports write millions of figures so; this takes a fraction of the
// standard library's time.

namespace zembro {

// The most characters ShortestNumber writes: "-2.2250738585072014e-308".
inline constexpr int ShortestNumberMostChars = 24;

// Writes value at out, which has room for ShortestNumberMostChars, and
// returns the end of what it wrote. An infinity or a NaN is written as
// std::to_chars writes it ("inf", "-nan").
char* ShortestNumber(char* out, double value);

}  // namespace zembro
