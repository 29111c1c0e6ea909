#pragma once

#include "core/design_state.h"
#include "synthesis/workspace.h"

namespace zembro {

// The n left-half-plane poles of the Chebyshev lowpass prototype with
// parameter a = PoleParam, and its n reflection zeros, the zeros of T_n: the
// roots of the base mode.
void BuildPrototypeRoots(const DesignState& state, SynthesisWorkspace& ws);

// Maps the prototype roots into the normalised s-plane: 2n poles in the left
// half plane as conjugate pairs, and 2n reflection zeros on the axis.
void MapRootsToBand(const DesignState& state, SynthesisWorkspace& ws);

// The roots of the offset pass, in extended precision: the prototype poles
// with parameter a = PoleParam and the roots of OffsetFactor + EpsilonSq
// T_n(x)^2 = 0 with parameter b = ZeroParam, mapped into the s-plane, each
// zero pair k in the half plane ZeroSide[k] names. Each pair's quadratic
// factor goes to ws.Extended; the angles', prototype and s-plane arrays of
// BuildPrototypeRoots and MapRootsToBand receive the same roots rounded.
void PlaceOffsetRoots(const DesignState& state, SynthesisWorkspace& ws);

struct SPlanePoint {
    double Sigma;
    double Omega;
};

// The point s = sigma + j omega, a root of s^2 + MidNorm^2 + HalfSpanSq conj(x)
// = 0, for a prototype root x = X + jY.
SPlanePoint BandTransform(const DesignState& state, double x, double y);

}  // namespace zembro
