// Matching any load over every ladder family and order: each route's network
// does what it is said to do with the load, keeps to its family, its size and
// the element limits; the choice follows the worst |Gamma| or the wanted
// return loss; the threads change nothing; a cancel stops the search.

#include <gtest/gtest.h>

#include <atomic>
#include <complex>
#include <vector>

#include "analysis/matching/real_frequency.h"
#include "design/load_matching.h"
#include "support/load_data.h"

namespace zembro {
namespace {

using testing::Complex;

std::vector<LoadSample> Sampled(const std::function<Complex(double)>& load, double f1, double f2, int count) {
    std::vector<LoadSample> band;
    for (const double f : testing::Frequencies(f1, f2, count)) band.push_back({f, load(f), 0});
    return band;
}

// The reflection seen from the source, written apart from the engine: the
// input impedance carried from the load's terminals towards the source, a
// series branch adding its impedance, a shunt branch its admittance.
double WorstReflection(const Network& network, std::span<const LoadSample> band) {
    double worst = 0;
    for (const LoadSample& s : band) {
        const double w = testing::OmegaOf(s.FrequencyGHz);
        Complex z = s.ImpedanceOhms;
        for (auto b = network.Branches.rbegin(); b != network.Branches.rend(); ++b) {
            const Complex x = b->Kind == 'L' ? Complex{0, w * b->Value * 1e-9} : 1.0 / Complex{0, w * b->Value * 1e-12};
            z = b->Placement == BranchPlacement::Series ? z + x : 1.0 / (1.0 / z + 1.0 / x);
        }
        worst = std::max(worst, std::abs((z - network.SourceOhms) / (z + network.SourceOhms)));
    }
    return worst;
}

// The kinds a family's branches may be: series L and shunt C (lowpass),
// series C and shunt L (highpass), any (band-pass).
bool BelongsToFamily(const Branch& b, LadderFamily family) {
    const bool lowpassKind = (b.Kind == 'L') == (b.Placement == BranchPlacement::Series);
    return family == LadderFamily::Bandpass || lowpassKind == (family == LadderFamily::Lowpass);
}

// A transistor's input from 1.5 to 2.5 GHz, which no model is.
std::vector<LoadSample> TransistorBand() { return Sampled(testing::TransistorInput(8, 0.6, 3, 0.4), 1.5, 2.5, 81); }

LoadMatchSettings Settings(int largest, unsigned threads = 0) {
    LoadMatchSettings s;
    s.LargestOrder = largest;
    s.Threads = threads;
    return s;
}

TEST(LoadMatching, EveryRouteIsALadderOfItsFamilyAndSizeWithinTheLimitsAndDoesWhatItSays) {
    const std::vector<LoadSample> band = TransistorBand();
    LoadMatchSettings settings = Settings(6);
    settings.Limits = {0.2, 50, 0.1, 40};
    const LoadMatch match = MatchLoad(band, 50, settings);
    ASSERT_EQ(match.Routes.size(), 18u);
    EXPECT_FALSE(match.Cancelled);
    ASSERT_TRUE(match.Chosen);
    for (std::size_t i = 0; i < match.Routes.size(); ++i) {
        const RouteOutcome& r = match.Routes[i];
        SCOPED_TRACE(std::string(LadderFamilyName(r.Family)) + " " + std::to_string(r.Order));
        // Family by family, from 1 element up.
        EXPECT_EQ(r.Family, AllLadderFamilies[i / 6]);
        EXPECT_EQ(r.Order, static_cast<int>(i % 6) + 1);
        ASSERT_TRUE(r.Network);
        const Network& n = r.Network->Network;
        EXPECT_EQ(n.SourceOhms, 50);
        EXPECT_EQ(n.LoadOhms, MatchLoadPortOhms);
        EXPECT_GE(n.Branches.size(), 1u);
        EXPECT_LE(std::ssize(n.Branches), r.Order);
        ASSERT_EQ(r.Standing.size(), n.Branches.size());
        for (std::size_t k = 0; k < n.Branches.size(); ++k) {
            const Branch& b = n.Branches[k];
            EXPECT_TRUE(BelongsToFamily(b, r.Family)) << k;
            EXPECT_GE(b.Value, LeastValue(settings.Limits, b.Kind)) << k;
            EXPECT_LE(b.Value, LargestValue(settings.Limits, b.Kind)) << k;
            // A value said to stand at a limit is at it, within the refinement's own tolerance.
            if (r.Standing[k] == LimitStanding::AtLeast) { EXPECT_NEAR(b.Value / LeastValue(settings.Limits, b.Kind), 1, 1e-6); }
            if (r.Standing[k] == LimitStanding::AtLargest) { EXPECT_NEAR(b.Value / LargestValue(settings.Limits, b.Kind), 1, 1e-6); }
        }
        // Two walks of the same ladder differ by rounding alone.
        EXPECT_NEAR(r.Network->Evaluation.GammaMax, WorstReflection(n, band), 1e-9);
        EXPECT_LE(match.Routes[*match.Chosen].Network->Evaluation.GammaMax, r.Network->Evaluation.GammaMax);
    }
    // A ladder with more elements extends the best of its family with fewer.
    for (std::size_t i = 0; i + 1 < match.Routes.size(); ++i) {
        if (match.Routes[i].Family != match.Routes[i + 1].Family) continue;
        EXPECT_LT(match.Routes[i + 1].Network->Evaluation.GammaMax, match.Routes[i].Network->Evaluation.GammaMax + 1e-3)
            << LadderFamilyName(match.Routes[i].Family) << " " << match.Routes[i + 1].Order;
    }
}

TEST(LoadMatching, TheResultDoesNotDependOnTheThreads) {
    const std::vector<LoadSample> band = TransistorBand();
    const LoadMatch one = MatchLoad(band, 50, Settings(5, 1));
    const LoadMatch many = MatchLoad(band, 50, Settings(5, 7));
    ASSERT_EQ(one.Routes.size(), many.Routes.size());
    EXPECT_EQ(one.Chosen, many.Chosen);
    for (std::size_t i = 0; i < one.Routes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(one.Routes[i].Network.has_value(), many.Routes[i].Network.has_value());
        if (!one.Routes[i].Network) continue;
        EXPECT_EQ(one.Routes[i].Route, many.Routes[i].Route);
        const std::vector<Branch>& a = one.Routes[i].Network->Network.Branches;
        const std::vector<Branch>& b = many.Routes[i].Network->Network.Branches;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].Kind, b[k].Kind);
            EXPECT_EQ(a[k].Placement, b[k].Placement);
            EXPECT_EQ(a[k].Value, b[k].Value);
        }
    }
}

