#pragma once

// The values a part of a matching network may take: an inductance and a
// capacitance each between a least and a largest value that real surface-
// mount parts reach at the frequencies matched here.

#include <cmath>

#include "core/network.h"

namespace zembro {

struct ElementLimits {
    double MinNh = 0.1;
    double MaxNh = 1000;    // 1 uH
    double MinPf = 0.05;
    double MaxPf = 10'000;  // 10 nF

    bool operator==(const ElementLimits&) const = default;
};

// The least and largest value of a branch of its kind, nH or pF.
inline double LeastValue(const ElementLimits& limits, char kind) { return kind == 'L' ? limits.MinNh : limits.MinPf; }
inline double LargestValue(const ElementLimits& limits, char kind) { return kind == 'L' ? limits.MaxNh : limits.MaxPf; }

// Limits that can bound a search: each least value above 0, each largest
// above its least, all finite.
inline bool AreUsable(const ElementLimits& l) {
    return l.MinNh > 0 && l.MinPf > 0 && std::isfinite(l.MaxNh) && std::isfinite(l.MaxPf) && l.MaxNh > l.MinNh &&
           l.MaxPf > l.MinPf;
}

// Where a value stands against its limits.
enum class LimitStanding { Inside, AtLeast, AtLargest };

}  // namespace zembro
