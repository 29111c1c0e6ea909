#pragma once

// Tolerances and yield: how a ladder built from parts that each lie anywhere
// within their tolerance matches, by a seeded Monte Carlo analysis over its
// band, and which of its elements the worst return loss depends on most.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "analysis/build/band_evaluator.h"
#include "analysis/build/lossy_analysis.h"
#include "analysis/network/network_analysis.h"

namespace zembro {

// The tolerance of each kind of part, percent of its value.
struct TolerancesPercent {
    double Inductor = 0;
    double Capacitor = 0;

    double For(char kind) const { return kind == 'L' ? Inductor : Capacitor; }
    bool operator==(const TolerancesPercent&) const = default;
};

// The most samples a Monte Carlo analysis takes.
inline constexpr std::size_t MostMonteCarloSamples = 1'000'000;

struct MonteCarloSettings {
    TolerancesPercent Tolerance;
    QualityFactors Q;                 // the parts' losses, in every sample
    std::size_t Samples = 10'000;     // 1 to MostMonteCarloSamples
    std::uint64_t Seed = 1;
    double ReturnLossLimitDb = 10;    // a sample meets it with a worst return loss at or above it
};

// How a long analysis runs beside a caller that must stay responsive.
struct RunControl {
    // Threads to share the work; 0 takes every core the machine offers.
    unsigned Threads = 0;
    // Set by the caller to stop the analysis early; read between batches of samples.
    const std::atomic<bool>* Cancel = nullptr;
    // Told the samples done so far and the total, after each batch: from the
    // thread that finished it (the caller's or a worker's), one call at a
    // time, with a count that rises with every call and ends at the total.
    // It must not throw.
    std::function<void(std::size_t done, std::size_t total)> Progress;
};

// Statistics of a set of samples, by linear interpolation between the
// sorted samples (percent p at rank p / 100 (n - 1), counting from 0).
struct Percentiles {
    double P1 = 0;
    double P10 = 0;
    double P50 = 0;
    double P90 = 0;
};

struct MonteCarloResult {
    // Stopped before all samples: the figures below are those of the
    // SamplesDone samples analysed, the first as drawn.
    bool Cancelled = false;
    std::size_t Samples = 0;      // samples asked for
    std::size_t SamplesDone = 0;
    std::uint64_t Seed = 0;
    // Per sample done, in the order drawn: the worst in-band return loss (the
    // smaller of the two ports') and the largest in-band insertion loss.
    std::vector<double> WorstReturnLossDb;
    std::vector<double> MaxInsertionLossDb;
    // Samples whose worst return loss or largest insertion loss is not a
    // finite number (an evaluation that overflowed, or no reflection at all
    // at any frequency): no sample with such a figure meets the limit.
    std::size_t NonFiniteSamples = 0;
    double Yield = 0;               // fraction of the samples done with finite figures whose worst return loss meets the limit
    double YieldStandardError = 0;  // sqrt(Yield (1 - Yield) / SamplesDone)
    // Of the samples with finite figures only; when there is none, not numbers.
    Percentiles ReturnLossDb;       // of WorstReturnLossDb
    Percentiles InsertionLossDb;    // of MaxInsertionLossDb

    std::size_t FiniteSamples() const { return SamplesDone - NonFiniteSamples; }
};

// Whether a sample's figures are finite numbers, as the yield and the
// percentiles count it.
bool FiniteSample(double worstReturnLossDb, double maxInsertionLossDb);

// The draws of a Monte Carlo analysis, the same on every machine and with any
// number of threads: one std::mt19937_64 seeded with the seed gives, in turn,
// one number for every element of sample 0 (from the low-impedance end), then
// of sample 1, and so on, whatever the element's tolerance. A number b is
// mapped to u = UnitInterval(b) in [0, 1), and the element of value v and
// tolerance t percent takes v (1 + t / 100 (2 u - 1)): uniform over
// [v (1 - t / 100), v (1 + t / 100)).
double UnitInterval(std::uint64_t bits);  // the top 53 bits over 2^53

// The Monte Carlo analysis of the ladder as built (its values the centres of
// the tolerances) over the band, each sample with the parts' losses.
MonteCarloResult RunMonteCarlo(const Network& built, const BandTermination& band,
                               const MonteCarloSettings& settings, const RunControl& control = {});

// The worst in-band figures of the ladder with the values given (nH and pF,
// one per branch), called from several threads at once.
using BandEvaluation = std::function<BandWorst(std::span<const double> values)>;

// The same draws with another model of the parts: every sample's figures
// from evaluate (settings.Q is not used).
MonteCarloResult RunMonteCarlo(const Network& built, const BandEvaluation& evaluate,
                               const MonteCarloSettings& settings, const RunControl& control = {});

// percent (0 to 100) of sorted samples (at least one), as Percentiles computes them.
double PercentileOfSorted(std::span<const double> sorted, double percent);

// The step of the sensitivities, percent of an element's value.
inline constexpr double SensitivityStepPercent = 1;

// How the worst in-band return loss (the smaller of the two ports', with the
// parts' losses) moves with one element: the element alone raised and lowered
// by SensitivityStepPercent, the change of the worse of the two over the step,
// dB per percent. Negative where either way loses return loss; the element
// with the most negative figure must be the tightest part.
struct ElementSensitivity {
    std::size_t Position = 0;  // 1 for the first element from the low-impedance end
    double DbPerPercent = 0;
};
std::vector<ElementSensitivity> ReturnLossSensitivities(const Network& built, const BandTermination& band,
                                                        const QualityFactors& q);
// The same with another model of the parts.
std::vector<ElementSensitivity> ReturnLossSensitivities(const Network& built, const BandEvaluation& evaluate);

}  // namespace zembro