// Data far denser than the search needs: the search works on an even choice
// of them, and each route's figure is its network's worst over every sample,
// a peak between the chosen ones included.
TEST(LoadMatching, ARouteOfDenseDataIsJudgedOnEverySample) {
    const std::vector<LoadSample> band = Sampled(testing::TransistorInput(8, 0.6, 3, 0.4), 1.5, 2.5, 60'001);
    LoadMatchSettings settings = Settings(3);
    settings.Family = LadderFamily::Lowpass;
    const LoadMatch match = MatchLoad(band, 50, settings);
    ASSERT_EQ(match.Routes.size(), 3u);
    for (const RouteOutcome& r : match.Routes) {
        SCOPED_TRACE(r.Order);
        ASSERT_TRUE(r.Network);
        EXPECT_EQ(r.Network->Evaluation.Points.size(), band.size());
        EXPECT_NEAR(r.Network->Evaluation.GammaMax, WorstReflection(r.Network->Network, band), 1e-9);
    }
}

// With a wanted return loss the smallest ladder that reaches it is chosen:
// none with fewer elements reaches it, none of as many is better; a return
// loss no route reaches leaves the best.
TEST(LoadMatching, ATargetReturnLossChoosesTheSmallestNetworkThatMeetsIt) {
    const std::vector<LoadSample> band = TransistorBand();
    const LoadMatch best = MatchLoad(band, 50, Settings(6));
    ASSERT_TRUE(best.Chosen);
    const double bestDb = best.Routes[*best.Chosen].Network->Evaluation.ReturnLossDbMin;
    for (const double target : {3.0, 6.0, bestDb - 0.5, bestDb + 10}) {
        SCOPED_TRACE(target);
        LoadMatchSettings settings = Settings(6);
        settings.TargetReturnLossDb = target;
        const LoadMatch match = MatchLoad(band, 50, settings);
        ASSERT_TRUE(match.Chosen);
        const MatchedNetwork& chosen = *match.Routes[*match.Chosen].Network;
        const double gammaTarget = std::pow(10, -target / 20);
        if (target > bestDb) {
            EXPECT_EQ(match.Chosen, best.Chosen);
            continue;
        }
        EXPECT_LE(chosen.Evaluation.GammaMax, gammaTarget);
        for (const RouteOutcome& r : match.Routes) {
            if (!r.Network) continue;
            const std::size_t size = r.Network->Network.Branches.size();
            if (size < chosen.Network.Branches.size()) { EXPECT_GT(r.Network->Evaluation.GammaMax, gammaTarget); }
            if (size == chosen.Network.Branches.size()) { EXPECT_GE(r.Network->Evaluation.GammaMax, chosen.Evaluation.GammaMax); }
        }
    }
}

// A cancel before the start leaves every route without a network; one during
// the search stops it with the routes done so far; progress counts every route.
TEST(LoadMatching, ACancelStopsTheSearch) {
    const std::vector<LoadSample> band = TransistorBand();
    {
        std::atomic<bool> cancel{true};
        LoadMatchSettings settings = Settings(10);
        settings.Cancel = &cancel;
        const LoadMatch match = MatchLoad(band, 50, settings);
        EXPECT_TRUE(match.Cancelled);
        EXPECT_FALSE(match.Chosen);
        for (const RouteOutcome& r : match.Routes) EXPECT_FALSE(r.Network);
    }
    {
        std::atomic<bool> cancel{false};
        std::vector<std::size_t> done;
        std::size_t total = 0;
        LoadMatchSettings settings = Settings(10, 2);
        settings.Cancel = &cancel;
        settings.Progress = [&](std::size_t d, std::size_t t) {
            done.push_back(d);
            total = t;
            if (d == 3) cancel = true;
        };
        const LoadMatch match = MatchLoad(band, 50, settings);
        EXPECT_TRUE(match.Cancelled);
        EXPECT_EQ(total, 30u);
        ASSERT_EQ(done.size(), 30u);
        for (std::size_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i], i + 1);
        std::size_t designed = 0;
        for (const RouteOutcome& r : match.Routes) designed += r.Network ? 1 : 0;
        EXPECT_GE(designed, 1u);
        // The routes of ten elements come last; they were never begun.
        EXPECT_LT(designed, 10u);
        for (const RouteOutcome& r : match.Routes) {
            if (r.Order == 10) { EXPECT_FALSE(r.Network); }
        }
    }
}

