#include "ui/microstrip_curves.h"

#include <cmath>

namespace zembro::ui {

void MicrostripCurves::Set(std::shared_ptr<const DesignMicrostrip> strip) {
    strip_ = strip && strip->Realisation.Made() ? std::move(strip) : nullptr;
    sweep_.clear();
}

void MicrostripCurves::Sweep(const std::vector<double>& frequenciesGHz) {
    sweep_.clear();
    if (!strip_) return;
    sweep_.reserve(frequenciesGHz.size());
    for (double f : frequenciesGHz) sweep_.push_back(MicrostripResponseAt(strip_->Realisation.Network, f));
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

}  // namespace zembro::ui
