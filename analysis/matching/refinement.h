#pragma once

// The refinement of a matching network against a load known at samples: its
// element values optimised to make the largest |Gamma| over the samples least,
// each value kept within its limits.

#include <atomic>
#include <span>
#include <vector>

#include "analysis/matching/element_limits.h"
#include "analysis/measured/measured_match.h"
#include "core/network.h"
#include "io/touchstone_reader.h"

namespace zembro {

// The refinement: the network's element values optimised to make the largest
// |Gamma| over the samples least. NLopt's SLSQP works on the epigraph form,
// least t subject to |Gamma_i|^2 <= t at every sample, over the logarithms of
// the values (which keeps them positive), each within a factor of
// RefinementValueRange of its start, with exact gradients from the chain
// matrices. A run ends when t or every logarithm moves by less than
// RefinementRunTolerance; a new run starts from the best point while a run
// gains more than RefinementRunGain of the worst |Gamma|^2, up to
// RefinementMaximumRuns runs and RefinementMaximumEvaluations evaluations of
// every sample in all. The result is the best network met: never worse than
// the start.
inline constexpr double RefinementValueRange = 100;
inline constexpr double RefinementRunTolerance = 1e-5;
inline constexpr double RefinementRunGain = 1e-4;
inline constexpr int RefinementMaximumRuns = 20;
inline constexpr int RefinementMaximumEvaluations = 1000;
struct RefinementSettings {
    ElementLimits Limits;
    // Elements that no longer matter are dropped and the rest refined again.
    bool DropIdle = true;
    // Set by the caller to stop early; the best network met so far is kept.
    const std::atomic<bool>* Cancel = nullptr;
};

struct RefinedMatch {
    // From the source (port 1) to the load (port 2), as the start's.
    zembro::Network Network;
    MatchEvaluation Evaluation;
    int Evaluations = 0;    // of the samples' reflections and gradients
    bool Improved = false;  // false: the start (within its limits) is kept
    // Per branch of Network: a value at one of its limits.
    std::vector<LimitStanding> Standing;
    // The start's branches that were dropped, as they stood when dropped.
    std::vector<Branch> Dropped;
};

// The start's values are first brought within their limits; the result is
// never worse than that start and never outside the limits.
RefinedMatch RefineMatch(const Network& start, std::span<const LoadSample> samples,
                         const RefinementSettings& settings = {});

}  // namespace zembro
