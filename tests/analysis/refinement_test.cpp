// The refinement of a matching network against a measured load: how close it
// comes to the best a global search finds, how its work grows with the
// samples, its limits, the elements it drops, its cancel, and every figure it
// reports against an independent chain-matrix analysis.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/matching/active_samples.h"
#include "analysis/matching/refinement.h"
#include "support/independent_match.h"
#include "support/load_data.h"
#include "support/measured_run.h"

namespace zembro {
namespace {

using testing::Complex;

// A transistor's input: 6 ohm, 1.1 nH and 8 pF in series, 0.4 pF across.
std::function<Complex(double)> Transistor() { return testing::TransistorInput(6, 1.1, 8, 0.4); }

// The load at count frequencies evenly over the band, as a file would give them.
std::vector<LoadSample> Samples(const std::function<Complex(double)>& load, double f1, double f2, int count) {
    std::vector<LoadSample> samples;
    for (double f : testing::Frequencies(f1, f2, count)) samples.push_back({f, load(f)});
    return samples;
}

// The analytic design's network to build for the load over 2 to 3 GHz, from a
// file of `points` frequencies from `from` to `to`.
struct AnalyticStart {
    Network Start;
    std::vector<LoadSample> BandSamples;
};
AnalyticStart AnalyticNetwork(int order, double from = 2, double to = 3, int points = 201) {
    const testing::MeasuredRun run(Transistor(), "2", "3", order, from, to, points, "50", false);
    EXPECT_TRUE(run.Design.Match.Analytic);
    return {run.Design.Match.Analytic->Network, run.Design.BandSamples};
}

// Every figure reported agrees with the chain matrices: the worst |Gamma|
// and each sample's (1e-9: the two analyses round differently, the values
// are of order 0.1).
void ExpectIndependently(const RefinedMatch& refined, std::span<const LoadSample> samples) {
    EXPECT_NEAR(refined.Evaluation.GammaMax, testing::IndependentWorstReflection(refined.Network, samples), 1e-9);
    ASSERT_EQ(refined.Evaluation.Points.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); i += 17) {
        EXPECT_NEAR(refined.Evaluation.Points[i].Reflection, testing::IndependentReflection(refined.Network, samples[i]),
                    1e-9);
    }
    EXPECT_EQ(refined.Standing.size(), refined.Network.Branches.size());
}

// Each value within its limits, and Standing what the value says.
void ExpectWithinLimits(const RefinedMatch& refined, const ElementLimits& limits) {
    for (std::size_t k = 0; k < refined.Network.Branches.size(); ++k) {
        const Branch& b = refined.Network.Branches[k];
        SCOPED_TRACE("branch " + std::to_string(k) + ": " + std::to_string(b.Value));
        const double least = LeastValue(limits, b.Kind), largest = LargestValue(limits, b.Kind);
        EXPECT_GE(b.Value, least);
        EXPECT_LE(b.Value, largest);
        const LimitStanding standing = b.Value <= least * (1 + 1e-6)     ? LimitStanding::AtLeast
                                       : b.Value >= largest * (1 - 1e-6) ? LimitStanding::AtLargest
                                                                         : LimitStanding::Inside;
        EXPECT_EQ(refined.Standing[k], standing);
    }
}

// A response over 100 samples with three peaks, at 20 (0.5), 50 (0.9) and
// 80 (0.7), each a local maximum above a floor of 0.1 that rises to 0.3 at
// the last sample.
std::vector<double> ThreePeaks() {
    std::vector<double> g(100);
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = 0.1 + 0.2 * static_cast<double>(i) / 99;
    g[19] = g[21] = 0.4;
    g[20] = 0.5;
    g[49] = g[51] = 0.8;
    g[50] = 0.9;
    g[79] = g[81] = 0.6;
    g[80] = 0.7;
    return g;
}

// The active samples: an even spread with both edges, then the highest
// peaks while room is left; every sample of a band no larger than the spread.
TEST(Refinement, TheActiveSamplesAreAnEvenSpreadAndTheHighestPeaks) {
    const std::vector<double> g = ThreePeaks();
    const struct {
        std::size_t spread, most;
        std::vector<std::size_t> chosen;
    } cases[] = {
        {4, 4, {0, 33, 66, 99}},            // no room for a peak (99, the last, is one: it rises)
        {4, 6, {0, 33, 50, 66, 80, 99}},     // the two highest peaks
        {4, 200, {0, 20, 33, 50, 66, 80, 99}},  // every peak
        {100, 200, {}},                      // every sample
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("spread " + std::to_string(c.spread) + ", most " + std::to_string(c.most));
        const std::vector<std::size_t> chosen = ChooseActiveSamples(g, c.spread, c.most);
        if (c.chosen.empty()) {
            ASSERT_EQ(chosen.size(), g.size());
            for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(chosen[i], i);
        } else {
            EXPECT_EQ(chosen, c.chosen);
        }
    }
}

// The samples that break through a level: none that is active, peaks first
// and the highest of them, then the highest of the rest, at most `most`.
TEST(Refinement, TheBreakingSamplesArePeaksFirstAndNeverActive) {
    const std::vector<double> g = ThreePeaks();
    const std::vector<std::size_t> active{0, 50, 99};
    const struct {
        double level;
        std::size_t most;
        std::vector<std::size_t> breaking;
    } cases[] = {
        {0.95, 10, {}},                 // nothing above
        {0.65, 10, {49, 51, 80}},       // 50 is active: its shoulders, and the peak at 80
        {0.45, 2, {20, 80}},            // the two peaks before any shoulder
        {0.45, 4, {20, 49, 51, 80}},    // then the highest shoulders (49 and 51 at 0.8)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", most " + std::to_string(c.most));
        EXPECT_EQ(BreakingSamples(g, active, c.level, c.most), c.breaking);
    }
}

// The transistor's input at order 10. From a file over 1.75 to 3.25 GHz the
// best known is 0.1190; from one over the band alone, 0.1215 is the best of
// wide multistarts (restarts moving every value by up to e^2, 40,000
// evaluations), no better than the refinement's own.
TEST(Refinement, TheTransistorInputAtOrderTenComesWithinOnePercentOfTheBestKnown) {
    const struct {
        double from, to, best;
    } cases[] = {{1.75, 3.25, 0.1190}, {2, 3, 0.1215}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " GHz");
        const AnalyticStart a = AnalyticNetwork(10, c.from, c.to);
        const double start = EvaluateMatch(a.Start, a.BandSamples).GammaMax;
        const RefinedMatch refined = RefineMatch(a.Start, a.BandSamples);
        EXPECT_GT(start, 2 * c.best);
        EXPECT_LE(refined.Evaluation.GammaMax, c.best * 1.01);
        EXPECT_TRUE(refined.Improved);
        EXPECT_LE(refined.Evaluations, RefinementMaximumEvaluations * static_cast<int>(a.Start.Branches.size()));
        ExpectIndependently(refined, a.BandSamples);
        ExpectWithinLimits(refined, ElementLimits{});
    }
}

