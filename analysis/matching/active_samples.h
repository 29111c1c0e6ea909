#pragma once

// The samples a refinement works on at a time. Its subproblem carries one
// constraint per sample, so its cost grows faster than the samples: it works
// on the few where the reflection is or may become the worst, and checks the
// others now and then.

#include <cstddef>
#include <span>
#include <vector>

namespace zembro {

// Of the samples' |Gamma|^2 (in frequency order), at most `most` to work on:
// an even spread of evenSpread over the band (both edges included), then the
// highest local maxima. Every sample when there are no more than the spread.
// In ascending order. Few samples serve SLSQP best: neighbours of a dense set
// give nearly parallel constraints, which stall its subproblem.
std::vector<std::size_t> ChooseActiveSamples(std::span<const double> reflection2, std::size_t evenSpread,
                                             std::size_t most);

// The samples outside the active ones whose |Gamma|^2 exceeds level, at most
// `most` of them: the local maxima among them, the highest first, then the
// highest of the rest. In ascending order.
std::vector<std::size_t> BreakingSamples(std::span<const double> reflection2, std::span<const std::size_t> active,
                                         double level, std::size_t most);

}  // namespace zembro
