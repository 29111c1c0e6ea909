#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/microstrip/realisation.h"
#include "analysis/microstrip/substrate.h"
#include "core/network.h"
#include "ui/design_snapshot.h"
#include "ui/microstrip_curves.h"

namespace zembro::ui {

// What a ladder is realised with: the board (a shipped laminate by its name,
// or a substrate typed, Laminate empty) and the sections' limits.
struct MicrostripSettings {
    std::string Laminate;
    Substrate Board;
    MicrostripLimits Limits;
};

// What the windows realise in microstrip: the design's listed ladder over
// its band, or why there is none.
struct MicrostripSubject {
    Network Ladder;
    double F1GHz = 0;
    double F2GHz = 0;
    std::optional<std::string> Problem;  // in a sentence, without its full stop
};

// The listed ladder of a completed quasi-lowpass design between its two
// resistive terminations. A quasi-highpass ladder has series capacitors, no
// line; an automatic absorption's end element is the load's own, as is a
// measured load's network, whose load is no resistance.
MicrostripSubject MicrostripSubjectOf(const DesignSnapshot& design);

// A design realised in microstrip, as the windows show it: the settings it
// was realised with, the engine's realisation, and |Gamma| at port 1 of the
// lumped ladder and of the sections at the band's frequencies, which the
// realisation's worst figures are taken at.
struct DesignMicrostrip {
    MicrostripSettings Settings;
    double F1GHz = 0;
    double F2GHz = 0;
    MicrostripRealisation Realisation;
    std::vector<double> BandGHz;
    std::vector<double> LumpedGamma;
    std::vector<double> DistributedGamma;  // empty where no realisation was made
};

// The realisation of the subject (which must have no Problem) with the settings.
DesignMicrostrip RealiseSubject(const MicrostripSubject& subject, const MicrostripSettings& settings);

// The distributed network's figures at one frequency, between its terminations.
DistributedResponse MicrostripResponseAt(const MicrostripNetwork& network, double frequencyGHz);

// One realisation on a thread of its own, beside the windows, which look
// from their thread whether it has finished and take its result then. The
// refinement cannot be stopped halfway: destroyed while running, it waits
// for the thread, at most the one realisation's time.
class MicrostripRun {
public:
    MicrostripRun(MicrostripSubject subject, MicrostripSettings settings);
    ~MicrostripRun();
    MicrostripRun(const MicrostripRun&) = delete;
    MicrostripRun& operator=(const MicrostripRun&) = delete;

    bool Finished() const { return shared_->Finished.load(std::memory_order_acquire); }
    // Once Finished: the realisation, or nothing and Failure() where it could not run.
    std::shared_ptr<DesignMicrostrip> Take();
    const std::string& Failure() const { return shared_->Failure; }

private:
    struct Shared {
        std::atomic<bool> Finished{false};
        std::shared_ptr<DesignMicrostrip> Result;  // written by the run before Finished
        std::string Failure;                       // likewise
    };
    std::unique_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace zembro::ui
