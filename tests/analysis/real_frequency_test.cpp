// The real-frequency start: a ladder found from the load's samples alone,
// followed by the refinement, against the analytic design of a load that is a
// model, against the gain-bandwidth bound, and on a broadband antenna that no
// model describes.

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

// A broadband antenna: 40 ohm in series with 120 nH over 295-405 MHz, from 50
// ohm. An in-band loss of 0.5 dB (|Gamma| = 0.3277) is what the best of the
// three families reaches with ten elements.
TEST(RealFrequency, TheBroadbandAntennaIsMatchedWithinHalfADecibel) {
    const std::vector<LoadSample> samples = Sampled(testing::ModelLoad(LoadType::SRL, 40, 120), 0.295, 0.405, 201);
    double best = 1;
    for (const LadderFamily family : AllLadderFamilies) {
        const RefinedMatch refined = StartAndRefine(samples, family, 10);
        if (refined.Network.Branches.empty()) continue;
        std::printf("%s %.5f\n", LadderFamilyName(family), refined.Evaluation.GammaMax);
        EXPECT_LE(refined.Network.Branches.size(), 10u);
        EXPECT_EQ(refined.Network.SourceOhms, 50);
        EXPECT_EQ(refined.Network.LoadOhms, MatchLoadPortOhms);
        best = std::min(best, refined.Evaluation.GammaMax);
    }
    EXPECT_LE(best, 0.3277);
}

}  // namespace
}  // namespace zembro
