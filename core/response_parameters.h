#pragma once

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/design_windows.h"
#include "report/report_view.h"

namespace zembro {

// Fills the band, order, impedance ratio, loss figures and the pole and zero
// parameters of DesignState for the request's mode, corrects a negative dB or
// sub-unity VSWR offset text silently, and empties the status line.
void ComputeResponseParameters(DesignRequest& request, DesignState& state,
                               DesignWindows& windows, ReportView& view);

// The offset block of the manual mode on its own: OffsetFactor, EpsilonSq,
// PoleParam and ZeroParam from the offset text and the current band and order.
void ComputeOffsetParameters(DesignRequest& request, DesignState& state, DesignWindows& windows);

// The offset text read as OffsetFactor (the minimum passband loss as a power
// ratio less one), after the silent guards: a negative dB offset reads as
// "0.0", a VSWR below 1 as "1.0". CorrectedText names the replacement text,
// or is null when the text stands.
struct OffsetReading {
    double Factor;
    const char* CorrectedText;
};
OffsetReading ReadOffset(const DesignRequest& request);

// T_n(x0): the Chebyshev term at zero frequency.
double ChebyshevAtZeroFrequency(const DesignState& state);

// The response of the offset modes for the current OffsetFactor: EpsilonSq
// (the mismatch loss less the offset, spread over T_n(x0)^2), PoleParam and
// ZeroParam.
void ComputeOffsetResponse(DesignState& state);

// The offset of the automatic mode's first pass: a minimum passband loss of
// about 0.00087 dB.
inline constexpr double AutomaticStartOffset = 0.0002;

}  // namespace zembro
