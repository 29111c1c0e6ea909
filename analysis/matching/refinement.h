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
// least t subject to |Gamma_i|^2 <= t at the samples, over the logarithms of
// the values (which keeps them positive), each bounded by its limits, with
// exact gradients from the chain matrices; t is scaled to 1 at a run's start.
//
// SLSQP's subproblem carries every constraint, so its cost grows faster than
// the samples, and neighbours of a dense set give nearly parallel constraints
// that stall it. It works on a few active samples: RefinementSpreadSamples
// evenly over the band and the highest peaks of |Gamma| over a survey of at
// most RefinementSurveySamples samples, RefinementActiveSamples in all.
// A run ends when t moves by less than RefinementRunTolerance relative or
// every logarithm by less than it; a new run starts from the run's end while
// one gains more than RefinementRunGain of the worst |Gamma|^2. Restarts
// from the best point, every logarithm moved by up to RefinementRestartSpread
// (a repeatable draw), go on until RefinementFruitlessRestarts in a row gain
// no more than that. Then the survey and every sample are checked: the
// samples that break through the active worst by more than RefinementRunGain
// (at most RefinementBreakingSamples at a time, peaks first) join, and the
// runs go on. RefinementMaximumEvaluations evaluations of the active samples
// bound the refinement of each ladder.
//
// Denser data than RefinementWorkingSamples samples are thinned to that many,
// evenly by index with both band edges kept, for the search; the result is
// judged over every sample.
//
// An element whose removal (a series branch shorted, a shunt branch opened)
// raises the worst |Gamma| by no more than RefinementIdleChange relative is
// idle: the one that matters least is dropped and the rest refined again,
// while one is idle and more than one branch remains.
inline constexpr std::size_t RefinementWorkingSamples = 2001;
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
    // Bounds no value crosses; limits that cannot bound a search (AreUsable
    // false) give way to the defaults.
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
    // Of one sample's reflection, with or without its gradient: the search's
    // work (the evaluations of the start and of the result aside).
    long long SampleEvaluations = 0;
    bool Improved = false;  // false: the start (within its limits) is kept
    // Per branch of Network: a value at one of its limits.
    std::vector<LimitStanding> Standing;
    // The start's branches that were dropped, as they stood when dropped.
    std::vector<Branch> Dropped;
};

// At most `most` (two or more) of the samples, evenly by index, the first
// and the last among them; all of them when there are no more.
std::vector<LoadSample> EvenlyChosenSamples(std::span<const LoadSample> samples, std::size_t most);

// The start's values are first brought within their limits; the result is
// never worse than that start and never outside the limits.
RefinedMatch RefineMatch(const Network& start, std::span<const LoadSample> samples,
                         const RefinementSettings& settings = {});

}  // namespace zembro
