// Tuning by hand: a network with tuned values against what it works into (its
// terminations, an absorbed load, a measured load), every figure against the
// test's own chain-matrix analysis of the values written here; the standard
// values an element steps through.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/build/lossy_analysis.h"
#include "analysis/build/tuning.h"
#include "support/designs.h"
#include "support/independent_match.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Complex;
using testing::IndependentGamma;

// The test's figures of a reflection, from their definitions.
void ExpectPointIs(const TunedPoint& p, Complex gamma) {
    // The engine walks the ladder from the load, the test multiplies chain
    // matrices from the source: both round at each of at most ten branches,
    // on numbers of order 1.
    constexpr double Close = 1e-12;
    EXPECT_NEAR(p.Gamma.real(), gamma.real(), Close);
    EXPECT_NEAR(p.Gamma.imag(), gamma.imag(), Close);
    const double g = std::abs(gamma);
    EXPECT_NEAR(p.Reflection, g, Close);
    // Each figure read back to the reflection it was made of.
    EXPECT_NEAR(std::pow(10, -p.ReturnLossDb / 20), g, Close);
    EXPECT_NEAR((p.Vswr - 1) / (p.Vswr + 1), g, Close);
    EXPECT_NEAR(std::pow(10, -p.InsertionLossDb / 10), 1 - g * g, Close);
}

struct TunedCase {
    const char* Name;
    TuningSubject Subject;
    std::vector<double> Tuned;          // nH and pF, one per branch from the source
    std::vector<double> SweepGHz;       // the curves' frequencies (a measured load has its own)
    double SourceOhms;                  // written here, not read from the subject
    Complex (*LoadOhms)(double fGHz);   // what port 2 sees
};

// A ladder of four between 12.5 and 50 ohm, its values moved by up to 20 %.
TunedCase ResistiveCase() {
    TuningSubject s;
    s.Designed = {{SeriesInductor(1.2), ShuntCapacitor(1.9), SeriesInductor(2.6), ShuntCapacitor(0.9)}, 12.5, 50};
    s.F1GHz = 2;
    s.F2GHz = 4;
    return {"terminations", s, {1.3, 1.75, 2.9, 1.05}, {0.5, 1, 2, 2.7, 3.3, 4, 5.5}, 12.5,
            [](double) { return Complex{50, 0}; }};
}

// An absorbed series R-L of 12.5 ohm and 1 nH behind a quasi-lowpass network of three.
TunedCase AbsorbedCase() {
    TuningSubject s;
    s.Designed = {{ShuntCapacitor(0.8), SeriesInductor(3.1), ShuntCapacitor(2.2)}, 50, MatchLoadPortOhms};
    s.Counting = CountedFrom::Load;
    s.Absorbed = AbsorbedLoadModel{LoadType::SRL, 12.5, 1};
    s.F1GHz = 2;
    s.F2GHz = 4;
    return {"absorbed series R-L", s, {0.95, 2.6, 2.3}, {0, 1, 2, 3, 4, 6}, 50, [](double f) {
                return Complex{12.5, 2 * M_PI * f * 1e9 * 1e-9};
            }};
}

// A measured load: a shunt R-C of 40 ohm and 1.5 pF, as a file would give it
// at five frequencies, behind a quasi-highpass network from a 50-ohm source.
Complex MeasuredLoadOhms(double f) {
    const Complex y = 1.0 / 40 + Complex{0, 2 * M_PI * f * 1e9 * 1.5e-12};
    return 1.0 / y;
}

TunedCase MeasuredCase() {
    std::vector<LoadSample> samples;
    for (double f : {1.0, 1.25, 1.5, 1.75, 2.0}) samples.push_back({f, MeasuredLoadOhms(f), 0});
    const Network network{{ShuntInductor(9), SeriesCapacitor(3.3), ShuntInductor(4.7)}, 50, MatchLoadPortOhms};
    return {"measured load", MeasuredTuningSubject(network, samples), {7.5, 3.6, 5.4}, {}, 50, MeasuredLoadOhms};
}

