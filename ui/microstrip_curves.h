#pragma once

#include <QColor>
#include <complex>
#include <memory>
#include <vector>

#include "ui/response_chart.h"
#include "ui/smith_chart.h"

namespace zembro::ui {

struct DesignMicrostrip;

// The distributed network's figures at one frequency, between its terminations.
struct DistributedResponse {
    std::complex<double> S11;    // at port 1, referred to the source
    double Reflection = 0;       // |S11|
    double TransducerGain = 0;   // |S21|^2 into the load over the source's available power
};

// The colour of the distributed network's curves, in every chart that draws them.
inline const QColor MicrostripColour(0, 150, 150);

// The Response window's curves of the design realised in microstrip: the
// sections between the ladder's terminations over the window's sweep, beside
// the lumped ladder's: the insertion loss, the return loss and the VSWR,
// and on the Smith chart the reflection at port 1.
class MicrostripCurves {
public:
    // The realisation of the design shown, or nothing (a new design, none made).
    void Set(std::shared_ptr<const DesignMicrostrip> strip);
    bool Present() const { return strip_ != nullptr; }
    // The figures over the sweep's frequencies (GHz).
    void Sweep(const std::vector<double>& frequenciesGHz);
    enum class Quantity { InsertionLoss, ReturnLoss, Vswr };
    ChartCurve Curve(Quantity quantity) const;
    // S11 referred to the termination at port 1.
    SmithTrace Trace() const;

private:
    std::shared_ptr<const DesignMicrostrip> strip_;
    std::vector<DistributedResponse> sweep_;
};

}  // namespace zembro::ui
