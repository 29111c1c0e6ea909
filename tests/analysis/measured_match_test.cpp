// The network to build for a measured load, what it does with the load, and
// its refinement: the reported figures against a chain-matrix analysis
// written here, the refinement against the analytic design and against the
// gain-bandwidth limit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/measured/measured_match.h"
#include "analysis/matching/refinement.h"
#include "design/measured_design.h"
#include "support/independent_match.h"
#include "support/ladder_analysis.h"
#include "support/load_data.h"
#include "support/measured_run.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::MeasuredRun;

using testing::IndependentGamma;
using testing::Complex;
using testing::ModelLoad;

using testing::IndependentReflection;

void ExpectEvaluationIndependently(const MatchedNetwork& matched, const std::vector<LoadSample>& samples) {
    const MatchEvaluation& e = matched.Evaluation;
    ASSERT_EQ(e.Points.size(), samples.size());
    double worst = 0;
    double atWorst = -1;  // the independent |Gamma| at the frequency the evaluation names
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double g = IndependentReflection(matched.Network, samples[i]);
        worst = std::max(worst, g);
        if (samples[i].FrequencyGHz == e.WorstFrequencyGHz) atWorst = g;
        const MatchPoint& p = e.Points[i];
        EXPECT_EQ(p.FrequencyGHz, samples[i].FrequencyGHz);
        EXPECT_NEAR(p.Reflection, g, 1e-9 * g);
        EXPECT_NEAR(p.Vswr, (1 + g) / (1 - g), 1e-9 * p.Vswr);
        EXPECT_NEAR(p.ReturnLossDb, -20 * std::log10(g), 1e-9 * p.ReturnLossDb);
        // The network is lossless: what the source gives up reaches the load.
        EXPECT_NEAR(p.TransducerGain, 1 - g * g, 1e-12);
    }
    EXPECT_NEAR(e.GammaMax, worst, 1e-9 * worst);
    // An equiripple response peaks alike at several samples: the one named is one of them.
    EXPECT_NEAR(atWorst, worst, 1e-9 * worst);
    EXPECT_NEAR(e.VswrMax, (1 + worst) / (1 - worst), 1e-9 * e.VswrMax);
    EXPECT_NEAR(e.ReturnLossDbMin, -20 * std::log10(worst), 1e-9 * e.ReturnLossDbMin);
}

// The loads of the refinement: neither is one of the four models.
std::function<Complex(double)> Antenna() { return testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3); }
std::function<Complex(double)> Transistor() { return testing::TransistorInput(8, 0.6, 3, 0.4); }

struct LoadCase {
    const char* name;
    std::function<Complex(double)> load;
    const char* f1;
    const char* f2;
    int order;
};

std::vector<LoadCase> LoadsThatAreNoModel(testing::MeasurementNoise& noise) {
    return {
        {"short antenna, N=6", Antenna(), "0.95", "1", 6},
        {"short antenna, N=10", Antenna(), "0.95", "1", 10},
        {"transistor input, N=4", Transistor(), "1.5", "2.5", 4},
        {"transistor input, N=10", Transistor(), "1.5", "2.5", 10},
        {"short antenna with noise, N=8", noise.Disturb(Antenna(), 0.005), "0.95", "1", 8},
        {"transistor input with noise, N=10", noise.Disturb(Transistor(), 0.005), "1.5", "2.5", 10},
    };
}

