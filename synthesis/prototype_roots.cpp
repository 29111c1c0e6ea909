#include "synthesis/prototype_roots.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/hyperbolic.h"
#include "core/units.h"

namespace zembro {

namespace {

using Extended = long double;

// A root of s^2 + MidNorm^2 + HalfSpanSq conj(x) = 0 for the prototype root
// x = X + jY, in extended precision: |sigma|, omega >= 0, and sigma^2 + omega^2.
struct SPlanePair {
    Extended SigmaSize;
    Extended Omega;
    Extended NormSq;
};

// With w = u + jv, u = MidNorm^2 + HalfSpanSq X and v = HalfSpanSq Y, the root
// is j conj(sqrt(w)): omega = Re sqrt(w) and |sigma| = |Im sqrt(w)|. The part
// of sqrt(w) with |u| on its side comes from (|w| + |u|) / 2, which does not
// cancel, the other from v over twice it; |s|^2 is |w| itself.
SPlanePair MapPairToBand(Extended midSq, Extended halfSpanSq, Extended x, Extended y) {
    const Extended u = midSq + halfSpanSq * x;
    const Extended v = halfSpanSq * y;
    const Extended modulus = std::sqrt(u * u + v * v);
    const Extended larger = std::sqrt((modulus + std::fabs(u)) / 2);
    const Extended smaller = std::fabs(v) / (2 * larger);
    if (u >= 0) return {smaller, larger, modulus};
    return {larger, smaller, modulus};
}

// sinh and cosh of a parameter >= 0 from one expm1: with e = e^t - 1,
// cosh t = 1 + e^2 / (2 (1 + e)) and sinh t = e (2 + e) / (2 (1 + e)),
// neither of which cancels for a small t.
struct Hyperbolic {
    Extended Sinh;
    Extended Cosh;
};

Hyperbolic HyperbolicOf(double t) {
    const Extended e = std::expm1(Extended{t});
    const Extended twiceGrowth = 2 * (1 + e);
    return {e * (2 + e) / twiceGrowth, 1 + e * e / twiceGrowth};
}

// sin and cos of i pi / (2n), i = 0..n, for n = 1..WorkspaceHalfOrder: every angle of the
// prototype roots of order 2n is one of them. Computed once, on first use.
struct NodeAngles {
    std::array<std::array<Extended, PairCapacity>, PairCapacity> Sin{};
    std::array<std::array<Extended, PairCapacity>, PairCapacity> Cos{};
};

const NodeAngles& Angles() {
    static const NodeAngles table = [] {
        NodeAngles t;
        const Extended pi = std::numbers::pi_v<Extended>;
        for (int n = 1; n <= WorkspaceHalfOrder; ++n) {
            for (int i = 0; i <= n; ++i) {
                t.Sin[n][i] = std::sin(i * pi / (2 * n));
                t.Cos[n][i] = std::cos(i * pi / (2 * n));
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

void BuildPrototypeRoots(const DesignState& state, SynthesisWorkspace& ws) {
    const int n = state.HalfOrder;
    const bool even = 2 * (n / 2) == n;
    for (int k = 1; k <= n; ++k) {
        ws.BasePoleRe[k] = 0;
        ws.BasePoleIm[k] = 0;
        ws.ProtoPoleRe[k] = 0;
        ws.ProtoPoleIm[k] = 0;
    }

    const double sinhA = Sinh(state.PoleParam);
    const double coshA = Cosh(state.PoleParam);

    // The distinct angles in [0, pi/2]: pi/(2n), 3pi/(2n), ... for even n;
    // 0, pi/n, 2pi/n, ... for odd n. The test on pi/2 ends the loop.
    for (int k = 0; k <= n; ++k) {
        const double phi = even ? ((Pi * (2 * k + 1)) / 2) / n : (Pi * k) / n;
        if (phi > Pi / 2) break;
        ws.BasePoleRe[k] = -sinhA * std::cos(phi);
        ws.BasePoleIm[k] = coshA * std::sin(phi);
        ws.BaseZero[k] = std::sin(phi);
    }

    // The full set: each angle gives a root with a non-negative imaginary part
    // and, but for the angle 0 of odd n, its mirror; the zeros follow the poles.
    const int h = even ? n / 2 : (n - 1) / 2;
    const int first = even ? 1 : 2;  // odd n: root 1 is the angle 0, alone
    if (!even) {
        ws.ProtoPoleRe[1] = ws.BasePoleRe[0];
        ws.ProtoPoleIm[1] = ws.BasePoleIm[0];
        ws.ProtoZero[1] = ws.BaseZero[0];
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
    }
}

SPlanePoint BandTransform(const DesignState& state, double x, double y) {
    const double u = state.MidNorm * state.MidNorm + state.HalfSpanSq * x;
    const double v = state.HalfSpanSq * y;
    // The argument of w = u + jv from the signs of both parts: u is negative
    // for roots that map closer to the real axis than to the imaginary one.
    const double theta = std::atan2(v, u) / 2;
    const double beta = Pi / 2 - theta;
    const double rho = std::sqrt(std::sqrt(u * u + v * v));
    return {rho * std::cos(beta), rho * std::sin(beta)};
}

void MapRootsToBand(const DesignState& state, SynthesisWorkspace& ws) {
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
        ws.ZeroIm[k] = std::sqrt(state.MidNorm * state.MidNorm + state.HalfSpanSq * ws.ProtoZero[k]);
    }
    for (int k = 1; k <= n; ++k) {
        ws.PoleRe[k] = -std::fabs(ws.PoleRe[k]);
        ws.PoleRe[k + n] = ws.PoleRe[k];
        ws.PoleIm[k + n] = -ws.PoleIm[k];
        ws.ZeroIm[k + n] = -ws.ZeroIm[k];
    }
}

void PlaceOffsetRoots(const DesignState& state, SynthesisWorkspace& ws) {
    const int n = state.HalfOrder;
    const bool even = n % 2 == 0;
    const int h = even ? n / 2 : (n - 1) / 2;
    const Hyperbolic a = HyperbolicOf(state.PoleParam);
    const Hyperbolic b = HyperbolicOf(state.ZeroParam);
    const Extended midSq = Extended{state.MidNorm} * state.MidNorm;
    const Extended halfSpanSq = state.HalfSpanSq;
    // The angles are those of pi itself, not of the double Pi of the band's angles: nodes
    // 1e-16 off their places leave E E* - F F* short of a constant, and the
    // expansions from the two ends would then disagree by up to 1e-10 at
    // order 10.
    const NodeAngles& angles = Angles();
    ExtendedPassArrays& x = ws.Extended;

    // Pair k at angle phi, above (side 1) or below (side -1) the band centre.
    auto place = [&](int k, Extended cosPhi, Extended sinPhi, int side) {
        const Extended poleX = side * a.Cosh * sinPhi;
        const Extended poleY = -a.Sinh * cosPhi;
        const Extended zeroX = side * b.Cosh * sinPhi;
        const Extended zeroY = b.Sinh * cosPhi;
        ws.ProtoPoleIm[k] = static_cast<double>(poleX);
        ws.ProtoPoleRe[k] = static_cast<double>(poleY);
        ws.ProtoZero[k] = static_cast<double>(zeroX);
        ws.ProtoZeroRe[k] = static_cast<double>(zeroY);

        const SPlanePair pole = MapPairToBand(midSq, halfSpanSq, poleX, poleY);
        x.PoleLinear[k] = 2 * pole.SigmaSize;
        x.PoleConstant[k] = pole.NormSq;
        ws.PoleRe[k] = ws.PoleRe[k + n] = -static_cast<double>(pole.SigmaSize);
        ws.PoleIm[k] = static_cast<double>(pole.Omega);
        ws.PoleIm[k + n] = -ws.PoleIm[k];

        const SPlanePair zero = MapPairToBand(midSq, halfSpanSq, zeroX, zeroY);
        const Extended sigma = state.ZeroSide[k] * zero.SigmaSize;
        x.ZeroLinear[k] = -2 * sigma;
        x.ZeroConstant[k] = zero.NormSq;
        ws.ZeroRe[k] = ws.ZeroRe[k + n] = static_cast<double>(sigma);
        ws.ZeroIm[k] = static_cast<double>(zero.Omega);
        ws.ZeroIm[k + n] = -ws.ZeroIm[k];
    };

    // The angles as BuildPrototypeRoots numbers them: for even n pairs j and
    // j + n/2 at (2j - 1) pi / (2n); for odd n pair 1 at 0, pairs 1 + j and
    // 1 + j + (n - 1)/2 at j pi / n.
    const int count = even ? h : h + 1;
    for (int j = 0; j < count; ++j) {
        const int i = even ? 2 * j + 1 : 2 * j;  // phi = i pi / (2n)
        const Extended cosPhi = angles.Cos[n][i];
        const Extended sinPhi = angles.Sin[n][i];
        ws.BasePoleRe[j] = static_cast<double>(-a.Sinh * cosPhi);
        ws.BasePoleIm[j] = static_cast<double>(a.Cosh * sinPhi);
        ws.BaseZero[j] = static_cast<double>(b.Cosh * sinPhi);
        ws.BaseZeroRe[j] = static_cast<double>(b.Sinh * cosPhi);
        if (!even && j == 0) {
            place(1, cosPhi, sinPhi, 1);
            continue;
        }
        place(j + 1, cosPhi, sinPhi, 1);
        place(j + 1 + h, cosPhi, sinPhi, -1);
    }
}

}  // namespace zembro