// A search of a small ladder's values written apart from the engine: a grid
// of every value over four decades about the start (within the parts'
// default limits), the best cell polished
// by a compass search on the independent worst |Gamma| (which stalls where
// the worst frequency changes: an upper bound of the best).
double GlobalWorstReflection(const Network& shape, std::span<const LoadSample> samples) {
    const std::size_t m = shape.Branches.size();
    Network trial = shape;
    auto worstAt = [&](const std::vector<double>& logs) {
        const ElementLimits limits;
        for (std::size_t k = 0; k < m; ++k) {
            const Branch& b = shape.Branches[k];
            trial.Branches[k].Value =
                std::clamp(b.Value * std::exp(logs[k]), LeastValue(limits, b.Kind), LargestValue(limits, b.Kind));
        }
        return testing::IndependentWorstReflection(trial, samples);
    };
    constexpr int steps = 12;
    const double span = std::log(100.0);
    std::vector<double> logs(m), best(m);
    double bestWorst = 2;
    std::vector<int> cell(m, 0);
    for (;;) {
        for (std::size_t k = 0; k < m; ++k) logs[k] = -span + 2 * span * cell[k] / (steps - 1);
        const double w = worstAt(logs);
        if (w < bestWorst) {
            bestWorst = w;
            best = logs;
        }
        std::size_t k = 0;
        while (k < m && ++cell[k] == steps) cell[k++] = 0;
        if (k == m) break;
    }
    for (double step = 2 * span / (steps - 1); step > 1e-7; step /= 2) {
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t k = 0; k < m; ++k) {
                for (double sign : {-1.0, 1.0}) {
                    logs = best;
                    logs[k] += sign * step;
                    const double w = worstAt(logs);
                    if (w < bestWorst) {
                        bestWorst = w;
                        best = logs;
                        moved = true;
                    }
                }
            }
        }
    }
    return bestWorst;
}

