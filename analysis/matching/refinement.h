#pragma once

// The refinement of a matching network against a load known at samples: its
// element values optimised to make the largest |Gamma| over the samples least,
// each value kept within its limits.

#include <atomic>
#include <cstddef>
#include <cstdint>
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
// the values (which keeps them positive), each bounded by its limits, with
// exact gradients from the chain matrices.
//
// The subproblem of SLSQP carries every constraint, so it works on at most
// RefinementActiveSamples samples at first (RefinementSpreadSamples evenly
// over the band and the highest peaks of |Gamma|); the point a run ends at is checked against
// every sample, the samples that break through (at most
// RefinementBreakingSamples a time, peaks first) join, and it goes on.
// A run ends when t moves by less than RefinementRunTolerance relative or
// every logarithm by less than it; a new run starts from the run's best while
// one gains more than RefinementRunGain of the worst |Gamma|^2. Then restarts
// from the best point with every logarithm moved by up to
// RefinementRestartSpread (a repeatable draw) go on until
// RefinementFruitlessRestarts restarts in a row gain no more than that, within
// RefinementMaximumEvaluations evaluations of the active samples per ladder.
//
// An element whose removal (a series branch shorted, a shunt branch opened)
// raises the worst |Gamma| by no more than RefinementIdleChange relative is
// idle: the one that matters least is dropped and the rest refined again,
// while one is idle and more than one branch remains.
inline constexpr std::size_t RefinementActiveSamples = 200;
inline constexpr std::size_t RefinementSpreadSamples = 16;
inline constexpr std::size_t RefinementSurveySamples = 2000;
inline constexpr std::size_t RefinementBreakingSamples = 32;
inline constexpr double RefinementRunTolerance = 1e-6;
inline constexpr double RefinementRunGain = 1e-4;
inline constexpr double RefinementRestartSpread = 0.5;
inline constexpr int RefinementFruitlessRestarts = 3;
inline constexpr std::uint64_t RefinementRestartSeed = 20261226;
inline constexpr int RefinementMaximumEvaluations = 4000;
inline constexpr double RefinementIdleChange = 1e-4;
// A value within this relative distance of a limit stands at it.
inline constexpr double RefinementLimitTolerance = 1e-6;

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
    int Evaluations = 0;             // of the active samples' reflections and gradients
    long long SampleEvaluations = 0;  // of one sample's reflection, with or without its gradient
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
