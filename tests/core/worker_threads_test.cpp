// The threads of the engine's pools come from the CPUs this process may run
// on, not from the machine's count: a process narrowed to two CPUs (as
// `taskset -c 0,1` narrows it) starts two, and no pool starts more threads
// than its work has parts.

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "analysis/build/tolerance_analysis.h"
#include "core/worker_threads.h"
#include "support/file_faults.h"

namespace zembro {
namespace {

// The CPUs of this process's affinity mask.
int MaskedCpus() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return -1;
    return CPU_COUNT(&mask);
}

// The threads of this process now.
std::size_t ThreadsNow() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

TEST(WorkerThreads, AreTheCpusOfTheAffinityMaskCappedByTheWork) {
    const int cpus = MaskedCpus();
    ASSERT_GT(cpus, 0);
    EXPECT_EQ(AvailableCores(), static_cast<unsigned>(cpus));
    const struct {
        unsigned Asked;
        std::size_t Parts;
        unsigned Threads;
    } cases[] = {
        {0, 100000, static_cast<unsigned>(cpus)},  // every CPU of the mask
        {0, 1, 1},                                  // one part, one thread
        {0, 0, 1},                                  // no work still runs on the caller's thread
        {5, 3, 3},                                  // asked for more than the parts
        {5, 100, 5},                                // asked for, beyond the mask or not
        {1, 100, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkerThreads(c.Asked, c.Parts), c.Threads) << c.Asked << " asked, " << c.Parts << " parts";
    }
}

// A child narrowed to the mask's first two CPUs counts two cores, and its
// Monte Carlo on every core runs on two threads: the caller's and one more.
TEST(WorkerThreads, AProcessNarrowedToTwoCpusStartsTwo) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    if (CPU_COUNT(&mask) < 2) GTEST_SKIP() << "this process may run on one CPU only";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &mask)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    const std::string found = testing::InChildProcess([&]() -> std::string {
        if (sched_setaffinity(0, sizeof two, &two) != 0) return "sched_setaffinity failed";
        if (AvailableCores() != 2) return "cores " + std::to_string(AvailableCores());
        const Network ladder{{{BranchPlacement::Series, 'L', 10}, {BranchPlacement::Shunt, 'C', 4}}, 50, 12.5};
        MonteCarloSettings settings;
        settings.Tolerance = {5, 5};
        settings.Samples = 64 * 200;  // 200 batches for the threads to share
        std::size_t most = 0;
        RunControl control;  // every core
        control.Progress = [&](std::size_t, std::size_t) { most = std::max(most, ThreadsNow()); };
        const MonteCarloResult r = RunMonteCarlo(ladder, ResistiveBandTermination(50, 12.5, 1, 2), settings, control);
        if (r.SamplesDone != settings.Samples) return "samples " + std::to_string(r.SamplesDone);
        return "threads " + std::to_string(most);
    });
    EXPECT_EQ(found, "threads 2");
}

}  // namespace
}  // namespace zembro