// A load that is exactly a model is matched from its automatic absorption:
// the lowpass routes of the exact design's sizes start from it, and refined
// they are never worse than it.
TEST(LoadMatching, AModelThatFitsStartsItsFamilysRoutesFromItsExactDesign) {
    const std::vector<LoadSample> band = Sampled(testing::ModelLoad(LoadType::SRL, 12.5, 1.5), 2, 4, 101);
    MeasuredLoadInputs inputs;
    inputs.LowerFreqText = "2";
    inputs.UpperFreqText = "4";
    const LoadFit fit = FitLoadModels(band, 50);
    const std::vector<AnalyticStart> starts = AnalyticStarts(fit, inputs, 10);
    ASSERT_FALSE(starts.empty());
    for (const AnalyticStart& s : starts) EXPECT_EQ(s.Family, LadderFamily::Lowpass);
    LoadMatchSettings settings = Settings(10);
    settings.Family = LadderFamily::Lowpass;
    const LoadMatch match = MatchLoad(band, 50, settings, starts);
    ASSERT_EQ(match.Routes.size(), 10u);
    for (const AnalyticStart& s : starts) {
        const RouteOutcome& r = match.Routes[s.Network.Branches.size() - 1];
        SCOPED_TRACE(r.Order);
        ASSERT_TRUE(r.Network);
        EXPECT_LE(r.Network->Evaluation.GammaMax, WorstReflection(s.Network, band) * (1 + 1e-12));
    }
}

