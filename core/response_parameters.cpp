#include "core/response_parameters.h"

#include <cmath>

#include "core/hyperbolic.h"
#include "core/number_parsing.h"

namespace zembro {

namespace {

// Applies the silent offset guards to the request and the Offset_text box and
// returns OffsetFactor.
double ConvertOffset(DesignRequest& request, DesignWindows& windows) {
    const OffsetReading reading = ReadOffset(request);
    if (reading.CorrectedText != nullptr) {
        request.OffsetText = reading.CorrectedText;
        windows.SetOffsetText(request.OffsetText);
    }
    return reading.Factor;
}

}  // namespace

double ChebyshevAtZeroFrequency(const DesignState& state) {
    double x0 = (state.MidNorm * state.MidNorm) / state.HalfSpanSq;
    return Cosh(state.HalfOrder * ArcCosh(x0));
}

void ComputeOffsetResponse(DesignState& state) {
    const double r = state.ImpedanceRatio;
    const double t = ChebyshevAtZeroFrequency(state);
    state.EpsilonSq = (((r - 1) * (r - 1) / 4) / r - state.OffsetFactor) / (t * t);
    state.PoleParam = ArcSinh(std::sqrt((1 + state.OffsetFactor) / state.EpsilonSq)) / state.HalfOrder;
    state.ZeroParam = ArcSinh(std::sqrt(state.OffsetFactor / state.EpsilonSq)) / state.HalfOrder;
}

OffsetReading ReadOffset(const DesignRequest& request) {
    if (request.OffsetUnit == OffsetUnit::Decibel) {
        double d = ParseLeadingNumber(request.OffsetText);
        const char* corrected = nullptr;
        if (d < 0) {
            d = 0;
            corrected = "0.0";
        }
        return {std::pow(10.0, d / 10) - 1, corrected};
    }
    double v = ParseLeadingNumber(request.OffsetText);
    const char* corrected = nullptr;
    if (v < 1) {
        v = 1;
        corrected = "1.0";
    }
    return {1 / (1 - (v - 1) * (v - 1) / ((v + 1) * (v + 1))) - 1, corrected};
}

void ComputeResponseParameters(DesignRequest& request, DesignState& state,
                               DesignWindows& windows, ReportView& view) {
    const DesignMode mode = DecideMode(request);
    state.LowerFreqMHz = ParseLeadingNumber(request.LowerFreqText) * 1000;
    state.UpperFreqMHz = ParseLeadingNumber(request.UpperFreqText) * 1000;
    const double decibelFactor = DecibelFactor();
    state.CenterFreqMHz = (state.LowerFreqMHz + state.UpperFreqMHz) * 0.5;
    state.FracBandwidth = ((state.UpperFreqMHz - state.LowerFreqMHz) * 2) /
                          (state.UpperFreqMHz + state.LowerFreqMHz);
    state.LowerEdgeNorm = 1 - state.FracBandwidth / 2;
    state.UpperEdgeNorm = 1 + state.FracBandwidth / 2;
    state.HalfSpanSq = (state.UpperEdgeNorm * state.UpperEdgeNorm -
                        state.LowerEdgeNorm * state.LowerEdgeNorm) / 2;
    state.HalfOrder = request.Order / 2;
    windows.RefreshZeroRows(state.HalfOrder);
    state.ImpedanceRatio = ParseLeadingNumber(request.HighZText) / ParseLeadingNumber(request.LowZText);
    const double r = state.ImpedanceRatio;
    state.StopbandLossDb = decibelFactor * std::log((r + 1) * (r + 1) / (4 * r));
    state.MidNorm = std::sqrt((state.LowerEdgeNorm * state.LowerEdgeNorm +
                               state.UpperEdgeNorm * state.UpperEdgeNorm) / 2);
    const double t = ChebyshevAtZeroFrequency(state);

    switch (mode) {
    case DesignMode::NoAbsorption: {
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
        state.OffsetFactor = ConvertOffset(request, windows);
        ComputeOffsetResponse(state);
        break;
    }
    view.SetStatus("");
}

void ComputeOffsetParameters(DesignRequest& request, DesignState& state, DesignWindows& windows) {
    state.OffsetFactor = ConvertOffset(request, windows);
    ComputeOffsetResponse(state);
}

}  // namespace zembro
