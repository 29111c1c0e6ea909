#include "ui/microstrip_curves.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "core/worker_threads.h"
#include "ui/microstrip_run.h"

namespace zembro::ui {

namespace {

// Frequencies a thread takes at least: fewer are not worth a thread's start.
constexpr std::size_t FrequenciesPerThread = 256;

}  // namespace

void MicrostripCurves::Set(std::shared_ptr<const DesignMicrostrip> strip) {
    strip_ = strip && strip->Realisation.Made() ? std::move(strip) : nullptr;
    sweep_.clear();
}

void MicrostripCurves::Sweep(const std::vector<double>& frequenciesGHz) {
    sweep_.clear();
    if (!strip_) return;
    const MicrostripNetwork& network = strip_->Realisation.Network;
    const std::size_t n = frequenciesGHz.size();
    sweep_.resize(n);
    const auto slice = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) sweep_[i] = MicrostripResponseAt(network, frequenciesGHz[i]);
    };
    // The line model at every section and frequency takes some microseconds:
    // a long sweep is shared among the cores, each frequency on its own.
    const unsigned threads = WorkerThreads(0, (n + FrequenciesPerThread - 1) / FrequenciesPerThread);
    const std::size_t step = (n + threads - 1) / threads;
    std::vector<std::thread> workers;
    std::size_t done = 0;  // the frequencies handed to a thread
    try {
        for (unsigned t = 1; t < threads; ++t) {
            const std::size_t from = t * step;
            const std::size_t to = std::min(n, from + step);
            if (from >= to) break;
            workers.emplace_back(slice, from, to);
            done = to;
        }
    } catch (const std::system_error&) {
        // No more threads: this one takes the rest.
    }
    slice(0, std::min(n, step));
    for (std::thread& w : workers) w.join();
    if (done < n) slice(std::max(done, std::min(n, step)), n);
}

ChartCurve MicrostripCurves::Curve(Quantity quantity) const {
    ChartCurve curve{"in microstrip", QPen(MicrostripColour, 1.8), {}};
    for (const DistributedResponse& r : sweep_) {
        switch (quantity) {
        case Quantity::InsertionLoss: curve.Values.push_back(-10 * std::log10(r.TransducerGain)); break;
        case Quantity::ReturnLoss: curve.Values.push_back(-20 * std::log10(r.Reflection)); break;
        case Quantity::Vswr: curve.Values.push_back((1 + r.Reflection) / (1 - r.Reflection)); break;
        }
    }
    return curve;
}

SmithTrace MicrostripCurves::Trace() const {
    SmithTrace trace{"S11 in microstrip", QPen(MicrostripColour, 1.8), {}};
    if (strip_) trace.ReferenceOhms = strip_->Realisation.Network.SourceOhms;
    for (const DistributedResponse& r : sweep_) trace.Reflection.push_back(r.S11);
    return trace;
}

}  // namespace zembro::ui
