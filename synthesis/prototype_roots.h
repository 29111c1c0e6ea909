#pragma once

#include "core/design_state.h"
#include "synthesis/workspace.h"

namespace zembro {

// The n left-half-plane poles of the Chebyshev lowpass prototype with
// parameter a = PoleParam, and its n reflection zeros: the zeros of T_n, or
// with an offset the roots of OffsetFactor + EpsilonSq T_n(x)^2 = 0 with
// parameter b = ZeroParam.
void BuildPrototypeRoots(const DesignState& state, SynthesisWorkspace& ws,
                         ZeroPlacement zeros = ZeroPlacement::OnAxis);

// Maps the prototype roots into the normalised s-plane: 2n poles in the left
// half plane as conjugate pairs, and 2n reflection zeros.
void MapRootsToBand(const DesignState& state, SynthesisWorkspace& ws,
                    ZeroPlacement zeros = ZeroPlacement::OnAxis);

struct SPlanePoint {
    double Sigma;
    double Omega;
};

// The point s = sigma + j omega, a root of s^2 + MidNorm^2 + HalfSpanSq conj(x)
// = 0, for a prototype root x = X + jY.
SPlanePoint BandTransform(const DesignState& state, double x, double y);

}  // namespace zembro
