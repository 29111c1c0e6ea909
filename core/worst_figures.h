#pragma once

// The worst of figures taken over a band or over samples, where a figure
// that is not a number (an evaluation that overflowed, 0 / 0 or inf - inf)
// is worse than any number: a failed evaluation is never taken for a good
// one. Of two numbers they choose as std::max and std::min do, the first of
// equals, so that every finite result stays as it was.

#include <cmath>

namespace zembro {

// The larger of a and b, or the one that is not a number.
inline double WorseLarger(double a, double b) { return (a < b || std::isnan(b)) ? b : a; }

// The smaller of a and b, or the one that is not a number.
inline double WorseSmaller(double a, double b) { return (b < a || std::isnan(b)) ? b : a; }

}  // namespace zembro