// The short antenna of the published example, 40 ohm in series with 120 nH
// from 295 to 405 MHz against 50 ohm, ten elements at most: within a worst
// |Gamma| of 0.3277.
TEST(LoadMatching, TheShortAntennaOfTheExampleIsMatchedWithinItsFigure) {
    const std::vector<LoadSample> band = Sampled(testing::ModelLoad(LoadType::SRL, 40, 120), 0.295, 0.405, 201);
    MeasuredLoadInputs inputs;
    inputs.LowerFreqText = "0.295";
    inputs.UpperFreqText = "0.405";
    const std::vector<AnalyticStart> starts = AnalyticStarts(FitLoadModels(band, 50), inputs, 10);
    const LoadMatch match = MatchLoad(band, 50, Settings(10), starts);
    ASSERT_TRUE(match.Chosen);
    const MatchedNetwork& chosen = *match.Routes[*match.Chosen].Network;
    EXPECT_LE(chosen.Evaluation.GammaMax, 0.3277);
    EXPECT_NEAR(chosen.Evaluation.GammaMax, WorstReflection(chosen.Network, band), 1e-9);
}

// A typed automatic absorption's network refined against the typed load: a
// shunt R-C of 50 ohm and 5 pF from a 0.5 ohm source over 2 to 4 GHz, where
// the larger orders' exact designs do worse than the smaller ones'. The
// refined worst |Gamma| never rises with the order, never exceeds the
// analytic one, and is the network's own against the typed load. A source of
// 0.5 ohm wants inductances of a few hundredths of a nH, below the parts'
// least value, so the limits are opened to hold the exact designs; within
// the parts' own limits every value keeps to them.
TEST(LoadMatching, ATypedAbsorptionsRefinedNetworkDoesNotWorsenWithTheOrder) {
    const ElementLimits open{1e-4, 1e4, 1e-3, 1e6};
    double previous = 1;
    for (const int order : {4, 6, 8, 10}) {
        SCOPED_TRACE(order);
        DesignRequest r;
        r.LowerFreqText = "2";
        r.UpperFreqText = "4";
        r.HighZText = "50";
        r.LowZText = "0.5";
        r.Order = order;
        r.Absorb = true;
        r.AbsorbAutomatic = true;
        r.LoadType = LoadType::PRC;
        r.LoadElementText = "5";
        const DesignResult result = Calculate(r);
        ASSERT_TRUE(IsCompleted(result.Outcome));
        const std::optional<TypedRefinement> typed = RefineTypedDesign(result, open);
        ASSERT_TRUE(typed);
        const std::vector<LoadSample> samples = TypedLoadSamples(result);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(TypedRefinementSamples));
        EXPECT_EQ(samples.front().FrequencyGHz, 2);
        EXPECT_EQ(samples.back().FrequencyGHz, 4);
        EXPECT_NEAR(typed->Analytic.Evaluation.GammaMax, WorstReflection(typed->Analytic.Network, samples), 1e-9);
        EXPECT_NEAR(typed->Refined.Evaluation.GammaMax, WorstReflection(typed->Refined.Network, samples), 1e-9);
        EXPECT_LE(typed->Refined.Evaluation.GammaMax, typed->Analytic.Evaluation.GammaMax);
        EXPECT_LE(typed->Refined.Evaluation.GammaMax, previous);
        EXPECT_LE(typed->Refined.Network.Branches.size(), typed->Analytic.Network.Branches.size());
        previous = typed->Refined.Evaluation.GammaMax;

        const std::optional<TypedRefinement> parts = RefineTypedDesign(result);
        ASSERT_TRUE(parts);
        const ElementLimits limits;
        for (const Branch& b : parts->Refined.Network.Branches) {
            EXPECT_GE(b.Value, LeastValue(limits, b.Kind));
            EXPECT_LE(b.Value, LargestValue(limits, b.Kind));
        }
    }
}

TEST(LoadMatching, OnlyACompletedAutomaticAbsorptionIsRefinedAsTyped) {
    DesignRequest r;
    r.LowerFreqText = "2";
    r.UpperFreqText = "4";
    r.HighZText = "50";
    r.LowZText = "12.5";
    r.Order = 4;
    EXPECT_FALSE(RefineTypedDesign(Calculate(r)));  // no absorption
    r.Absorb = true;
    r.AbsorbAutomatic = true;
    r.LoadType = LoadType::SRL;
    r.LoadElementText = "20";  // beyond what N=4 absorbs
    const DesignResult stopped = Calculate(r);
    ASSERT_EQ(stopped.Outcome, Outcome::DesiredQTooLarge);
    EXPECT_FALSE(RefineTypedDesign(stopped));
}

}  // namespace
}  // namespace zembro