// The reported figures of both networks are what a chain-matrix analysis of
// the network, terminated in the measured load, gives at every sample.
TEST(MeasuredMatch, TheReportedFiguresAreThoseOfAnIndependentAnalysis) {
    testing::MeasurementNoise noise(3);
    std::vector<LoadCase> cases = LoadsThatAreNoModel(noise);
    cases.push_back({"series R-L, N=4", ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4});
    cases.push_back({"shunt R-L, N=6", ModelLoad(LoadType::PRL, 150, 5), "2", "4", 6});
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double f1 = std::stod(c.f1), f2 = std::stod(c.f2);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, f1 - (f2 - f1) / 4, f2 + (f2 - f1) / 4);
        const MeasuredMatch& match = run.Design.Match;
        ASSERT_TRUE(match.Analytic);
        ASSERT_TRUE(match.Refined);
        ExpectEvaluationIndependently(*match.Analytic, run.Design.BandSamples);
        ExpectEvaluationIndependently(*match.Refined, run.Design.BandSamples);
    }
}

// The complex reflection the Smith chart draws is the chain matrices' Gamma,
// angle and all; without a network the source sees the load itself.
TEST(MeasuredMatch, TheInputReflectionIsThatOfAnIndependentAnalysis) {
    testing::MeasurementNoise noise(5);
    for (const LoadCase& c : LoadsThatAreNoModel(noise)) {
        SCOPED_TRACE(c.name);
        const double f1 = std::stod(c.f1), f2 = std::stod(c.f2);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, f1 - (f2 - f1) / 4, f2 + (f2 - f1) / 4);
        const MeasuredMatch& match = run.Design.Match;
        ASSERT_TRUE(match.Analytic);
        ASSERT_TRUE(match.Refined);
        for (const MatchedNetwork* n : {&*match.Analytic, &*match.Refined}) {
            for (std::size_t i = 0; i < run.Design.BandSamples.size(); ++i) {
                const LoadSample& sample = run.Design.BandSamples[i];
                const Complex gamma = MatchInputReflection(n->Network, sample);
                // |Gamma| <= 1: rounding of the products of a dozen branches.
                EXPECT_LT(std::abs(gamma - IndependentGamma(n->Network, sample)), 1e-9);
                EXPECT_EQ(std::abs(gamma), n->Evaluation.Points[i].Reflection);
            }
        }
        const Network bare{{}, 50, MatchLoadPortOhms};
        for (const LoadSample& sample : run.Design.BandSamples) {
            EXPECT_EQ(MatchInputReflection(bare, sample), LoadReflection(sample, 50));
        }
    }
    const struct {
        Complex z;
        Complex gamma;
    } loads[] = {{{50, 0}, {0, 0}},
                 {{0, 0}, {-1, 0}},
                 {{std::numeric_limits<double>::infinity(), 0}, {1, 0}},
                 {{0, 50}, {0, 1}},
                 {{150, 0}, {0.5, 0}}};
    for (const auto& l : loads) {
        SCOPED_TRACE(l.z.real());
        const Complex gamma = LoadReflection(LoadSample{1, l.z, 1}, 50);
        EXPECT_NEAR(gamma.real(), l.gamma.real(), 1e-15);
        EXPECT_NEAR(gamma.imag(), l.gamma.imag(), 1e-15);
    }
}