// The best of many refinements from random starts (every value drawn
// log-uniformly within a factor of 100 of the analytic one, a fixed seed).
double MultistartWorstReflection(const Network& shape, std::span<const LoadSample> samples, int starts) {
    testing::MeasurementNoise draws(11);  // its Gaussian draws, as a repeatable source of numbers
    RefinementSettings settings;
    settings.DropIdle = false;
    double best = 2;
    for (int s = 0; s < starts; ++s) {
        Network start = shape;
        for (Branch& b : start.Branches) {
            const Complex z = draws.Disturb([](double) { return Complex{50, 0}; }, 1)(0);
            const double u = std::abs(std::arg(z)) / std::numbers::pi;  // in [0, 1]
            b.Value *= std::exp(std::log(100.0) * (2 * u - 1));
        }
        best = std::min(best, RefineMatch(start, samples, settings).Evaluation.GammaMax);
    }
    return best;
}

// Ladders small enough for a global search: the refinement from the analytic
// start ends within 1 % of the best of 40 refinements from random starts,
// and that best is no worse than an independent grid search polished.
TEST(Refinement, ASmallLadderComesWithinOnePercentOfAGlobalSearch) {
    for (int order : {2, 4}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const AnalyticStart a = AnalyticNetwork(order, 2, 3, 41);
        ASSERT_LE(a.Start.Branches.size(), 4u);
        RefinementSettings settings;
        settings.DropIdle = false;
        const RefinedMatch refined = RefineMatch(a.Start, a.BandSamples, settings);
        const double multistart = MultistartWorstReflection(a.Start, a.BandSamples, 40);
        EXPECT_LE(refined.Evaluation.GammaMax, multistart * 1.01);
        EXPECT_LE(multistart, GlobalWorstReflection(a.Start, a.BandSamples) * (1 + 1e-9));
        ExpectIndependently(refined, a.BandSamples);
    }
}

