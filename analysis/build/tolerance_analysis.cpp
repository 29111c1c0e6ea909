#include "analysis/build/tolerance_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "core/worker_threads.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

// Samples are handed to the threads in batches of this many: few enough
// hand-overs, and progress often enough for a window.
constexpr std::size_t BatchSamples = 64;

// The draws of one sample from the stream: each element's relative spread
// (its tolerance over 100) scaled by 2 u - 1 about its value.
void DrawSample(std::mt19937_64& generator, const Network& built, std::span<const double> spreads, double* values) {
    for (std::size_t i = 0; i < spreads.size(); ++i) {
        const double u = UnitInterval(generator());
        values[i] = built.Branches[i].Value * (1 + spreads[i] * (2 * u - 1));
    }
}

std::vector<double> SpreadsOf(const Network& built, const TolerancesPercent& tolerance) {
    std::vector<double> spreads;
    for (const Branch& b : built.Branches) spreads.push_back(tolerance.For(b.Kind) / 100);
    return spreads;
}

// The rank (from 0) below percent of count sorted samples, and the fraction
// of the way to the next.
struct PercentileRank {
    std::size_t Below = 0;
    double Fraction = 0;
    bool Interpolates = false;  // the next sample takes part
};
PercentileRank RankOf(std::size_t count, double percent) {
    const double rank = percent / 100 * static_cast<double>(count - 1);
    PercentileRank r;
    r.Below = std::min(static_cast<std::size_t>(rank), count - 1);
    r.Fraction = rank - static_cast<double>(r.Below);
    r.Interpolates = r.Fraction != 0 && r.Below + 1 != count;
    return r;
}

// The percentile from the samples at ranks Below and Below + 1.
double Interpolate(const PercentileRank& r, double below, double above) {
    if (!r.Interpolates || below == above) return below;
    return below + r.Fraction * (above - below);
}

constexpr std::array<double, 4> PercentilesTaken{1, 10, 50, 90};

// The exact order statistics that the percentiles of one figure need, found
// among the kept floats: the float at each rank, then the samples that keep
// that same float, whose exact figures (drawn again) decide the rank among them.
class RankSelection {
public:
    RankSelection(const std::vector<float>& kept, const std::vector<bool>& finite, std::size_t finiteCount)
        : kept_(kept), finite_(finite), count_(finiteCount) {
        for (double p : PercentilesTaken) {
            const PercentileRank r = RankOf(count_, p);
            ranks_.push_back(r.Below);
            if (r.Interpolates) ranks_.push_back(r.Below + 1);
        }
        std::sort(ranks_.begin(), ranks_.end());
        ranks_.erase(std::unique(ranks_.begin(), ranks_.end()), ranks_.end());
        // The kept floats of the finite samples, partly ordered rank after rank.
        {
            std::vector<float> scratch;
            scratch.reserve(count_);
            for (std::size_t s = 0; s < kept_.size(); ++s) {
                if (finite_[s]) scratch.push_back(kept_[s]);
            }
            std::size_t from = 0;
            for (std::size_t rank : ranks_) {
                std::nth_element(scratch.begin() + static_cast<std::ptrdiff_t>(from),
                                 scratch.begin() + static_cast<std::ptrdiff_t>(rank), scratch.end());
                rankFloat_.push_back(scratch[rank]);
                from = rank + 1;
            }
        }
        for (float f : rankFloat_) {
            if (std::find(floats_.begin(), floats_.end(), f) == floats_.end()) floats_.push_back(f);
        }
        less_.assign(floats_.size(), 0);
        tied_.assign(floats_.size(), {});
        for (std::size_t s = 0; s < kept_.size(); ++s) {
            if (!finite_[s]) continue;
            for (std::size_t j = 0; j < floats_.size(); ++j) {
                if (kept_[s] < floats_[j]) ++less_[j];
                if (kept_[s] == floats_[j]) tied_[j].push_back(s);
            }
        }
    }

    // The samples whose exact figures are needed.
    void AddSamples(std::vector<std::size_t>& samples) const {
        for (const std::vector<std::size_t>& t : tied_) samples.insert(samples.end(), t.begin(), t.end());
    }

