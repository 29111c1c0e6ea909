#include "core/response_parameters.h"

#include <cmath>

#include "core/hyperbolic.h"
#include "core/units.h"

namespace zembro {

namespace {

// Applies the silent offset guards to the request's text and the inputs, and
// writes OffsetFactor; true when the offset was corrected.
bool ConvertOffset(DesignRequest& request, DesignInputs& inputs, DesignState& state) {
    const OffsetReading reading = ReadOffset(request.OffsetUnit, inputs.Offset);
    state.OffsetFactor = reading.Factor;
    if (reading.CorrectedText == nullptr) return false;
    request.OffsetText = reading.CorrectedText;
    inputs.Offset = request.OffsetUnit == OffsetUnit::Decibel ? 0.0 : 1.0;
    return true;
}

}  // namespace

double MismatchFactor(double impedanceRatio) {
    const double r = impedanceRatio;
    return ((r - 1) * (r - 1) / 4) / r;
}

double ChebyshevAtZeroFrequency(const DesignState& state) {
    double x0 = (state.MidNorm * state.MidNorm) / state.HalfSpanSq;
    return Cosh(state.HalfOrder * ArcCosh(x0));
}

void ComputeOffsetResponse(DesignState& state) {
    const double t = ChebyshevAtZeroFrequency(state);
    state.EpsilonSq = (MismatchFactor(state.ImpedanceRatio) - state.OffsetFactor) / (t * t);
    state.PoleParam = ArcSinh(std::sqrt((1 + state.OffsetFactor) / state.EpsilonSq)) / state.HalfOrder;
    state.ZeroParam = ArcSinh(std::sqrt(state.OffsetFactor / state.EpsilonSq)) / state.HalfOrder;
}

OffsetReading ReadOffset(OffsetUnit unit, double offset) {
    if (unit == OffsetUnit::Decibel) {
        double d = offset;
        const char* corrected = nullptr;
        if (d < 0) {
            d = 0;
            corrected = "0.0";
        }
        return {std::pow(10.0, d / 10) - 1, corrected};
    }
    double v = offset;
    const char* corrected = nullptr;
    if (v < 1) {
        v = 1;
        corrected = "1.0";
    }
    return {1 / (1 - (v - 1) * (v - 1) / ((v + 1) * (v + 1))) - 1, corrected};
}

bool ComputeResponseParameters(DesignRequest& request, DesignInputs& inputs, DesignState& state) {
    const DesignMode mode = DecideMode(request);
    state.LowerFreqMHz = inputs.LowerFreqGHz * units::MhzPerGhz;
    state.UpperFreqMHz = inputs.UpperFreqGHz * units::MhzPerGhz;
    const double decibelFactor = DecibelFactor();
    state.CenterFreqMHz = (state.LowerFreqMHz + state.UpperFreqMHz) * 0.5;
    state.FracBandwidth = ((state.UpperFreqMHz - state.LowerFreqMHz) * 2) /
                          (state.UpperFreqMHz + state.LowerFreqMHz);
    state.LowerEdgeNorm = 1 - state.FracBandwidth / 2;
    state.UpperEdgeNorm = 1 + state.FracBandwidth / 2;
    state.HalfSpanSq = (state.UpperEdgeNorm * state.UpperEdgeNorm -
                        state.LowerEdgeNorm * state.LowerEdgeNorm) / 2;
    state.HalfOrder = request.Order / 2;
    state.ImpedanceRatio = inputs.HighZOhms / inputs.LowZOhms;
    const double r = state.ImpedanceRatio;
    state.StopbandLossDb = decibelFactor * std::log((r + 1) * (r + 1) / (4 * r));
    state.MidNorm = std::sqrt((state.LowerEdgeNorm * state.LowerEdgeNorm +
                               state.UpperEdgeNorm * state.UpperEdgeNorm) / 2);
    const double t = ChebyshevAtZeroFrequency(state);

    bool corrected = false;
    switch (mode) {
    case DesignMode::NoAbsorption: {
        // The base mode's own order of operations for (R - 1)^2 / (4 R T^2).
        state.EpsilonSq = (r - 1) * (r - 1) / ((4 * r) * (t * t));
        state.PoleParam = ArcSinh(std::sqrt(1 / state.EpsilonSq)) / state.HalfOrder;
        state.RippleLossDb = decibelFactor * std::log(1 + state.EpsilonSq);
        const double gamma = std::sqrt(state.EpsilonSq / (1 + state.EpsilonSq));
        state.RippleVswr = (gamma + 1) / (1 - gamma);
        break;
    }
    case DesignMode::AutomaticAbsorption:
        state.OffsetFactor = AutomaticStartOffset;
        ComputeOffsetResponse(state);
        break;
    case DesignMode::ManualPlacement:
        corrected = ConvertOffset(request, inputs, state);
        ComputeOffsetResponse(state);
        break;
    }
    return corrected;
}

bool ComputeOffsetParameters(DesignRequest& request, DesignInputs& inputs, DesignState& state) {
    const bool corrected = ConvertOffset(request, inputs, state);
    ComputeOffsetResponse(state);
    return corrected;
}

}  // namespace zembro
