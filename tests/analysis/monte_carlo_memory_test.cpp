// The memory of a Monte Carlo analysis grows by what each sample keeps (two
// floats of its figures), never by its values or its exact figures: a run of
// the most samples, 1,000,000, stays within 20 MB of resident memory in a
// child process whose peak is set back (clear_refs) before the run and read
// (VmHWM) after it. Skipped under AddressSanitizer, whose own memory is no
// measure.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "analysis/build/tolerance_analysis.h"
#include "support/file_faults.h"

#include "support/peak_memory.h"

namespace zembro {
namespace {

constexpr long long MostResidentBytes = 20'000'000;

using testing::PeakResidentBytes;

// An order-2 ladder over 64 frequencies, on every core: quick, and the
// samples' share of the memory is the whole of it.
TEST(MonteCarloMemory, AMillionSamplesStayWithin20MB) {
#ifdef ZEMBRO_MEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the analysis's";
#endif
    const std::string found = testing::InChildProcess([]() -> std::string {
        const Network ladder{{{BranchPlacement::Series, 'L', 10}, {BranchPlacement::Shunt, 'C', 4}}, 50, 12.5};
        const BandTermination band = ResistiveBandTermination(50, 12.5, 1, 2, 64);
        MonteCarloSettings settings;
        settings.Tolerance = {5, 5};
        settings.Q = {40, 300};
        settings.Samples = MostMonteCarloSamples;
        settings.ReturnLossLimitDb = 3;
        std::ofstream("/proc/self/clear_refs") << "5";
        const MonteCarloResult r = RunMonteCarlo(ladder, band, settings);
        const long long peak = PeakResidentBytes();
        if (r.SamplesDone != MostMonteCarloSamples || r.WorstReturnLossDb.size() != MostMonteCarloSamples) {
            return std::string("not every sample was analysed");
        }
        if (!(r.ReturnLossDb.P1 < r.ReturnLossDb.P90)) return std::string("no spread of the figures");
        return std::to_string(peak);
    });
    char* end = nullptr;
    const long long peak = std::strtoll(found.c_str(), &end, 10);
    ASSERT_TRUE(end != found.c_str() && *end == '\0') << found;
    EXPECT_GT(peak, 0) << "no peak resident set was read";
    EXPECT_LT(peak, MostResidentBytes);
    std::printf("1,000,000 samples: peak resident set %.1f MB\n", static_cast<double>(peak) / 1e6);
}

}  // namespace
}  // namespace zembro
