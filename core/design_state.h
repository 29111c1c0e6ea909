#pragma once

#include <array>

#include "core/design_request.h"

namespace zembro {

// Every derived quantity of a design, made afresh by each Calculate from its
// request: the fields its mode does not write stay zero.
struct DesignState {
    double LowerFreqMHz = 0;    // F1
    double UpperFreqMHz = 0;    // F2
    double CenterFreqMHz = 0;   // f0 = (F1 + F2) / 2, the normalising frequency
    double FracBandwidth = 0;   // 2 (F2 - F1) / (F2 + F1)
    double LowerEdgeNorm = 0;   // F1 / f0
    double UpperEdgeNorm = 0;   // F2 / f0
    double HalfSpanSq = 0;      // half the span of the squared normalised band
    double MidNorm = 0;         // normalised frequency at the middle of the squared band
    int HalfOrder = 0;          // n = N / 2
    double ImpedanceRatio = 0;  // R = high Z / low Z
    double StopbandLossDb = 0;  // mismatch loss of the terminations, dB
    double RippleLossDb = 0;    // passband ripple, dB
    double RippleVswr = 0;      // VSWR at the maximum passband loss
    double EpsilonSq = 0;       // factor of the squared Chebyshev term of the loss function
    double OffsetFactor = 0;    // minimum passband loss as a power ratio, less one
    double PoleParam = 0;       // hyperbolic parameter a of the poles
    double ZeroParam = 0;       // hyperbolic parameter b of the offset reflection zeros
    double AbsorbL = 0;         // load inductance, nH
    double AbsorbC = 0;         // load capacitance, pF
    double RequestedLoadQ = 0;  // the load's reactance normalised to its own resistance, at least 0.2
    int AbsorbSign = 0;         // -1 series load, +1 shunt load
    // Index 1..n: -1 left half plane, +1 right; the automatic search also sets n + 1.
    std::array<int, 2 * MaximumHalfOrder + 1> ZeroSide{};

    bool operator==(const DesignState&) const = default;
};

}  // namespace zembro
