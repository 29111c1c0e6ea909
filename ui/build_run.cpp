#include "ui/build_run.h"

#include <exception>
#include <new>

#include "core/worker_threads.h"
#include "ui/design_build.h"

namespace zembro::ui {

BuildRun::BuildRun(const DesignSnapshot& design, const BuildSettings& settings, unsigned threads)
    : settings_(settings), shared_(std::make_unique<Shared>()) {
    // The thread works on copies of the design and the settings, and on the
    // shared state, which outlives it: the destructor joins it first.
    Shared* shared = shared_.get();
    thread_ = std::thread([shared, design, settings, threads] {
        RunControl control;
        control.Threads = threads;
        control.Cancel = &shared->Cancel;
        control.Progress = [shared](std::size_t done, std::size_t) {
            shared->Done.store(done, std::memory_order_relaxed);
        };
        try {
            shared->Result = AnalyseSnapshotBuild(design, settings, control);
        } catch (const std::bad_alloc&) {
            shared->Failure = "not enough memory for so many samples";
        } catch (const std::exception& e) {
            shared->Failure = e.what();
        }
        shared->Finished.store(true, std::memory_order_release);
    });
}

BuildRun::~BuildRun() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

std::optional<BuildAnalysis> BuildRun::Take() {
    if (!Finished()) return std::nullopt;
    if (thread_.joinable()) thread_.join();
    return std::move(shared_->Result);
}

unsigned WindowRunThreads() {
    const unsigned cores = AvailableCores();
    return cores > 1 ? cores - 1 : 1;
}

}  // namespace zembro::ui
