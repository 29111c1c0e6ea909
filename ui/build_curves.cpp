#include "ui/build_curves.h"

namespace zembro::ui {

namespace {

const QColor AsBuiltColour(100, 50, 180);
const QColor LossyColour(170, 130, 0);
const QColor ParasiticColour(200, 60, 100);

}  // namespace

void BuiltCurves::Set(std::shared_ptr<const DesignBuild> build) {
    build_ = std::move(build);
    asBuilt_.clear();
    asBuiltOnLoad_.clear();
    lossy_.clear();
    parasitic_ = {};
}

void BuiltCurves::Sweep(const std::vector<double>& frequencies) {
    asBuilt_.clear();
    asBuiltOnLoad_.clear();
    lossy_.clear();
    parasitic_ = {};
    if (!build_) return;
    const std::vector<PartChoice> parts = BuiltParts(*build_);
    if (!parts.empty()) {
        BandTermination sweep;
        if (build_->LoadBand) {
            sweep = *build_->LoadBand;
        } else {
            sweep.SourceOhms = build_->Built.SourceOhms;
            sweep.FrequenciesGHz = frequencies;
            sweep.LoadOhms.assign(frequencies.size(), build_->Built.LoadOhms);
        }
        parasitic_ = SweepWithParts(build_->Built, parts, build_->Settings.Parts, build_->Settings.Q, sweep);
    }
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
    std::vector<ChartCurve> curves{built, lossy};
    if (!parasitic_.Points.empty()) {
        ChartCurve parasitic{onLoad ? "as built, with parasitics, on the load" : "as built, with parasitics",
                             QPen(ParasiticColour, 1.6, Qt::DashLine),
                             {}};
        for (const PartsResponse& r : parasitic_.Points) {
            parasitic.Values.push_back(insertionLoss ? r.InsertionLossDb : r.ReturnLossLowDb);
        }
        if (onLoad) parasitic.FrequenciesGHz = build_->LoadBand->FrequenciesGHz;
        curves.push_back(std::move(parasitic));
    }
    return curves;
}

}  // namespace zembro::ui