// For a load that is exactly a model, the network to build is the designed
// ladder without the load's element, in order from the load's terminals; with
// the load it is the designed ladder again, and its worst |Gamma| is the
// designed one (the band's edges, where the ripple peaks, are samples).
TEST(MeasuredMatch, TheNetworkToBuildIsTheLadderWithoutTheLoadsOwnElement) {
    const struct {
        LoadType model;
        double r, element;
        int order;
    } cases[] = {{LoadType::SRL, 12.5, 1.5, 4}, {LoadType::SRC, 10, 2, 6}, {LoadType::PRL, 150, 5, 8},
                 {LoadType::PRC, 120, 0.8, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(LoadModelName(c.model)) + ", N=" + std::to_string(c.order));
        const MeasuredRun run(ModelLoad(c.model, c.r, c.element), "2", "4", c.order, 1.8, 4.4);
        const MeasuredDesign& d = run.Design;
        ASSERT_TRUE(IsCompleted(d.Calculation.Outcome));
        ASSERT_TRUE(d.Match.Analytic);
        EXPECT_EQ(d.Match.EndElement, EndElementFate::Absorbed);
        EXPECT_LE(std::abs(d.Match.EndExcess), AbsorbedElementTolerance());

        const Network ladder = d.Calculation.Ladder;
        std::vector<Branch> fromLoad = ladder.Branches;
        if (!IsSeriesLoad(c.model)) std::reverse(fromLoad.begin(), fromLoad.end());
        const Network& built = d.Match.Analytic->Network;
        ASSERT_EQ(built.Branches.size(), fromLoad.size() - 1);
        EXPECT_EQ(built.SourceOhms, 50);
        EXPECT_EQ(built.LoadOhms, MatchLoadPortOhms);
        for (std::size_t i = 0; i < built.Branches.size(); ++i) {
            EXPECT_EQ(BranchFromLoad(built, i).Placement, fromLoad[i + 1].Placement);
            EXPECT_EQ(BranchFromLoad(built, i).Kind, fromLoad[i + 1].Kind);
            EXPECT_EQ(BranchFromLoad(built, i).Value, fromLoad[i + 1].Value);
        }
        // The element that went is the load's own, as the end element took it.
        EXPECT_EQ(fromLoad[0].Kind, IsInductiveLoad(c.model) ? 'L' : 'C');
        EXPECT_EQ(fromLoad[0].Placement, IsSeriesLoad(c.model) ? BranchPlacement::Series : BranchPlacement::Shunt);

        const double designed = DesignedWorstReflection(d.Request, d.State);
        EXPECT_NEAR(d.Match.Analytic->Evaluation.GammaMax / designed, 1, 1e-3);
        ASSERT_TRUE(d.Match.Limit);
        ASSERT_TRUE(d.Match.Limit->Design);
        EXPECT_EQ(d.Match.Limit->Design->Gamma, designed);
    }
}

// Where the end element is more than the load's own, the difference stays in
// the network; where it is less (a minimum-Q design), it goes, and the load
// keeps its surplus.
TEST(MeasuredMatch, TheEndElementKeepsWhatItHasBeyondTheLoads) {
    // 0.05 nH in series with 12.5 ohm is below the smallest Q a ladder realises.
    const MeasuredRun remains(ModelLoad(LoadType::SRL, 12.5, 0.05), "2", "4", 6, 1.8, 4.4);
    const MeasuredDesign& d = remains.Design;
    ASSERT_EQ(d.Calculation.Outcome, Outcome::MinimumQCase);
    EXPECT_EQ(d.Match.EndElement, EndElementFate::Remains);
    const Network ladder = d.Calculation.Ladder;
    const Network& built = d.Match.Analytic->Network;
    ASSERT_EQ(built.Branches.size(), ladder.Branches.size());
    EXPECT_EQ(BranchFromLoad(built, 0).Kind, 'L');
    EXPECT_EQ(BranchFromLoad(built, 0).Placement, BranchPlacement::Series);
    EXPECT_NEAR(BranchFromLoad(built, 0).Value, ladder.Branches[0].Value - 0.05, 1e-12);
    EXPECT_NEAR(d.Match.EndExcess, ladder.Branches[0].Value / 0.05 - 1, 1e-9);
    // With the load's 0.05 nH the network is the designed ladder.
    EXPECT_NEAR(d.Match.Analytic->Evaluation.GammaMax / DesignedWorstReflection(d.Request, d.State), 1, 1e-3);

    // A series R-C whose capacitance is larger than the end element's: in
    // series the elastances add, and the load's is the smaller.
    const MeasuredRun shortOfLoad(ModelLoad(LoadType::SRC, 10, 16), "0.9", "1.1", 6, 0.9, 1.1);
    const MeasuredDesign& s = shortOfLoad.Design;
    ASSERT_EQ(s.Calculation.Outcome, Outcome::MinimumQCase);
    EXPECT_EQ(s.Match.EndElement, EndElementFate::ShortOfLoad);
    const Network shortLadder = s.Calculation.Ladder;
    EXPECT_GT(shortLadder.Branches[0].Value, 16);
    EXPECT_NEAR(s.Match.EndExcess, 16 / shortLadder.Branches[0].Value - 1, 1e-9);
    ASSERT_EQ(s.Match.Analytic->Network.Branches.size(), shortLadder.Branches.size() - 1);
    EXPECT_EQ(BranchFromLoad(s.Match.Analytic->Network, 0).Placement, BranchPlacement::Shunt);
}

