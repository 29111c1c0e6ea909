#include "analysis/matching/active_samples.h"

#include <algorithm>

namespace zembro {

namespace {

// A peak of the response over frequency: no lower than either neighbour.
bool IsLocalMaximum(std::span<const double> g, std::size_t i) {
    return (i == 0 || g[i] >= g[i - 1]) && (i + 1 == g.size() || g[i] >= g[i + 1]);
}

// The highest first; the lower frequency first among equals, for a choice
// that does not depend on the sort.
void SortHighestFirst(std::vector<std::size_t>& indices, std::span<const double> g) {
    std::sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        return g[a] != g[b] ? g[a] > g[b] : a < b;
    });
}

}  // namespace

std::vector<std::size_t> ChooseActiveSamples(std::span<const double> reflection2, std::size_t evenSpread, std::size_t most) {
    const std::size_t n = reflection2.size();
    std::vector<std::size_t> chosen;
    if (n <= std::max<std::size_t>(evenSpread, 2)) {
        for (std::size_t i = 0; i < n; ++i) chosen.push_back(i);
        return chosen;
    }
    std::vector<bool> taken(n, false);
    const std::size_t spread = std::clamp<std::size_t>(evenSpread, 2, most);
    for (std::size_t j = 0; j < spread; ++j) {
        const std::size_t i = (j * (n - 1) + (spread - 1) / 2) / (spread - 1);
        if (!taken[i]) {
            taken[i] = true;
            chosen.push_back(i);
        }
    }
    std::vector<std::size_t> peaks;
    for (std::size_t i = 0; i < n; ++i) {
        if (!taken[i] && IsLocalMaximum(reflection2, i)) peaks.push_back(i);
    }
    SortHighestFirst(peaks, reflection2);
    for (std::size_t i : peaks) {
        if (chosen.size() >= most) break;
        chosen.push_back(i);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<std::size_t> BreakingSamples(std::span<const double> reflection2, std::span<const std::size_t> active,
                                         double level, std::size_t most) {
    std::vector<bool> isActive(reflection2.size(), false);
    for (std::size_t i : active) isActive[i] = true;
    std::vector<std::size_t> peaks, others;
    for (std::size_t i = 0; i < reflection2.size(); ++i) {
        if (isActive[i] || !(reflection2[i] > level)) continue;
        (IsLocalMaximum(reflection2, i) ? peaks : others).push_back(i);
    }
    SortHighestFirst(peaks, reflection2);
    SortHighestFirst(others, reflection2);
    peaks.insert(peaks.end(), others.begin(), others.end());
    if (peaks.size() > most) peaks.resize(most);
    std::sort(peaks.begin(), peaks.end());
    return peaks;
}

}  // namespace zembro
