#pragma once

#include <memory>
#include <vector>

#include "analysis/build/lossy_analysis.h"
#include "analysis/build/parasitic_analysis.h"
#include "analysis/network/network_analysis.h"
#include "ui/design_build.h"
#include "ui/response_chart.h"

namespace zembro::ui {

// The Response window's curves of a Build run: the ladder as built with its
// standard values, lossless, the same ladder with the parts' Q's, and with
// parts that have parasitics the ladder of the parts built (the re-centred
// ones where re-centred) with their parasitics, over the window's sweep; a
// measured load's network on the measured load at its band samples. Only the
// insertion and return loss take them.
class BuiltCurves {
public:
    // The build of the design shown, or nothing (a new design, no run yet).
    void Set(std::shared_ptr<const DesignBuild> build);
    bool Present() const { return build_ != nullptr; }
    const std::shared_ptr<const DesignBuild>& Build() const { return build_; }
    // The figures over the sweep's frequencies.
    void Sweep(const std::vector<double>& frequenciesGHz);
    // The curves of the insertion loss (or else the port-1 return loss).
    std::vector<ChartCurve> Curves(bool insertionLoss) const;

private:
    std::shared_ptr<const DesignBuild> build_;
    std::vector<NetworkResponse> asBuilt_;      // between the design's terminations
    std::vector<LossyResponse> asBuiltOnLoad_;  // lossless, on a measured load
    std::vector<LossyResponse> lossy_;
    PartsSweep parasitic_;  // with the parts' parasitics
};

}  // namespace zembro::ui