    // The percentiles, given the exact figure of every needed sample.
    template <class ExactFigure>
    Percentiles Finish(const ExactFigure& exact) const {
        std::vector<std::vector<double>> sortedTies(floats_.size());
        for (std::size_t j = 0; j < floats_.size(); ++j) {
            for (std::size_t s : tied_[j]) sortedTies[j].push_back(exact(s));
            std::sort(sortedTies[j].begin(), sortedTies[j].end());
        }
        auto at = [&](std::size_t rank) {
            const std::size_t k = static_cast<std::size_t>(std::find(ranks_.begin(), ranks_.end(), rank) - ranks_.begin());
            const std::size_t j = static_cast<std::size_t>(
                std::find(floats_.begin(), floats_.end(), rankFloat_[k]) - floats_.begin());
            return sortedTies[j][rank - less_[j]];
        };
        std::array<double, PercentilesTaken.size()> values{};
        for (std::size_t i = 0; i < PercentilesTaken.size(); ++i) {
            const PercentileRank r = RankOf(count_, PercentilesTaken[i]);
            values[i] = Interpolate(r, at(r.Below), r.Interpolates ? at(r.Below + 1) : 0);
        }
        return {values[0], values[1], values[2], values[3]};
    }

private:
    const std::vector<float>& kept_;
    const std::vector<bool>& finite_;
    std::size_t count_;
    std::vector<std::size_t> ranks_;   // the ranks needed, ascending
    std::vector<float> rankFloat_;     // the kept float at each
    std::vector<float> floats_;        // those floats, once each
    std::vector<std::size_t> less_;    // per float: the finite samples kept below it
    std::vector<std::vector<std::size_t>> tied_;  // per float: the samples that keep it
};

// 1, 2 or 5 times a power of ten, the first at least span / count.
double ReadableWidth(double span, int count) {
    const double raw = span / std::max(count, 1);
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
}

// The bins over the samples from low to high and the limit, none counted yet.
ReturnLossBins LayOutBins(double low, double high, double limit, int bins) {
    ReturnLossBins result;
    result.Width = ReadableWidth(high - low, bins);
    const double w = result.Width;
    // The edges counted from the limit, so that it is one of them.
    result.BelowLimit = static_cast<std::size_t>(std::ceil((limit - low) / w - 1e-9));
    const std::size_t above = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor((high - limit) / w)) + 1);
    result.First = limit - static_cast<double>(result.BelowLimit) * w;
    result.Counts.assign(result.BelowLimit + above, 0);
    return result;
}

// The bin of a sample that is a number. It never falls as the sample rises,
// so that a sample between two figures of one bin lies in that bin.
std::size_t BinOf(const ReturnLossBins& bins, double s, double limit) {
    const double w = bins.Width;
    const auto last = static_cast<long long>(bins.Counts.size()) - 1;
    long long k = 0;
    if (s >= limit) {
        // At or above the limit: bin 0, 1, ... from it; infinity to the last.
        k = std::isfinite(s) ? static_cast<long long>(std::floor((s - limit) / w)) : last;
    } else {
        // Below it: never the bin that starts at the limit, however close.
        k = std::min(-1LL, static_cast<long long>(std::floor((s - limit) / w)));
    }
    k += static_cast<long long>(bins.BelowLimit);
    return static_cast<std::size_t>(std::clamp(k, 0LL, last));
}

std::vector<SampleFigures> SamplesOf(const BandEvaluation& evaluate, const Network& built,
                                     const MonteCarloSettings& settings, std::span<const std::size_t> samples) {
    const std::vector<double> spreads = SpreadsOf(built, settings.Tolerance);
    const std::size_t n = spreads.size();
    std::vector<double> values(n);
    std::vector<SampleFigures> figures;
    figures.reserve(samples.size());
    std::mt19937_64 generator(settings.Seed);
    std::size_t next = 0;  // the sample the generator stands at
    for (std::size_t s : samples) {
        generator.discard(static_cast<unsigned long long>(s - next) * n);
        DrawSample(generator, built, spreads, values.data());
        next = s + 1;
        const BandWorst worst = evaluate(values);
        figures.push_back({worst.ReturnLossDb(), worst.InsertionLossDb()});
    }
    return figures;
}

}  // namespace

