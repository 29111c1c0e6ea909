#pragma once

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro {

// Fills the band, order, impedance ratio, loss figures and the pole and zero
// parameters of DesignState for the request's mode from the inputs as read.
// A negative dB or sub-unity VSWR offset is corrected silently, in the
// request's text and in the inputs; returns true when it was.
bool ComputeResponseParameters(DesignRequest& request, DesignInputs& inputs, DesignState& state);

// The offset block of the manual mode on its own: OffsetFactor, EpsilonSq,
// PoleParam and ZeroParam from the offset and the current band and order.
// Returns true when the offset was corrected.
bool ComputeOffsetParameters(DesignRequest& request, DesignInputs& inputs, DesignState& state);

// The offset read as OffsetFactor (the minimum passband loss as a power ratio
// less one), after the silent guards: a negative dB offset reads as "0.0", a
// VSWR below 1 as "1.0". CorrectedText names the replacement text, or is null
// when the text stands.
struct OffsetReading {
    double Factor;
    const char* CorrectedText;
};
OffsetReading ReadOffset(OffsetUnit unit, double offset);

// ((R - 1)^2 / 4) / R: the mismatch loss of the terminations as a power ratio
// less one, as the offset modes compute it. The loss function at zero
// frequency, OffsetFactor + EpsilonSq T_n(x0)^2, equals 1 + this, so an offset
// mode's OffsetFactor must stay below it for EpsilonSq to stay positive.
double MismatchFactor(double impedanceRatio);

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
