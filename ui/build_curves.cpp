#include "ui/build_curves.h"

namespace zembro::ui {

namespace {

const QColor AsBuiltColour(100, 50, 180);
const QColor LossyColour(170, 130, 0);

}  // namespace

void BuiltCurves::Set(std::shared_ptr<const DesignBuild> build) {
    build_ = std::move(build);
    asBuilt_.clear();
    asBuiltOnLoad_.clear();
    lossy_.clear();
}

void BuiltCurves::Sweep(const std::vector<double>& frequencies) {
    asBuilt_.clear();
    asBuiltOnLoad_.clear();
    lossy_.clear();
    if (!build_) return;
    if (const std::optional<BandTermination>& band = build_->LoadBand) {
        // Against the load, at the band's own frequencies: lossless and with the Q's.
        const QualityFactors lossless;
        for (std::size_t i = 0; i < band->FrequenciesGHz.size(); ++i) {
            const double f = band->FrequenciesGHz[i];
            asBuiltOnLoad_.push_back(
                AnalyseLossyNetwork(build_->Built, lossless, f, band->SourceOhms, band->LoadOhms[i]));
            lossy_.push_back(
                AnalyseLossyNetwork(build_->Built, build_->Settings.Q, f, band->SourceOhms, band->LoadOhms[i]));
        }
        return;
    }
    asBuilt_ = SweepNetwork(build_->Built, frequencies);
    lossy_.reserve(frequencies.size());
    for (double f : frequencies) lossy_.push_back(AnalyseLossyNetwork(build_->Built, build_->Settings.Q, f));
}

std::vector<ChartCurve> BuiltCurves::Curves(bool insertionLoss) const {
    if (!build_) return {};
    const bool onLoad = build_->LoadBand.has_value();
    ChartCurve built{
        onLoad ? "as built, on the load" : "as built", QPen(AsBuiltColour, 1.6, Qt::DashDotLine), {}};
    ChartCurve lossy{onLoad ? "as built, lossy, on the load" : "as built, lossy",
                     QPen(LossyColour, 1.5, Qt::SolidLine),
                     {}};
    for (const NetworkResponse& r : asBuilt_)
        built.Values.push_back(insertionLoss ? r.InsertionLossDb : r.ReturnLossLowDb);
    for (const LossyResponse& r : asBuiltOnLoad_) {
        built.Values.push_back(insertionLoss ? r.InsertionLossDb : r.ReturnLossLowDb);
    }
    for (const LossyResponse& r : lossy_) lossy.Values.push_back(insertionLoss ? r.InsertionLossDb : r.ReturnLossLowDb);
    if (onLoad) built.FrequenciesGHz = lossy.FrequenciesGHz = build_->LoadBand->FrequenciesGHz;
    return {built, lossy};
}

}  // namespace zembro::ui
