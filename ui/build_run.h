#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "analysis/build/build_analysis.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

// One build analysis of a design on a thread of its own, beside the windows.
// The window that starts it asks, from its own thread, how far it has come
// and whether it has finished, and takes the result when it has; nothing is
// handed across but through the atomics below and the result, which the run
// writes before it says it has finished and never touches again. Destroyed
// while running, it cancels the analysis and waits for its thread: the
// analysis stops after the batch of samples it is at.
class BuildRun {
public:
    // settings must have no BuildSettingsProblem; threads as RunControl takes them.
    BuildRun(const DesignSnapshot& design, const BuildSettings& settings, unsigned threads);
    ~BuildRun();
    BuildRun(const BuildRun&) = delete;
    BuildRun& operator=(const BuildRun&) = delete;

    const BuildSettings& Settings() const { return settings_; }
    // Monte Carlo samples done so far, of Total.
    std::size_t Done() const { return shared_->Done.load(std::memory_order_relaxed); }
    std::size_t Total() const { return settings_.Samples; }
    bool Finished() const { return shared_->Finished.load(std::memory_order_acquire); }
    // Asks the analysis to stop after its current batch of samples.
    void Cancel() { shared_->Cancel.store(true, std::memory_order_relaxed); }
    bool CancelAsked() const { return shared_->Cancel.load(std::memory_order_relaxed); }

    // Once Finished: the analysis (its Monte Carlo marked Cancelled where it
    // was stopped), or nothing and Failure() where it could not be run.
    std::optional<BuildAnalysis> Take();
    const std::string& Failure() const { return shared_->Failure; }

private:
    struct Shared {
        std::atomic<bool> Cancel{false};
        std::atomic<std::size_t> Done{0};
        std::atomic<bool> Finished{false};
        std::optional<BuildAnalysis> Result;  // written by the run before Finished
        std::string Failure;                  // likewise
    };
    BuildSettings settings_;
    std::unique_ptr<Shared> shared_;
    std::thread thread_;
};

// The threads a run in the windows takes: every core but one, which stays
// with the windows.
unsigned WindowRunThreads();

}  // namespace zembro::ui
