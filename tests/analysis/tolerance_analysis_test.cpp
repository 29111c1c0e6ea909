// Tolerances and yield: the Monte Carlo analysis draws what it says it draws
// (one std::mt19937_64 stream, element by element, sample by sample), gives
// the same samples for a seed with any number of threads, meets the yield of
// a toleranced element known in closed form, and with no tolerance yields 0
// or 1 exactly; it can be cancelled and reports its progress. The
// sensitivities follow the worst return loss of the test's own analysis.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/build/standard_values.h"
#include "analysis/build/tolerance_analysis.h"
#include "support/designed_network.h"
#include "support/lossy_ladder.h"

namespace zembro {
namespace {

using testing::DesignNetwork;
using testing::Request;

constexpr double Pi = std::numbers::pi;

TEST(MonteCarlo, TheUnitIntervalTakesTheTop53BitsAndNeverReachesOne) {
    const struct {
        std::uint64_t Bits;
        double U;
    } cases[] = {{0, 0},
                 {(std::uint64_t{1} << 11) - 1, 0},  // below the 53 bits taken
                 {std::uint64_t{1} << 11, 0x1.0p-53},
                 {std::uint64_t{1} << 63, 0.5},
                 {~std::uint64_t{0}, 1 - 0x1.0p-53}};
    for (const auto& c : cases) EXPECT_EQ(UnitInterval(c.Bits), c.U) << c.Bits;
}

// The order-6 example on E12 and E24 standard values with lossy parts: the
// ladder of the tests below.
struct BuiltLadder {
    zembro::Network Network;
    BandTermination Band;
};
BuiltLadder OrderSixOnStandardValues() {
    const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", 6));
    const Network built = SnapToStandardValues(d.Network, {ESeries::E12, ESeries::E24});
    return {built, DesignBandTermination(built, d.State)};
}

// Each sample's elements as the documented draws give them, analysed by the
// test's chain matrix over the band: the engine's sample figures to 1e-9 dB.
// Inductors and capacitors have their own tolerance and Q.
TEST(MonteCarlo, EachSampleIsTheDocumentedDrawOfEveryElementInTurn) {
    const BuiltLadder ladder = OrderSixOnStandardValues();
    MonteCarloSettings settings;
    settings.Tolerance = {5, 2};
    settings.Q = {40, 300};
    settings.Samples = 60;
    settings.Seed = 20261222;
    const MonteCarloResult result = RunMonteCarlo(ladder.Network, ladder.Band, settings);
    ASSERT_FALSE(result.Cancelled);
    ASSERT_EQ(result.WorstReturnLossDb.size(), 60u);
    ASSERT_EQ(result.MaxInsertionLossDb.size(), 60u);
    EXPECT_EQ(result.Seed, 20261222u);
    std::mt19937_64 draws(20261222);
    for (std::size_t s = 0; s < 60; ++s) {
        Network sample = ladder.Network;
        for (Branch& b : sample.Branches) {
            const double u = static_cast<double>(draws() >> 11) / 9007199254740992.0;
            b.Value *= 1 + (b.Kind == 'L' ? 0.05 : 0.02) * (2 * u - 1);
        }
        const testing::WorstFigures w = testing::WorstOver(sample, 40, 300, ladder.Band.SourceOhms,
                                                           ladder.Band.FrequenciesGHz, ladder.Band.LoadOhms);
        EXPECT_NEAR(result.WorstReturnLossDb[s], w.ReturnLossDb(), 1e-9) << "sample " << s;
        EXPECT_NEAR(result.MaxInsertionLossDb[s], w.InsertionLossDb, 1e-9) << "sample " << s;
    }
}

// The same seed gives the same samples, bit for bit, on one thread or many,
// and so the same yield and percentiles; another seed gives other samples.
TEST(MonteCarlo, ASeedGivesTheSameSamplesWithAnyNumberOfThreads) {
    const BuiltLadder ladder = OrderSixOnStandardValues();
    MonteCarloSettings settings;
    settings.Tolerance = {5, 2};
    settings.Q = {40, 300};
    settings.Samples = 3000;
    settings.Seed = 7;
    settings.ReturnLossLimitDb = 14;
    RunControl one;
    one.Threads = 1;
    const MonteCarloResult reference = RunMonteCarlo(ladder.Network, ladder.Band, settings, one);
    ASSERT_EQ(reference.WorstReturnLossDb.size(), 3000u);
    EXPECT_GT(reference.Yield, 0);
    EXPECT_LT(reference.Yield, 1);
    for (const unsigned threads : {1u, 2u, 3u, 8u, 15u, 0u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        RunControl control;
        control.Threads = threads;
        const MonteCarloResult r = RunMonteCarlo(ladder.Network, ladder.Band, settings, control);
        EXPECT_EQ(r.WorstReturnLossDb, reference.WorstReturnLossDb);
        EXPECT_EQ(r.MaxInsertionLossDb, reference.MaxInsertionLossDb);
        EXPECT_EQ(r.Yield, reference.Yield);
        EXPECT_EQ(r.ReturnLossDb.P1, reference.ReturnLossDb.P1);
        EXPECT_EQ(r.ReturnLossDb.P50, reference.ReturnLossDb.P50);
        EXPECT_EQ(r.InsertionLossDb.P90, reference.InsertionLossDb.P90);
    }
    // The first samples of a longer run are those of the shorter one.
    MonteCarloSettings longer = settings;
    longer.Samples = 4000;
    const MonteCarloResult more = RunMonteCarlo(ladder.Network, ladder.Band, longer);
    EXPECT_TRUE(std::equal(reference.WorstReturnLossDb.begin(), reference.WorstReturnLossDb.end(),
                           more.WorstReturnLossDb.begin()));
    MonteCarloSettings other = settings;
    other.Seed = 8;
    EXPECT_NE(RunMonteCarlo(ladder.Network, ladder.Band, other).WorstReturnLossDb, reference.WorstReturnLossDb);
}

// One toleranced element between equal terminations R: a series inductance L
// reflects |Gamma|^2 = (w L)^2 / (4 R^2 + (w L)^2), a shunt capacitance C
// (w C R)^2 / (4 + (w C R)^2), both worst at the top of the band. The worst
// return loss meets a limit g^2 = 10^(-limit / 10) for L up to
// 2 R sqrt(g^2 / (1 - g^2)) / w2, C up to 2 sqrt(g^2 / (1 - g^2)) / (w2 R): the
// yield is the fraction of the tolerance interval below that value, and the
// Monte Carlo meets it within three standard errors.
TEST(MonteCarlo, TheYieldOfOneTolerancedElementIsTheFractionOfItsIntervalThatMeetsTheLimit) {
    const double r = 50;
    const double f1 = 1;
    const double f2 = 2;
    const double w2 = 2 * Pi * f2 * 1e9;
    const double limit = 12;
    const double g2 = std::pow(10, -limit / 10);
    const double root = std::sqrt(g2 / (1 - g2));
    const double lMax = 2 * r * root / w2 * 1e9;        // nH
    const double cMax = 2 * root / (w2 * r) * 1e12;      // pF
    const struct {
        const char* Name;
        char Kind;
        BranchPlacement Placement;
        double Largest;          // the largest value that meets the limit
        double CentreOverLargest;  // where the tolerance interval lies
        TolerancesPercent Tolerance;
        std::uint64_t Seed;
    } cases[] = {
        // The other kind's tolerance has no element to act on.
        {"series L, 5 %", 'L', BranchPlacement::Series, lMax, 1.01, {5, 20}, 1},
        {"series L, 10 %", 'L', BranchPlacement::Series, lMax, 0.95, {10, 0}, 2},
        {"shunt C, 2 %", 'C', BranchPlacement::Shunt, cMax, 1.004, {30, 2}, 3},
        {"shunt C, 8 %", 'C', BranchPlacement::Shunt, cMax, 0.97, {0, 8}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const double centre = c.Largest * c.CentreOverLargest;
        const Network one{{{c.Placement, c.Kind, centre}}, r, r};
        MonteCarloSettings settings;
        settings.Tolerance = c.Tolerance;
        settings.Samples = 20000;
        settings.Seed = c.Seed;
        settings.ReturnLossLimitDb = limit;
        const MonteCarloResult result =
            RunMonteCarlo(one, ResistiveBandTermination(r, r, f1, f2), settings);
        const double t = c.Tolerance.For(c.Kind) / 100;
        const double expected = std::clamp((c.Largest / centre - (1 - t)) / (2 * t), 0.0, 1.0);
        ASSERT_GT(expected, 0.05);
        ASSERT_LT(expected, 0.95);
        const double standardError = std::sqrt(expected * (1 - expected) / 20000);
        EXPECT_NEAR(result.Yield, expected, 3 * standardError);
        EXPECT_NEAR(result.YieldStandardError, standardError, standardError * 0.05);
    }
}

// With no tolerance every sample is the ladder as built: the yield is exactly
// 1 with the limit a hair below its worst return loss and exactly 0 a hair
// above, and every percentile is that worst return loss.
TEST(MonteCarlo, NoToleranceYieldsExactlyZeroOrOne) {
    const BuiltLadder ladder = OrderSixOnStandardValues();
    const QualityFactors q{40, 300};
    const InBandFigures nominal = AnalyseInBand(ladder.Network, q, ladder.Band);
    for (const double offset : {-1e-6, 1e-6}) {
        MonteCarloSettings settings;
        settings.Tolerance = {0, 0};
        settings.Q = q;
        settings.Samples = 500;
        settings.ReturnLossLimitDb = nominal.WorstReturnLossDb + offset;
        const MonteCarloResult r = RunMonteCarlo(ladder.Network, ladder.Band, settings);
        EXPECT_EQ(r.Yield, offset < 0 ? 1.0 : 0.0);
        EXPECT_EQ(r.YieldStandardError, 0);
        for (const double p : {r.ReturnLossDb.P1, r.ReturnLossDb.P10, r.ReturnLossDb.P50, r.ReturnLossDb.P90}) {
            EXPECT_NEAR(p, nominal.WorstReturnLossDb, 1e-9);
        }
        EXPECT_NEAR(r.InsertionLossDb.P50, nominal.MaxInsertionLossDb, 1e-9);
    }
}

// Parts so lossy that the evaluation of a sample overflows: such a sample
// has no finite figure, fails the limit whatever it is, and is counted
// apart; the percentiles are those of the others, or none when there are
// none. Below a Q of about 1e-76 every sample of the example overflows;
// with 50 % tolerances at 1e-76 some do.
TEST(MonteCarlo, ASampleWithoutFiniteFiguresFailsAndIsCountedApart) {
    const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    const BandTermination band = DesignBandTermination(d.Network, d.State);
    for (const double q : {1e-80, 1e-76}) {
        SCOPED_TRACE("Q of the inductors " + std::to_string(std::log10(q)));
        MonteCarloSettings settings;
        settings.Q.Inductor = q;
        settings.Tolerance = {50, 50};
        settings.Samples = 200;
        settings.ReturnLossLimitDb = -1;  // met by every finite figure of such a ladder
        const MonteCarloResult r = RunMonteCarlo(d.Network, band, settings);
        std::vector<double> finiteReturnLoss, finiteInsertionLoss;
        for (std::size_t s = 0; s < r.Samples; ++s) {
            if (std::isfinite(r.WorstReturnLossDb[s]) && std::isfinite(r.MaxInsertionLossDb[s])) {
                finiteReturnLoss.push_back(r.WorstReturnLossDb[s]);
                finiteInsertionLoss.push_back(r.MaxInsertionLossDb[s]);
            }
        }
        EXPECT_EQ(r.NonFiniteSamples, r.Samples - finiteReturnLoss.size());
        EXPECT_EQ(r.FiniteSamples(), finiteReturnLoss.size());
        EXPECT_EQ(r.Yield, static_cast<double>(finiteReturnLoss.size()) / 200);
        if (q == 1e-80) {
            EXPECT_EQ(r.NonFiniteSamples, r.Samples);
            for (const double p : {r.ReturnLossDb.P1, r.ReturnLossDb.P10, r.ReturnLossDb.P50, r.ReturnLossDb.P90,
                                   r.InsertionLossDb.P1, r.InsertionLossDb.P90}) {
                EXPECT_TRUE(std::isnan(p)) << p;
            }
            continue;
        }
        ASSERT_GT(r.NonFiniteSamples, 0u);
        ASSERT_LT(r.NonFiniteSamples, r.Samples);
        std::sort(finiteReturnLoss.begin(), finiteReturnLoss.end());
        std::sort(finiteInsertionLoss.begin(), finiteInsertionLoss.end());
        EXPECT_EQ(r.ReturnLossDb.P1, PercentileOfSorted(finiteReturnLoss, 1));
        EXPECT_EQ(r.ReturnLossDb.P90, PercentileOfSorted(finiteReturnLoss, 90));
        EXPECT_EQ(r.InsertionLossDb.P50, PercentileOfSorted(finiteInsertionLoss, 50));
    }
}

// The percentiles interpolate linearly between the sorted samples.
TEST(MonteCarlo, PercentilesInterpolateBetweenSortedSamples) {
    const std::vector<double> five{1, 2, 3, 4, 5};
    const struct {
        double Percent;
        double Value;
    } cases[] = {{0, 1}, {1, 1.04}, {10, 1.4}, {50, 3}, {90, 4.6}, {100, 5}};
    for (const auto& c : cases) EXPECT_NEAR(PercentileOfSorted(five, c.Percent), c.Value, 1e-15) << c.Percent;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PercentileOfSorted(std::vector<double>{7}, 10), 7);
    EXPECT_EQ(PercentileOfSorted(std::vector<double>{1, inf, inf}, 90), inf);
}

// Progress comes once a batch, one call at a time, rising to the total; a
// cancel flag stops the run between batches, and the figures are those of
// the samples done: the first ones drawn, as the whole run draws them.
TEST(MonteCarlo, ReportsProgressAndStopsWhenCancelled) {
    const BuiltLadder ladder = OrderSixOnStandardValues();
    MonteCarloSettings settings;
    settings.Tolerance = {5, 2};
    settings.Samples = 5000;

    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::size_t> counts;
    RunControl control;
    control.Threads = 4;
    control.Progress = [&](std::size_t done, std::size_t total) {
        if (inside.fetch_add(1) != 0) overlapped = true;
        EXPECT_EQ(total, 5000u);
        counts.push_back(done);
        inside.fetch_sub(1);
    };
    const MonteCarloResult full = RunMonteCarlo(ladder.Network, ladder.Band, settings, control);
    EXPECT_FALSE(full.Cancelled);
    EXPECT_EQ(full.SamplesDone, 5000u);
    EXPECT_FALSE(overlapped);
    ASSERT_FALSE(counts.empty());
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(std::adjacent_find(counts.begin(), counts.end()), counts.end());
    EXPECT_EQ(counts.back(), 5000u);

    // Cancelled from the first report on: the run stops well short of the end.
    std::atomic<bool> cancel{false};
    RunControl stopping;
    stopping.Threads = 4;
    stopping.Cancel = &cancel;
    stopping.Progress = [&](std::size_t, std::size_t) { cancel = true; };
    const MonteCarloResult stopped = RunMonteCarlo(ladder.Network, ladder.Band, settings, stopping);
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_GT(stopped.SamplesDone, 0u);
    EXPECT_LT(stopped.SamplesDone, 5000u);
    const std::size_t done = stopped.SamplesDone;
    ASSERT_EQ(stopped.WorstReturnLossDb.size(), done);
    ASSERT_EQ(stopped.MaxInsertionLossDb.size(), done);
    std::size_t meeting = 0;
    for (std::size_t s = 0; s < done; ++s) {
        EXPECT_EQ(stopped.WorstReturnLossDb[s], full.WorstReturnLossDb[s]);
        EXPECT_EQ(stopped.MaxInsertionLossDb[s], full.MaxInsertionLossDb[s]);
        if (full.WorstReturnLossDb[s] >= settings.ReturnLossLimitDb) ++meeting;
    }
    EXPECT_EQ(stopped.Yield, static_cast<double>(meeting) / static_cast<double>(done));
    std::vector<double> sorted(full.WorstReturnLossDb.begin(), full.WorstReturnLossDb.begin() + std::ptrdiff_t(done));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(stopped.ReturnLossDb.P50, PercentileOfSorted(sorted, 50));

    // Cancelled before it starts: nothing done.
    RunControl already;
    already.Cancel = &cancel;
    const MonteCarloResult none = RunMonteCarlo(ladder.Network, ladder.Band, settings, already);
    EXPECT_TRUE(none.Cancelled);
    EXPECT_EQ(none.SamplesDone, 0u);
}

// Each element's sensitivity against the test's own analysis: the worst
// return loss with that element alone 1 % up and 1 % down, the worse of the
// two less the nominal, per percent. An element too small to matter has
// none; in the lone series inductor every change upwards costs return loss.
TEST(Sensitivity, IsTheWorseOfAOnePercentChangeEitherWayInTheTestsOwnAnalysis) {
    const BuiltLadder ladder = OrderSixOnStandardValues();
    Network network = ladder.Network;
    // A stray 1e-18 H at the load end: a reactance of 3e-8 ohm at 4 GHz,
    // whose 1 % moves the return loss by about 1e-10 dB.
    network.Branches.push_back({BranchPlacement::Series, 'L', 1e-9});
    const double qL = 40;
    const double qC = 300;
    auto worst = [&](const Network& n) {
        return testing::WorstOver(n, qL, qC, ladder.Band.SourceOhms, ladder.Band.FrequenciesGHz, ladder.Band.LoadOhms)
            .ReturnLossDb();
    };
    const std::vector<ElementSensitivity> s = ReturnLossSensitivities(network, ladder.Band, {qL, qC});
    ASSERT_EQ(s.size(), network.Branches.size());
    const double nominal = worst(network);
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        EXPECT_EQ(s[i].Position, i + 1);
        Network up = network;
        Network down = network;
        up.Branches[i].Value *= 1.01;
        down.Branches[i].Value *= 0.99;
        EXPECT_NEAR(s[i].DbPerPercent, std::min(worst(up), worst(down)) - nominal, 1e-8);
    }
    EXPECT_NEAR(s.back().DbPerPercent, 0, 1e-9);
    EXPECT_LT(std::min_element(s.begin(), s.end() - 1, [](auto& a, auto& b) { return a.DbPerPercent < b.DbPerPercent; })
                  ->DbPerPercent,
              -0.1);

    const Network lone{{{BranchPlacement::Series, 'L', 2}}, 50, 50};
    const BandTermination band = ResistiveBandTermination(50, 50, 1, 2);
    const ElementSensitivity l = ReturnLossSensitivities(lone, band, {})[0];
    Network raised = lone;
    raised.Branches[0].Value *= 1.01;
    const double x = 2 * Pi * 2e9 * 2e-9;
    const double x1 = x * 1.01;
    const double rl = -10 * std::log10(x * x / (1e4 + x * x));
    const double rl1 = -10 * std::log10(x1 * x1 / (1e4 + x1 * x1));
    EXPECT_NEAR(l.DbPerPercent, rl1 - rl, 1e-9);
    EXPECT_LT(l.DbPerPercent, 0);
}

}  // namespace
}  // namespace zembro
