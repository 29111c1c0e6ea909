#include "ui/microstrip_run.h"

#include <cmath>
#include <exception>
#include <new>

#include "analysis/network/network_analysis.h"

namespace zembro::ui {

MicrostripSubject MicrostripSubjectOf(const DesignSnapshot& design) {
    MicrostripSubject s;
    if (!design.Present) {
        s.Problem = "No design to realise: calculate one in the main window";
    } else if (!design.Listed()) {
        s.Problem = "The last design stopped: there is nothing to realise";
    } else if (design.Measured) {
        s.Problem = "A measured load's network works into the measured load, not between two resistances: "
                    "microstrip realises a ladder between its terminations";
    } else if (design.Request.Topology == Topology::QuasiHighpass) {
        s.Problem = "A quasi-highpass ladder has series capacitors, which are no line: microstrip realises "
                    "a quasi-lowpass ladder";
    } else if (design.Result.Mode == DesignMode::AutomaticAbsorption) {
        s.Problem = "The absorbed element is the load's own: microstrip realises a ladder between its terminations";
    }
    if (s.Problem) return s;
    s.Ladder = design.Result.Ladder;
    s.F1GHz = design.Result.Inputs.LowerFreqGHz;
    s.F2GHz = design.Result.Inputs.UpperFreqGHz;
    return s;
}

DesignMicrostrip RealiseSubject(const MicrostripSubject& subject, const MicrostripSettings& settings) {
    DesignMicrostrip d;
    d.Settings = settings;
    d.F1GHz = subject.F1GHz;
    d.F2GHz = subject.F2GHz;
    d.Realisation = RealiseInMicrostrip(subject.Ladder, settings.Board, settings.Limits, subject.F1GHz, subject.F2GHz);
    if (!d.Realisation.Made()) return d;
    // The frequencies the realisation's worst figures are taken at.
    for (double hz : MicrostripBandFrequencies(subject.F1GHz, subject.F2GHz)) {
        d.BandGHz.push_back(hz / 1e9);
        d.LumpedGamma.push_back(AnalyseNetwork(subject.Ladder, hz / 1e9).ReflectionLow);
        d.DistributedGamma.push_back(MicrostripReflection(d.Realisation.Network, hz));
    }
    return d;
}

DistributedResponse MicrostripResponseAt(const MicrostripNetwork& network, double frequencyGHz) {
    const ChainMatrix m = SectionsChainMatrix(network, frequencyGHz * 1e9);
    const double rs = network.SourceOhms;
    const double rl = network.LoadOhms;
    // The input impedance with the load at port 2, and the wave that reaches
    // the load: S21 = 2 sqrt(Rs RL) / (A RL + B + C Rs RL + D Rs).
    const std::complex<double> zin = (m.A * rl + m.B) / (m.C * rl + m.D);
    const std::complex<double> s21 = 2 * std::sqrt(rs * rl) / (m.A * rl + m.B + m.C * rs * rl + m.D * rs);
    const std::complex<double> s11 = (zin - rs) / (zin + rs);
    return {s11, std::abs(s11), std::norm(s21)};
}

MicrostripRun::MicrostripRun(MicrostripSubject subject, MicrostripSettings settings)
    : shared_(std::make_unique<Shared>()) {
    // The thread works on its own copies and on the shared state, which
    // outlives it: the destructor joins it first.
    Shared* shared = shared_.get();
    thread_ = std::thread([shared, subject = std::move(subject), settings = std::move(settings)] {
        try {
            shared->Result = std::make_shared<DesignMicrostrip>(RealiseSubject(subject, settings));
        } catch (const std::bad_alloc&) {
            shared->Failure = "not enough memory for the realisation";
        } catch (const std::exception& e) {
            shared->Failure = e.what();
        }
        shared->Finished.store(true, std::memory_order_release);
    });
}

MicrostripRun::~MicrostripRun() {
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<DesignMicrostrip> MicrostripRun::Take() {
    if (!Finished()) return nullptr;
    if (thread_.joinable()) thread_.join();
    return std::move(shared_->Result);
}

}  // namespace zembro::ui