// The work (one sample's reflection, with or without its gradient, counted
// as the refinement computes it) for 100 times the samples grows by less than
// 10 times: the search works on a few active samples and checks the rest now
// and then. The denser band's worst is the same response's, within 1 %.
TEST(Refinement, ItsWorkGrowsFarLessThanTheSamples) {
    const Network start = AnalyticNetwork(10).Start;
    const std::vector<LoadSample> sparse = Samples(Transistor(), 2, 3, 333);
    const std::vector<LoadSample> dense = Samples(Transistor(), 2, 3, 33'333);
    const RefinedMatch few = RefineMatch(start, sparse);
    const RefinedMatch many = RefineMatch(start, dense);
    EXPECT_GT(few.SampleEvaluations, 0);
    EXPECT_LE(many.SampleEvaluations, 10 * few.SampleEvaluations);
    EXPECT_NEAR(many.Evaluation.GammaMax / few.Evaluation.GammaMax, 1, 0.01);
    ExpectIndependently(few, sparse);
    ExpectIndependently(many, dense);
}

// A band measured at 100,001 frequencies is refined on the 2,001 chosen
// evenly from it, both edges kept, and judged on every one of its samples.
TEST(Refinement, DenseDataAreRefinedOnAnEvenChoiceAndJudgedOnEverySample) {
    const Network start = AnalyticNetwork(6).Start;
    const std::vector<LoadSample> dense = Samples(Transistor(), 2, 3, 100'001);
    const std::vector<LoadSample> chosen = EvenlyChosenSamples(dense, RefinementWorkingSamples);
    ASSERT_EQ(chosen.size(), RefinementWorkingSamples);
    EXPECT_EQ(chosen.front().FrequencyGHz, dense.front().FrequencyGHz);
    EXPECT_EQ(chosen.back().FrequencyGHz, dense.back().FrequencyGHz);
    EXPECT_EQ(chosen[1].FrequencyGHz, dense[50].FrequencyGHz);

    const RefinedMatch onDense = RefineMatch(start, dense);
    const RefinedMatch onChosen = RefineMatch(start, chosen);
    ASSERT_TRUE(onDense.Improved);
    EXPECT_EQ(onDense.SampleEvaluations, onChosen.SampleEvaluations);
    ASSERT_EQ(onDense.Network.Branches.size(), onChosen.Network.Branches.size());
    for (std::size_t k = 0; k < onDense.Network.Branches.size(); ++k) {
        EXPECT_EQ(onDense.Network.Branches[k].Value, onChosen.Network.Branches[k].Value) << "branch " << k;
    }
    ExpectIndependently(onDense, dense);
    EXPECT_GE(onDense.Evaluation.GammaMax, onChosen.Evaluation.GammaMax);
}

// Limits that the unbounded optimum crosses (it wants a series inductor of
// some 13 nH and a shunt capacitor below 0.06 pF) and limits the analytic
// start crosses: no value goes beyond them, the ones held say so, and the
// result is never worse than the start brought within them.
TEST(Refinement, NoValueCrossesItsLimitsAndStandingSaysWhichAreHeld) {
    const struct {
        const char* name;
        ElementLimits limits;
        bool heldAtLeast, heldAtLargest;
    } cases[] = {
        {"inductors up to 5 nH", {0.1, 5, 0.05, 10'000}, false, true},
        {"capacitors from 0.3 pF", {0.1, 1000, 0.3, 10'000}, true, false},
        {"the start beyond: inductors 2.8 to 3 nH, capacitors 1 to 2 pF", {2.8, 3, 1, 2}, true, true},
    };
    const AnalyticStart a = AnalyticNetwork(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefinementSettings settings;
        settings.Limits = c.limits;
        const RefinedMatch refined = RefineMatch(a.Start, a.BandSamples, settings);
        ExpectWithinLimits(refined, c.limits);
        ExpectIndependently(refined, a.BandSamples);
        const auto held = [&](LimitStanding s) { return std::count(refined.Standing.begin(), refined.Standing.end(), s) > 0; };
        EXPECT_EQ(held(LimitStanding::AtLeast), c.heldAtLeast);
        EXPECT_EQ(held(LimitStanding::AtLargest), c.heldAtLargest);
        Network within = a.Start;
        for (Branch& b : within.Branches) b.Value = std::clamp(b.Value, LeastValue(c.limits, b.Kind), LargestValue(c.limits, b.Kind));
        EXPECT_LT(refined.Evaluation.GammaMax, testing::IndependentWorstReflection(within, a.BandSamples));
    }
}

// Limits that cannot bound a search (no least value, a largest below the
// least, one unbounded) give way to the defaults, which the result keeps.
TEST(Refinement, UnusableLimitsGiveWayToTheDefaults) {
    const AnalyticStart a = AnalyticNetwork(10);
    const ElementLimits unusable[] = {{0, 5, 0.05, 10'000},
                                      {0.1, 1000, 2, 1},
                                      {0.1, std::numeric_limits<double>::infinity(), 0.05, 10'000}};
    const RefinedMatch byDefault = RefineMatch(a.Start, a.BandSamples);
    for (const ElementLimits& limits : unusable) {
        RefinementSettings settings;
        settings.Limits = limits;
        const RefinedMatch refined = RefineMatch(a.Start, a.BandSamples, settings);
        ExpectWithinLimits(refined, ElementLimits{});
        EXPECT_EQ(refined.Evaluation.GammaMax, byDefault.Evaluation.GammaMax);
    }
}

// A ladder given one element that does nothing (a series inductor of 1 fH, a
// shunt capacitor of 1 aF, the limits letting them be): it is dropped, the
// rest refined again, and the result is at least as good as the refinement
// that keeps it with the element then removed. Kept, it changes nothing.
TEST(Refinement, AnIdleElementIsDroppedAndTheRestRefinedAgain) {
    const AnalyticStart a = AnalyticNetwork(6);
    ElementLimits limits;
    limits.MinNh = 1e-6;
    limits.MinPf = 1e-6;
    const struct {
        const char* name;
        Branch idle;
        std::size_t at;  // from port 1
    } cases[] = {{"a series inductor at the source", SeriesInductor(1e-6), 0},
                 {"a shunt capacitor at the load", ShuntCapacitor(1e-6), a.Start.Branches.size()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network start = a.Start;
        start.Branches.insert(start.Branches.begin() + static_cast<std::ptrdiff_t>(c.at), c.idle);
        RefinementSettings keep;
        keep.Limits = limits;
        keep.DropIdle = false;
        const RefinedMatch kept = RefineMatch(start, a.BandSamples, keep);
        EXPECT_TRUE(kept.Dropped.empty());
        ASSERT_EQ(kept.Network.Branches.size(), start.Branches.size());

        RefinementSettings drop = keep;
        drop.DropIdle = true;
        const RefinedMatch dropped = RefineMatch(start, a.BandSamples, drop);
        ASSERT_EQ(dropped.Dropped.size(), 1u);
        EXPECT_EQ(dropped.Dropped[0].Placement, c.idle.Placement);
        EXPECT_EQ(dropped.Dropped[0].Kind, c.idle.Kind);
        EXPECT_LT(dropped.Dropped[0].Value, 1e-3);
        ASSERT_EQ(dropped.Network.Branches.size(), a.Start.Branches.size());
        for (std::size_t k = 0; k < a.Start.Branches.size(); ++k) {
            EXPECT_EQ(dropped.Network.Branches[k].Kind, a.Start.Branches[k].Kind);
            EXPECT_EQ(dropped.Network.Branches[k].Placement, a.Start.Branches[k].Placement);
        }
        Network keptWithout = kept.Network;
        keptWithout.Branches.erase(keptWithout.Branches.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_LE(dropped.Evaluation.GammaMax, testing::IndependentWorstReflection(keptWithout, a.BandSamples) * (1 + 1e-9));
        EXPECT_NEAR(dropped.Evaluation.GammaMax / kept.Evaluation.GammaMax, 1, 1e-3);
        ExpectIndependently(kept, a.BandSamples);
        ExpectIndependently(dropped, a.BandSamples);
    }
}

// A refinement cancelled before it starts keeps its start within the limits
// and evaluates nothing.
TEST(Refinement, ACancelKeepsTheBestMetSoFar) {
    const AnalyticStart a = AnalyticNetwork(10);
    std::atomic<bool> cancel{true};
    RefinementSettings settings;
    settings.Cancel = &cancel;
    const RefinedMatch refined = RefineMatch(a.Start, a.BandSamples, settings);
    EXPECT_EQ(refined.Evaluations, 0);
    EXPECT_FALSE(refined.Improved);
    EXPECT_TRUE(refined.Dropped.empty());
    ASSERT_EQ(refined.Network.Branches.size(), a.Start.Branches.size());
    for (std::size_t k = 0; k < a.Start.Branches.size(); ++k) {
        EXPECT_EQ(refined.Network.Branches[k].Value, a.Start.Branches[k].Value);
    }
    ExpectIndependently(refined, a.BandSamples);
}

// The refinement keeps its start when it finds nothing better: from its own
// result, from a poor start, from a network of one element.
TEST(Refinement, ItIsNeverWorseThanItsStart) {
    const testing::MeasuredRun run(testing::TransistorInput(8, 0.6, 3, 0.4), "1.5", "2.5", 6, 1.5, 2.5);
    const std::vector<LoadSample>& samples = run.Design.BandSamples;
    const Network analytic = run.Design.Match.Analytic->Network;
    std::vector<Network> starts{run.Design.Match.Refined->Network, analytic};
    for (double scale : {0.5, 3.0}) {
        Network poor = analytic;
        for (Branch& b : poor.Branches) b.Value *= scale;
        starts.push_back(poor);
    }
    starts.push_back({{BranchFromLoad(analytic, 0)}, 50, MatchLoadPortOhms});
    for (const Network& start : starts) {
        SCOPED_TRACE(std::to_string(start.Branches.size()) + " branches from " + std::to_string(start.Branches[0].Value));
        const double before = EvaluateMatch(start, samples).GammaMax;
        const RefinedMatch refined = RefineMatch(start, samples);
        EXPECT_LE(refined.Evaluation.GammaMax, before);
        if (!refined.Improved) {
            ASSERT_EQ(refined.Network.Branches.size(), start.Branches.size());
            for (std::size_t k = 0; k < start.Branches.size(); ++k) {
                EXPECT_EQ(refined.Network.Branches[k].Value, start.Branches[k].Value);
            }
        }
        ExpectIndependently(refined, samples);
    }
    const RefinedMatch empty = RefineMatch(Network{{}, 50, MatchLoadPortOhms}, samples);
    EXPECT_FALSE(empty.Improved);
    EXPECT_EQ(empty.Evaluations, 0);
}

}  // namespace
}  // namespace zembro
