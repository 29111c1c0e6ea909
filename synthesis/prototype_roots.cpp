#include "synthesis/prototype_roots.h"

#include <cmath>

#include "core/hyperbolic.h"

namespace zembro {

void BuildPrototypeRoots(const DesignState& state, SynthesisWorkspace& ws, ZeroPlacement zeros) {
    const int n = state.HalfOrder;
    const bool even = 2 * (n / 2) == n;
    const bool offset = zeros == ZeroPlacement::Offset;
    for (int k = 1; k <= n; ++k) {
        ws.BasePoleRe[k] = 0;
        ws.BasePoleIm[k] = 0;
        ws.ProtoPoleRe[k] = 0;
        ws.ProtoPoleIm[k] = 0;
        if (offset) {
            ws.ProtoZero[k] = 0;
            ws.ProtoZeroRe[k] = 0;
        }
    }

    const double sinhA = Sinh(state.PoleParam);
    const double coshA = Cosh(state.PoleParam);
    const double sinhB = offset ? Sinh(state.ZeroParam) : 0;
    const double coshB = offset ? Cosh(state.ZeroParam) : 1;

    // The distinct angles in [0, pi/2]: pi/(2n), 3pi/(2n), ... for even n;
    // 0, pi/n, 2pi/n, ... for odd n. The test on pi/2 ends the loop.
    for (int k = 0; k <= n; ++k) {
        const double phi = even ? ((state.Pi * (2 * k + 1)) / 2) / n : (state.Pi * k) / n;
        if (phi > state.Pi / 2) break;
        ws.BasePoleRe[k] = -sinhA * std::cos(phi);
        ws.BasePoleIm[k] = coshA * std::sin(phi);
        if (offset) {
            ws.BaseZero[k] = coshB * std::sin(phi);
            ws.BaseZeroRe[k] = state.ZeroSide[k + 1] * sinhB * std::cos(phi);
        } else {
            ws.BaseZero[k] = std::sin(phi);
        }
    }

    // The full set: each angle gives a root with a non-negative imaginary part
    // and, but for the angle 0 of odd n, its mirror; the zeros follow the poles.
    const int h = even ? n / 2 : (n - 1) / 2;
    const int first = even ? 1 : 2;  // odd n: root 1 is the angle 0, alone
    if (!even) {
        ws.ProtoPoleRe[1] = ws.BasePoleRe[0];
        ws.ProtoPoleIm[1] = ws.BasePoleIm[0];
        ws.ProtoZero[1] = ws.BaseZero[0];
        if (offset) ws.ProtoZeroRe[1] = ws.BaseZeroRe[0];
    }
    for (int k = 1; k <= h; ++k) {
        const int base = even ? k - 1 : k;
        const int upper = first + k - 1;
        const int lower = upper + h;
        ws.ProtoPoleRe[upper] = ws.ProtoPoleRe[lower] = ws.BasePoleRe[base];
        ws.ProtoPoleIm[upper] = ws.BasePoleIm[base];
        ws.ProtoPoleIm[lower] = -ws.BasePoleIm[base];
        ws.ProtoZero[upper] = ws.BaseZero[base];
        ws.ProtoZero[lower] = -ws.BaseZero[base];
        if (offset) ws.ProtoZeroRe[upper] = ws.ProtoZeroRe[lower] = ws.BaseZeroRe[base];
    }
}

SPlanePoint BandTransform(const DesignState& state, double x, double y) {
    const double u = state.MidNorm * state.MidNorm + state.HalfSpanSq * x;
    const double v = state.HalfSpanSq * y;
    // The argument of w = u + jv from the signs of both parts: u is negative
    // for roots that map closer to the real axis than to the imaginary one.
    const double theta = std::atan2(v, u) / 2;
    const double beta = state.Pi / 2 - theta;
    const double rho = std::sqrt(std::sqrt(u * u + v * v));
    return {rho * std::cos(beta), rho * std::sin(beta)};
}

void MapRootsToBand(const DesignState& state, SynthesisWorkspace& ws, ZeroPlacement zeros) {
    const int n = state.HalfOrder;
    for (int k = 1; k <= 2 * n; ++k) {
        ws.PoleRe[k] = 0;
        ws.PoleIm[k] = 0;
        ws.ZeroIm[k] = 0;
        ws.ZeroRe[k] = 0;
    }
    for (int k = 1; k <= n; ++k) {
        // The prototype pole's imaginary part serves as X and its real part as Y.
        const SPlanePoint pole = BandTransform(state, ws.ProtoPoleIm[k], ws.ProtoPoleRe[k]);
        ws.PoleRe[k] = pole.Sigma;
        ws.PoleIm[k] = pole.Omega;
        if (zeros == ZeroPlacement::Offset) {
            const SPlanePoint zero = BandTransform(state, ws.ProtoZero[k], ws.ProtoZeroRe[k]);
            ws.ZeroRe[k] = zero.Sigma;
            ws.ZeroIm[k] = zero.Omega;
        } else {
            ws.ZeroIm[k] = std::sqrt(state.MidNorm * state.MidNorm + state.HalfSpanSq * ws.ProtoZero[k]);
        }
    }
    for (int k = 1; k <= n; ++k) {
        ws.PoleRe[k] = -std::fabs(ws.PoleRe[k]);
        ws.PoleRe[k + n] = ws.PoleRe[k];
        ws.PoleIm[k + n] = -ws.PoleIm[k];
        if (zeros == ZeroPlacement::Offset) {
            ws.ZeroRe[k] = state.ZeroSide[k] * std::fabs(ws.ZeroRe[k]);
            ws.ZeroRe[k + n] = ws.ZeroRe[k];
        }
        ws.ZeroIm[k + n] = -ws.ZeroIm[k];
    }
}

}  // namespace zembro