// On loads that are no model the refinement lowers the worst |Gamma| of the
// analytic network, with every value within the parts' limits.
TEST(MeasuredMatch, TheRefinementLowersTheWorstReflectionOfLoadsThatAreNoModel) {
    testing::MeasurementNoise noise(5);
    for (const LoadCase& c : LoadsThatAreNoModel(noise)) {
        SCOPED_TRACE(c.name);
        const double f1 = std::stod(c.f1), f2 = std::stod(c.f2);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, f1, f2);
        const MeasuredMatch& match = run.Design.Match;
        ASSERT_TRUE(match.Analytic);
        ASSERT_TRUE(match.Refined);
        EXPECT_GT(run.Design.Fit.Of(run.Design.Model).FitError, 0.1);  // no model: the fit is far from the load
        EXPECT_LT(match.Refined->Evaluation.GammaMax, match.Analytic->Evaluation.GammaMax);
        // An idle element may have gone; every other keeps its kind and place.
        const auto& start = match.Analytic->Network.Branches;
        const auto& refined = match.Refined->Network.Branches;
        ASSERT_LE(refined.size(), start.size());
        const ElementLimits limits;
        for (std::size_t k = 0; k < refined.size(); ++k) {
            if (refined.size() == start.size()) {
                EXPECT_EQ(refined[k].Kind, start[k].Kind);
                EXPECT_EQ(refined[k].Placement, start[k].Placement);
            }
            EXPECT_GE(refined[k].Value, LeastValue(limits, refined[k].Kind));
            EXPECT_LE(refined[k].Value, LargestValue(limits, refined[k].Kind));
        }
        // A budget for each ladder refined: the start and each one left by a drop.
        EXPECT_LE(match.RefinementEvaluations, RefinementMaximumEvaluations * static_cast<int>(start.size()));
    }
}

// No lossless network matches a load that is exactly a model beyond its
// gain-bandwidth bound: the refined worst |Gamma| stays above it, and never
// above the analytic one.
TEST(MeasuredMatch, TheRefinementOfAModelLoadStaysAboveItsBound) {
    const struct {
        LoadType model;
        double r, element;
    } loads[] = {{LoadType::SRL, 12.5, 1.5}, {LoadType::SRC, 10, 2}, {LoadType::PRL, 150, 5}, {LoadType::PRC, 100, 0.5}};
    for (const auto& l : loads) {
        for (int order : {4, 6, 10}) {
            SCOPED_TRACE(std::string(LoadModelName(l.model)) + ", N=" + std::to_string(order));
            const MeasuredRun run(ModelLoad(l.model, l.r, l.element), "2", "4", order, 2, 4);
            const MeasuredMatch& match = run.Design.Match;
            ASSERT_TRUE(match.Refined);
            ASSERT_TRUE(match.Limit);
            const std::optional<GainBandwidthBound> bound = BodeFanoBound(l.model, l.r, l.element, 2, 4);
            EXPECT_NEAR(match.Limit->Bound.Gamma / bound->Gamma, 1, 1e-9);
            EXPECT_GT(match.Refined->Evaluation.GammaMax, bound->Gamma);
            EXPECT_LE(match.Refined->Evaluation.GammaMax, match.Analytic->Evaluation.GammaMax);
        }
    }
}

}  // namespace
}  // namespace zembro
