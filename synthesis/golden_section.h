#pragma once

#include <cmath>

namespace zembro {

// A golden-section search of [a, b] for the largest value of f, a curve that
// rises to one peak and falls again. Each step keeps the better of its two
// inner points and narrows the interval by the golden ratio, down to a width
// of `width` or at most `maxSteps` steps. `seen(x, fx)` hears of every
// evaluation, in order, and ends the search by returning true.
template <class Curve, class Seen>
void GoldenSectionSearch(double a, double b, double width, int maxSteps, Curve&& f, Seen&& seen) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - ratio * (b - a);
    double x2 = a + ratio * (b - a);
    double q1 = f(x1);
    if (seen(x1, q1)) return;
    double q2 = f(x2);
    if (seen(x2, q2)) return;
    for (int i = 0; i < maxSteps && (b - a) > width; ++i) {
        if (q1 < q2) {
            a = x1;
            x1 = x2;
            q1 = q2;
            x2 = a + ratio * (b - a);
            q2 = f(x2);
            if (seen(x2, q2)) return;
        } else {
            b = x2;
            x2 = x1;
            q2 = q1;
            x1 = b - ratio * (b - a);
            q1 = f(x1);
            if (seen(x1, q1)) return;
        }
    }
}

}  // namespace zembro