TEST(Tuning, TunedFiguresAreThoseOfTheTunedValuesAgainstTheLoad) {
    for (TunedCase c : {ResistiveCase(), AbsorbedCase(), MeasuredCase()}) {
        SCOPED_TRACE(c.Name);
        const TuningEvaluator evaluator(c.Subject, c.SweepGHz);
        const TunedResponse response = evaluator.Evaluate(c.Tuned);
        // The network as the test writes it, with the tuned values.
        Network tuned = c.Subject.Designed;
        for (std::size_t i = 0; i < tuned.Branches.size(); ++i) tuned.Branches[i].Value = c.Tuned[i];
        tuned.SourceOhms = c.SourceOhms;

        const std::vector<double> sweep = c.Subject.Measured() ? std::vector<double>{1, 1.25, 1.5, 1.75, 2} : c.SweepGHz;
        ASSERT_EQ(response.Sweep.size(), sweep.size());
        for (std::size_t k = 0; k < sweep.size(); ++k) {
            SCOPED_TRACE("f = " + std::to_string(sweep[k]) + " GHz");
            const TunedPoint& p = response.Sweep[k];
            EXPECT_EQ(p.FrequencyGHz, sweep[k]);
            const LoadSample at{sweep[k], c.LoadOhms(sweep[k]), 0};
            if (sweep[k] == 0 && c.Subject.Absorbed) {
                // A series capacitor or shunt inductor would block DC; this network passes it.
                ASSERT_TRUE(std::isfinite(std::abs(IndependentGamma(tuned, at))));
            }
            ExpectPointIs(p, IndependentGamma(tuned, at));
        }

        // The worst over the band: every in-band frequency, or every measured sample.
        const std::vector<double> band = c.Subject.Measured() ? sweep : InBandFrequenciesGHz(2, 4);
        double worst = 0;
        double where = 0;
        for (double f : band) {
            const double g = std::abs(IndependentGamma(tuned, {f, c.LoadOhms(f), 0}));
            if (g > worst) worst = g, where = f;
        }
        EXPECT_NEAR(response.Band.GammaMax, worst, 1e-12);
        EXPECT_EQ(response.Band.WorstFrequencyGHz, where);
        EXPECT_NEAR(response.Band.ReturnLossDbMin, -20 * std::log10(worst), 1e-9);
        EXPECT_NEAR(response.Band.VswrMax, (1 + worst) / (1 - worst), 1e-9);

    }
}

// Tuned from a designed ladder: the network the Build window builds, against
// the load the design absorbed; a plain design's ladder between its terminations.
TEST(Tuning, DesignSubjectIsTheNetworkToBuildAgainstTheAbsorbedLoad) {
    testing::DesignRun absorbed(testing::AutomaticRequest(LoadType::SRL, "1"));
    ASSERT_TRUE(IsCompleted(absorbed.Result.Outcome));
    const TuningSubject s = DesignTuningSubject(absorbed.Result.Ladder, DesignedBuildOf(absorbed.Request, absorbed.State));
    const BuildSubject build = DesignBuildSubject(absorbed.Result.Ladder, DesignedBuildOf(absorbed.Request, absorbed.State));
    ASSERT_TRUE(s.Absorbed.has_value());
    EXPECT_EQ(s.Absorbed->Load, LoadType::SRL);
    EXPECT_EQ(s.Absorbed->ResistanceOhms, 12.5);  // the series load sits at the low-impedance end
    EXPECT_EQ(s.Absorbed->OwnValue, 1);
    ASSERT_EQ(s.Designed.Branches.size(), build.Ladder.Branches.size());
    for (std::size_t i = 0; i < s.Designed.Branches.size(); ++i) {
        EXPECT_EQ(s.Designed.Branches[i].Value, build.Ladder.Branches[i].Value);
    }
    EXPECT_EQ(s.Designed.SourceOhms, 50);
    EXPECT_EQ(s.Counting, CountedFrom::Load);
    // Position 1 is the element next to the load: the last branch from the source.
    EXPECT_EQ(BranchOfPosition(s, 1), s.Designed.Branches.size() - 1);

    testing::DesignRun plain(testing::Request("2", "4", "50", "12.5", 6));
    const TuningSubject p = DesignTuningSubject(plain.Result.Ladder, DesignedBuildOf(plain.Request, plain.State));
    EXPECT_TRUE(p.Resistive());
    EXPECT_EQ(p.Designed.Branches.size(), 6u);
    EXPECT_EQ(BranchOfPosition(p, 1), 0u);
    EXPECT_EQ(p.F1GHz, 2);
    EXPECT_EQ(p.F2GHz, 4);
}

TEST(Tuning, StandardValuesStepFromTheValueToItsNeighbours) {
    const struct {
        double Value;
        ESeries Series;
        int Steps;
        double Expected;
    } cases[] = {
        {4.7, ESeries::E12, 1, 5.6},    {4.7, ESeries::E12, -1, 3.9},  {5.0, ESeries::E12, 1, 5.6},
        {5.0, ESeries::E12, -1, 4.7},   {5.0, ESeries::E12, 2, 6.8},   {5.0, ESeries::E12, 0, 4.7},
        {9.1, ESeries::E24, 1, 10},     {1.0, ESeries::E6, -1, 0.68},  {0.1, ESeries::E96, 1, 0.102},
        {8.25, ESeries::E96, -3, 7.68}, {-1, ESeries::E12, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + " by " + std::to_string(c.Steps));
        EXPECT_EQ(StepStandardValue(c.Value, c.Series, c.Steps), c.Expected);
    }
    // Every value within 20 % of 9 and the next outside it either way.
    EXPECT_EQ(StandardValuesToTune(9, ESeries::E12), (std::vector<double>{6.8, 8.2, 10, 12}));
    // In E6 only 3.3 lies within 20 % of 2.8: 2.2 and 4.7 stand either side.
    EXPECT_EQ(StandardValuesToTune(2.8, ESeries::E6), (std::vector<double>{2.2, 3.3, 4.7}));
}

}  // namespace
}  // namespace zembro