ReturnLossBins BinReturnLoss(std::span<const double> samples, double limit, int bins) {
    double low = limit, high = limit;
    for (double s : samples) {
        if (!std::isfinite(s)) continue;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    ReturnLossBins result = LayOutBins(low, high, limit, bins);
    for (double s : samples) {
        if (!std::isnan(s)) result.Counts[BinOf(result, s, limit)]++;
    }
    return result;
}

bool FiniteSample(double worstReturnLossDb, double maxInsertionLossDb) {
    return std::isfinite(worstReturnLossDb) && std::isfinite(maxInsertionLossDb);
}

float KeptReturnLoss(double worstReturnLossDb, double limitDb) {
    float kept = static_cast<float>(worstReturnLossDb);
    if (worstReturnLossDb >= limitDb && kept < limitDb) {
        kept = std::nextafter(kept, std::numeric_limits<float>::infinity());
    } else if (worstReturnLossDb < limitDb && kept >= limitDb) {
        kept = std::nextafter(kept, -std::numeric_limits<float>::infinity());
    }
    return kept;
}

float KeptInsertionLoss(double maxInsertionLossDb) { return static_cast<float>(maxInsertionLossDb); }

double UnitInterval(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

double PercentileOfSorted(std::span<const double> sorted, double percent) {
    const PercentileRank r = RankOf(sorted.size(), percent);
    return Interpolate(r, sorted[r.Below], r.Interpolates ? sorted[r.Below + 1] : 0);
}

std::vector<SampleFigures> MonteCarloSamples(const Network& built, const BandTermination& band,
                                             const MonteCarloSettings& settings,
                                             std::span<const std::size_t> samples, EvaluationPath path) {
    const BandEvaluator evaluator(built, settings.Q, band, path);
    return SamplesOf([&evaluator](std::span<const double> values) { return evaluator.Evaluate(values); }, built,
                     settings, samples);
}

std::vector<SampleFigures> MonteCarloSamples(const Network& built, const BandEvaluation& evaluate,
                                             const MonteCarloSettings& settings,
                                             std::span<const std::size_t> samples) {
    return SamplesOf(evaluate, built, settings, samples);
}

MonteCarloResult RunMonteCarlo(const Network& built, const BandTermination& band,
                               const MonteCarloSettings& settings, const RunControl& control) {
    if (settings.Samples == 0) return RunMonteCarlo(built, BandEvaluation{}, settings, control);
    const BandEvaluator evaluator(built, settings.Q, band, control.Path.value_or(FastestEvaluationPath()));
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

    const std::vector<double> spreads = SpreadsOf(built, settings.Tolerance);
    const double limit = settings.ReturnLossLimitDb;
    result.WorstReturnLossDb.resize(samples);
    result.MaxInsertionLossDb.resize(samples);
    const std::size_t batches = (samples + BatchSamples - 1) / BatchSamples;

    // One stream of draws for every sample in order, whatever the threads: a
    // thread takes the next batch and the stream where that batch starts,
    // and moves the stream on past the batch for the next.
    std::mutex drawMutex;
    std::mt19937_64 stream(settings.Seed);
    std::size_t nextBatch = 0;
    std::mutex progressMutex;
    std::size_t done = 0;
    std::size_t meeting = 0;
    std::size_t nonFinite = 0;
    // The least and greatest finite worst return loss, and the limit.
    double lowest = limit;
    double highest = limit;
    auto work = [&] {
        std::vector<double> values(BatchSamples * n);
        std::mt19937_64 draws;
        for (;;) {
            if (control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed)) return;
            std::size_t batch = 0;
            {
                const std::lock_guard<std::mutex> lock(drawMutex);
                if (nextBatch >= batches) return;
                batch = nextBatch++;
                draws = stream;
                stream.discard(static_cast<unsigned long long>(BatchSamples) * n);
            }
            const std::size_t first = batch * BatchSamples;
            const std::size_t last = std::min(samples, first + BatchSamples);
            for (std::size_t s = first; s < last; ++s) DrawSample(draws, built, spreads, &values[(s - first) * n]);
            std::size_t batchMeeting = 0;
            std::size_t batchNonFinite = 0;
            double batchLowest = limit;
            double batchHighest = limit;
            for (std::size_t s = first; s < last; ++s) {
                const BandWorst worst = evaluate(std::span<const double>(&values[(s - first) * n], n));
                const double rl = worst.ReturnLossDb();
                const double il = worst.InsertionLossDb();
                result.WorstReturnLossDb[s] = KeptReturnLoss(rl, limit);
                result.MaxInsertionLossDb[s] = KeptInsertionLoss(il);
                if (!FiniteSample(rl, il)) {
                    ++batchNonFinite;
                    continue;
                }
                if (rl >= limit) ++batchMeeting;
                batchLowest = std::min(batchLowest, rl);
                batchHighest = std::max(batchHighest, rl);
            }
            const std::lock_guard<std::mutex> lock(progressMutex);
            done += last - first;
            meeting += batchMeeting;
            nonFinite += batchNonFinite;
            lowest = std::min(lowest, batchLowest);
            highest = std::max(highest, batchHighest);
            if (control.Progress) control.Progress(done, samples);
        }
    };
    const unsigned threads = WorkerThreads(control.Threads, batches);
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
    result.NonFiniteSamples = nonFinite;
    result.Yield = static_cast<double>(meeting) / static_cast<double>(done);
    result.YieldStandardError = std::sqrt(result.Yield * (1 - result.Yield) / static_cast<double>(done));
    const std::size_t finiteCount = done - nonFinite;
    if (finiteCount == 0) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        result.ReturnLossDb = result.InsertionLossDb = {none, none, none, none};
        return result;
    }
    // A kept float is finite exactly where its figure is (every finite
    // figure in dB lies far within a float's range).
    std::vector<bool> finite(done);
    for (std::size_t s = 0; s < done; ++s) {
        finite[s] = FiniteSample(result.WorstReturnLossDb[s], result.MaxInsertionLossDb[s]);
    }
    const RankSelection returnLoss(result.WorstReturnLossDb, finite, finiteCount);
    const RankSelection insertionLoss(result.MaxInsertionLossDb, finite, finiteCount);
    std::vector<std::size_t> needed;
    returnLoss.AddSamples(needed);
    insertionLoss.AddSamples(needed);
    // The histogram: a sample goes to the bin of its kept float where every
    // figure that keeps that float lies in one bin (between the floats either
    // side); the few others, which lie that close to an edge, by their exact figure.
    result.ReturnLossHistogram = LayOutBins(lowest, highest, limit, HistogramBins);
    ReturnLossBins& histogram = result.ReturnLossHistogram;
    std::vector<std::size_t> nearEdges;
    for (std::size_t s = 0; s < done; ++s) {
        if (!finite[s]) continue;
        const float kept = result.WorstReturnLossDb[s];
        const std::size_t below = BinOf(histogram, std::nextafter(kept, -std::numeric_limits<float>::infinity()), limit);
        const std::size_t above = BinOf(histogram, std::nextafter(kept, std::numeric_limits<float>::infinity()), limit);
        if (below == above) {
            histogram.Counts[below]++;
        } else {
            nearEdges.push_back(s);
        }
    }
    needed.insert(needed.end(), nearEdges.begin(), nearEdges.end());
    std::sort(needed.begin(), needed.end());
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
    const std::vector<SampleFigures> exact = SamplesOf(evaluate, built, settings, needed);
    auto figureOf = [&](std::size_t s) -> const SampleFigures& {
        return exact[static_cast<std::size_t>(std::lower_bound(needed.begin(), needed.end(), s) - needed.begin())];
    };
    for (std::size_t s : nearEdges) histogram.Counts[BinOf(histogram, figureOf(s).WorstReturnLossDb, limit)]++;
    result.ReturnLossDb = returnLoss.Finish([&](std::size_t s) { return figureOf(s).WorstReturnLossDb; });
    result.InsertionLossDb = insertionLoss.Finish([&](std::size_t s) { return figureOf(s).MaxInsertionLossDb; });
    return result;
}

std::vector<ElementSensitivity> ReturnLossSensitivities(const Network& built, const BandTermination& band,
                                                        const QualityFactors& q, EvaluationPath path) {
    const BandEvaluator evaluator(built, q, band, path);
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
