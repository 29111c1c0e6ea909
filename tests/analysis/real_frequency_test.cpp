// The real-frequency start: a ladder found from the load's samples alone,
// followed by the refinement, against the analytic design of a load that is a
// model, against the gain-bandwidth bound, and on a broadband antenna that no
// single-section design absorbs.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/matching/real_frequency.h"
#include "analysis/matching/refinement.h"
#include "analysis/measured/measured_match.h"
#include "support/load_data.h"
#include "support/measured_run.h"

namespace zembro {
namespace {

using testing::Complex;

std::vector<LoadSample> Sampled(const std::function<Complex(double)>& load, double f1, double f2, int count) {
    std::vector<LoadSample> samples;
    for (double f : testing::Frequencies(f1, f2, count)) samples.push_back({f, load(f), 1});
    return samples;
}

// The start refined against every sample: the network a measured design builds.
RefinedMatch StartAndRefine(const std::vector<LoadSample>& samples, LadderFamily family, int elements,
                            const ElementLimits& limits = {}) {
    const std::optional<Network> start = RealFrequencyStart(samples, 50, family, elements, {limits, nullptr});
    if (!start) return {};
    RefinementSettings settings;
    settings.Limits = limits;
    return RefineMatch(*start, samples, settings);
}

void ExpectWithinLimits(const Network& network, const ElementLimits& limits) {
    for (const Branch& b : network.Branches) {
        EXPECT_GE(b.Value, LeastValue(limits, b.Kind) * (1 - 1e-12)) << b.Kind;
        EXPECT_LE(b.Value, LargestValue(limits, b.Kind) * (1 + 1e-12)) << b.Kind;
    }
}

// A broadband antenna: 40 ohm in series with 120 nH over 295-405 MHz, from 50
// ohm. An in-band loss of 0.5 dB (|Gamma| = 0.3277) is what the best of the
// three families reaches with ten elements; the gain-bandwidth bound of any
// order is 0.22.
TEST(RealFrequency, TheBroadbandAntennaIsMatchedWithinHalfADecibel) {
    const std::vector<LoadSample> samples = Sampled(testing::ModelLoad(LoadType::SRL, 40, 120), 0.295, 0.405, 201);
    double best = 1;
    for (const LadderFamily family : AllLadderFamilies) {
        SCOPED_TRACE(LadderFamilyName(family));
        const std::optional<Network> start = RealFrequencyStart(samples, 50, family, 10);
        ASSERT_TRUE(start);
        ASSERT_EQ(start->Branches.size(), 10u);
        EXPECT_EQ(start->SourceOhms, 50);
        EXPECT_EQ(start->LoadOhms, MatchLoadPortOhms);
        ExpectWithinLimits(*start, ElementLimits{});
        const RefinedMatch refined = RefineMatch(*start, samples);
        EXPECT_LE(refined.Network.Branches.size(), 10u);
        const double bound = BodeFanoBound(LoadType::SRL, 40, 120, 0.295, 0.405)->Gamma;
        EXPECT_GT(refined.Evaluation.GammaMax, bound);
        best = std::min(best, refined.Evaluation.GammaMax);
    }
    EXPECT_LE(best, 0.3277);
}

// A load that is exactly a model: the start and its refinement, with as many
// elements as the analytic design's network to build, come within 1 % of
// that design's worst |Gamma| (or below it), and never below the bound.
TEST(RealFrequency, AModelLoadIsMatchedAsWellAsByTheAnalyticDesign) {
    const struct {
        LoadType model;
        double r, element;
        const char *f1, *f2;
        int order;
    } cases[] = {
        {LoadType::SRL, 10, 5, "0.5", "1", 4},
        {LoadType::SRL, 10, 5, "0.5", "1", 6},
        {LoadType::PRC, 120, 0.8, "2", "4", 6},
        {LoadType::SRC, 10, 2, "2", "4", 4},
        {LoadType::PRL, 150, 5, "2", "4", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(LoadModelName(c.model)) + ", N=" + std::to_string(c.order));
        const double f1 = std::stod(c.f1), f2 = std::stod(c.f2);
        const testing::MeasuredRun run(testing::ModelLoad(c.model, c.r, c.element), c.f1, c.f2, c.order, f1, f2, 201,
                                       "50", false);
        const MeasuredDesign& d = run.Design;
        ASSERT_TRUE(d.Match.Analytic);
        const double analytic = d.Match.Analytic->Evaluation.GammaMax;
        const int elements = static_cast<int>(d.Match.Analytic->Network.Branches.size());
        const LadderFamily family =
            FamilyOfModel(c.model) == Topology::QuasiLowpass ? LadderFamily::Lowpass : LadderFamily::Highpass;
        const RefinedMatch refined = StartAndRefine(d.BandSamples, family, elements);
        ASSERT_FALSE(refined.Network.Branches.empty());
        EXPECT_LE(refined.Evaluation.GammaMax, analytic * 1.01);
        // The measured design's limit is ComputeAbsorptionLimit of its request.
        ASSERT_TRUE(d.Match.Limit);
        EXPECT_NEAR(d.Match.Limit->Bound.Gamma, BodeFanoBound(c.model, c.r, c.element, f1, f2)->Gamma, 1e-9);
        EXPECT_GT(refined.Evaluation.GammaMax, d.Match.Limit->Bound.Gamma);
    }
}

// Every value of the start lies within the limits, however narrow: here the
// antenna's 120 nH wants inductors and capacitors beyond them.
TEST(RealFrequency, TheStartsValuesStayWithinTheirLimits) {
    const std::vector<LoadSample> antenna = Sampled(testing::ModelLoad(LoadType::SRL, 40, 120), 0.295, 0.405, 201);
    const std::vector<LoadSample> transistor = Sampled(testing::TransistorInput(8, 0.6, 3, 0.4), 1.5, 2.5, 101);
    const ElementLimits narrow{2, 30, 0.5, 20};
    for (const ElementLimits& limits : {ElementLimits{}, narrow}) {
        for (const LadderFamily family : AllLadderFamilies) {
            for (const auto* samples : {&antenna, &transistor}) {
                SCOPED_TRACE(std::string(LadderFamilyName(family)) + (limits == narrow ? ", narrow" : ", default"));
                const std::optional<Network> start = RealFrequencyStart(*samples, 50, family, 6, {limits, nullptr});
                ASSERT_TRUE(start);
                EXPECT_EQ(start->Branches.size(), 6u);
                ExpectWithinLimits(*start, limits);
            }
        }
    }
}

// A cancel before the start does no work; the count of the work is the one
// a full search reports, which does plenty.
TEST(RealFrequency, ACancelReturnsBeforeAnyWork) {
    const std::vector<LoadSample> samples = Sampled(testing::TransistorInput(8, 0.6, 3, 0.4), 1.5, 2.5, 101);
    const std::atomic<bool> cancel{true};
    for (const LadderFamily family : AllLadderFamilies) {
        SCOPED_TRACE(LadderFamilyName(family));
        const RealFrequencySearch cancelled = SearchRealFrequencyStart(samples, 50, family, 8, {{}, &cancel});
        EXPECT_EQ(cancelled.Evaluations, 0);
        EXPECT_FALSE(cancelled.Network);
        const RealFrequencySearch full = SearchRealFrequencyStart(samples, 50, family, 8);
        EXPECT_GT(full.Evaluations, 100);
        ASSERT_TRUE(full.Network);
        EXPECT_EQ(RealFrequencyStart(samples, 50, family, 8)->Branches.size(), full.Network->Branches.size());
    }
}

// What cannot be searched: no elements or more than twelve, a band-pass
// ladder of one element, no samples, no source, limits that bound nothing.
TEST(RealFrequency, NothingIsFoundWhereNoLadderCanBe) {
    const std::vector<LoadSample> samples = Sampled(testing::TransistorInput(8, 0.6, 3, 0.4), 1.5, 2.5, 21);
    ElementLimits inverted;
    inverted.MaxNh = inverted.MinNh / 2;
    const struct {
        const char* name;
        std::vector<LoadSample> samples;
        double source;
        LadderFamily family;
        int elements;
        ElementLimits limits;
    } cases[] = {
        {"no elements", samples, 50, LadderFamily::Lowpass, 0, {}},
        {"thirteen elements", samples, 50, LadderFamily::Lowpass, 13, {}},
        {"band-pass of one element", samples, 50, LadderFamily::Bandpass, 1, {}},
        {"no samples", {}, 50, LadderFamily::Highpass, 4, {}},
        {"no source", samples, 0, LadderFamily::Lowpass, 4, {}},
        {"inverted limits", samples, 50, LadderFamily::Lowpass, 4, inverted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RealFrequencyStart(c.samples, c.source, c.family, c.elements, {c.limits, nullptr}));
    }
    // One element of each family that can have one is found.
    EXPECT_TRUE(RealFrequencyStart(samples, 50, LadderFamily::Lowpass, 1));
    EXPECT_TRUE(RealFrequencyStart(samples, 50, LadderFamily::Highpass, 1));
    EXPECT_TRUE(RealFrequencyStart(samples, 50, LadderFamily::Bandpass, 2));
}

}  // namespace
}  // namespace zembro
