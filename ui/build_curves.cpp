#include "ui/build_curves.h"

namespace zembro::ui {

namespace {

const QColor AsBuiltColour(150, 0, 190);
const QColor LossyColour(0, 140, 140);

}  // namespace

void BuiltCurves::Set(std::shared_ptr<const DesignBuild> build) {
    build_ = std::move(build);
    asBuilt_.clear();
    lossy_.clear();
}

void BuiltCurves::Sweep(const std::vector<double>& frequencies) {
    asBuilt_.clear();
    lossy_.clear();
    if (!build_) return;
    asBuilt_ = SweepNetwork(build_->Built, frequencies);
    lossy_.reserve(frequencies.size());
    for (double f : frequencies) lossy_.push_back(AnalyseLossyNetwork(build_->Built, build_->Settings.Q, f));
}

std::vector<ChartCurve> BuiltCurves::Curves(bool insertionLoss) const {
    if (!build_) return {};
    ChartCurve built{"as built", QPen(AsBuiltColour, 1.6, Qt::DashDotLine), {}};
    ChartCurve lossy{"as built, lossy", QPen(LossyColour, 1.5, Qt::SolidLine), {}};
    for (const NetworkResponse& r : asBuilt_) built.Values.push_back(insertionLoss ? r.InsertionLossDb : r.ReturnLossLowDb);
    for (const LossyResponse& r : lossy_) lossy.Values.push_back(insertionLoss ? r.InsertionLossDb : r.ReturnLossLowDb);
    return {built, lossy};
}

}  // namespace zembro::ui
