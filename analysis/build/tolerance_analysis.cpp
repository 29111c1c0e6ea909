#include "analysis/build/tolerance_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "analysis/build/band_evaluator.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

// Samples are handed to the threads in batches of this many: few enough
// hand-overs, and progress often enough for a window.
constexpr std::size_t BatchSamples = 64;

Percentiles PercentilesOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {PercentileOfSorted(samples, 1), PercentileOfSorted(samples, 10), PercentileOfSorted(samples, 50),
            PercentileOfSorted(samples, 90)};
}

unsigned ThreadCount(const RunControl& control, std::size_t batches) {
    unsigned threads = control.Threads;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(threads, batches));
}

}  // namespace

bool FiniteSample(double worstReturnLossDb, double maxInsertionLossDb) {
    return std::isfinite(worstReturnLossDb) && std::isfinite(maxInsertionLossDb);
}

double UnitInterval(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

double PercentileOfSorted(std::span<const double> sorted, double percent) {
    const double rank = percent / 100 * static_cast<double>(sorted.size() - 1);
    const std::size_t below = std::min(static_cast<std::size_t>(rank), sorted.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    if (fraction == 0 || below + 1 == sorted.size() || sorted[below] == sorted[below + 1]) return sorted[below];
    return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

MonteCarloResult RunMonteCarlo(const Network& built, const BandTermination& band,
                               const MonteCarloSettings& settings, const RunControl& control) {
    if (settings.Samples == 0) return RunMonteCarlo(built, BandEvaluation{}, settings, control);
    const BandEvaluator evaluator(built, settings.Q, band);
    return RunMonteCarlo(
        built, [&evaluator](std::span<const double> values) { return evaluator.Evaluate(values); }, settings,
        control);
}

MonteCarloResult RunMonteCarlo(const Network& built, const BandEvaluation& evaluate,
                               const MonteCarloSettings& settings, const RunControl& control) {
    MonteCarloResult result;
    result.Samples = settings.Samples;
    result.Seed = settings.Seed;
    const std::size_t samples = settings.Samples;
    const std::size_t n = built.Branches.size();
    if (samples == 0) return result;

    // Every sample's values, drawn in order on this thread: the same whatever
    // the threads that analyse them.
    std::vector<double> values(samples * n);
    std::mt19937_64 generator(settings.Seed);
    for (std::size_t s = 0; s < samples; ++s) {
        for (std::size_t i = 0; i < n; ++i) {
            const Branch& b = built.Branches[i];
            const double spread = settings.Tolerance.For(b.Kind) / 100;
            const double u = UnitInterval(generator());
            values[s * n + i] = b.Value * (1 + spread * (2 * u - 1));
        }
    }

    result.WorstReturnLossDb.resize(samples);
    result.MaxInsertionLossDb.resize(samples);
    const std::size_t batches = (samples + BatchSamples - 1) / BatchSamples;
    std::atomic<std::size_t> nextBatch{0};
    std::mutex progressMutex;
    std::size_t done = 0;
    auto work = [&] {
        for (;;) {
            if (control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed)) return;
            const std::size_t batch = nextBatch.fetch_add(1, std::memory_order_relaxed);
            if (batch >= batches) return;
            const std::size_t first = batch * BatchSamples;
            const std::size_t last = std::min(samples, first + BatchSamples);
            for (std::size_t s = first; s < last; ++s) {
                const BandWorst worst = evaluate(std::span<const double>(values).subspan(s * n, n));
                result.WorstReturnLossDb[s] = worst.ReturnLossDb();
                result.MaxInsertionLossDb[s] = worst.InsertionLossDb();
            }
            const std::lock_guard<std::mutex> lock(progressMutex);
            done += last - first;
            if (control.Progress) control.Progress(done, samples);
        }
    };
    const unsigned threads = ThreadCount(control, batches);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those running share the batches
        }
    }
    work();
    for (std::thread& w : workers) w.join();

    result.SamplesDone = done;
    // A run cancelled part way keeps what it analysed: every batch a thread
    // took it finished, and the batches were taken in order, so that the
    // samples done are the first SamplesDone as drawn.
    result.Cancelled = done < samples;
    result.WorstReturnLossDb.resize(done);
    result.MaxInsertionLossDb.resize(done);
    if (done == 0) return result;
    // The finite samples' figures; all of them, as drawn, where every one is.
    std::vector<double> finiteReturnLoss;
    std::vector<double> finiteInsertionLoss;
    std::size_t meeting = 0;
    for (std::size_t s = 0; s < done; ++s) {
        const double rl = result.WorstReturnLossDb[s];
        const double il = result.MaxInsertionLossDb[s];
        if (!FiniteSample(rl, il)) continue;
        if (rl >= settings.ReturnLossLimitDb) ++meeting;
        finiteReturnLoss.push_back(rl);
        finiteInsertionLoss.push_back(il);
    }
    result.NonFiniteSamples = done - finiteReturnLoss.size();
    result.Yield = static_cast<double>(meeting) / static_cast<double>(done);
    result.YieldStandardError = std::sqrt(result.Yield * (1 - result.Yield) / static_cast<double>(done));
    if (finiteReturnLoss.empty()) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        result.ReturnLossDb = result.InsertionLossDb = {none, none, none, none};
    } else {
        result.ReturnLossDb = PercentilesOf(std::move(finiteReturnLoss));
        result.InsertionLossDb = PercentilesOf(std::move(finiteInsertionLoss));
    }
    return result;
}

std::vector<ElementSensitivity> ReturnLossSensitivities(const Network& built, const BandTermination& band,
                                                        const QualityFactors& q) {
    const BandEvaluator evaluator(built, q, band);
    return ReturnLossSensitivities(
        built, [&evaluator](std::span<const double> values) { return evaluator.Evaluate(values); });
}

std::vector<ElementSensitivity> ReturnLossSensitivities(const Network& built, const BandEvaluation& evaluator) {
    std::vector<double> values;
    for (const Branch& b : built.Branches) values.push_back(b.Value);
    const double nominal = evaluator(values).ReturnLossDb();
    std::vector<ElementSensitivity> sensitivities;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        values[i] = value * (1 + SensitivityStepPercent / 100);
        const double raised = evaluator(values).ReturnLossDb();
        values[i] = value * (1 - SensitivityStepPercent / 100);
        const double lowered = evaluator(values).ReturnLossDb();
        values[i] = value;
        sensitivities.push_back({i + 1, (WorseSmaller(raised, lowered) - nominal) / SensitivityStepPercent});
    }
    return sensitivities;
}

}  // namespace zembro
