#pragma once

#include <array>

namespace zembro {

// The most branches a ladder of the workspace can have: the root arrays bound
// the half order at 15.
inline constexpr int MaximumLadderElements = 30;

// The normalised ladder: [0] = 1 (low-impedance termination), [1..2n] the
// branches from the low-impedance end (odd series, even shunt), [2n+1] =
// ImpedanceRatio (high-impedance termination).
using ElementArray = std::array<double, 63>;

// The cycles after which an automatic-absorption search that has not met its
// tolerance stops.
inline constexpr int MaximumSearchCycles = 100;

// One cycle of the automatic-absorption search: its pair of passes.
struct SearchCycle {
    double BaseOffset = 0;    // OffsetFactor of the base pass
    double QAtBase = 0;       // realised Q of the base pass
    double QAtPerturbed = 0;  // realised Q of the perturbed pass
};

// What the last automatic-absorption search did.
struct SearchRecord {
    std::array<SearchCycle, MaximumSearchCycles> Cycles{};
    int CycleCount = 0;  // cycles whose both passes completed
    int PassCount = 0;   // every offset pass, the search for the largest realised Q included
};

// The offset pass computes in long double (64-bit significand) and expands
// the ladder from both ends. With the reflection zeros off the axis neither
// half of the ladder follows from the other, and every step of the continued
// fraction magnifies the rounding of the steps before it: one expansion over
// all 2n branches in double lost up to seven digits at order 10. Pair and
// quotient arrays are indexed k = 1..n, polynomial coefficients by their power
// of s, 0..2n. The capacities bound the order at n <= 15, as the root arrays
// of SynthesisWorkspace do.
struct ExtendedPassArrays {
    // Pair k's quadratic factor s^2 + Linear s + Constant, whose roots are
    // sigma +- j omega: Linear = -2 sigma, Constant = sigma^2 + omega^2.
    std::array<long double, 16> PoleLinear{};
    std::array<long double, 16> PoleConstant{};
    std::array<long double, 16> ZeroLinear{};
    std::array<long double, 16> ZeroConstant{};

    std::array<long double, 31> Hurwitz{};     // E, the product of the pole factors
    std::array<long double, 31> Reflection{};  // F, the product of the zero factors
    // E + F and E - F (degree 2n - 1: both are monic), and the same with every
    // zero pair mirrored across the imaginary axis, E + F(-s) and E - F(-s).
    std::array<long double, 31> Sum{};
    std::array<long double, 31> Difference{};
    std::array<long double, 31> MirroredSum{};
    std::array<long double, 31> MirroredDifference{};

    // The first n partial quotients of Sum / Difference (the ladder from its
    // low-impedance end) and of MirroredSum / MirroredDifference (the ladder
    // from its high-impedance end).
    std::array<long double, 16> FromLowEnd{};
    std::array<long double, 16> FromHighEnd{};
};

// The working arrays of one synthesis pass, with fixed capacities (the root
// arrays bound the order at n <= 15). Index 0 of the root, coefficient and
// extraction arrays is unused except where a comment says otherwise; every
// pass writes each index range it reads, so nothing of an earlier design is
// used. Owned by whoever runs designs; never global.
struct SynthesisWorkspace {
    // Prototype angles j = 0..d-1 (index 0 used).
    std::array<double, 31> BasePoleRe{};  // -sinh(a) cos(phi_j)
    std::array<double, 31> BasePoleIm{};  //  cosh(a) sin(phi_j)
    std::array<double, 31> BaseZero{};    //  cosh(b) sin(phi_j); b = 0 in the base mode
    std::array<double, 31> BaseZeroRe{};  //  sinh(b) cos(phi_j), offset pass only

    // Prototype roots k = 1..n.
    std::array<double, 31> ProtoPoleRe{};
    std::array<double, 31> ProtoPoleIm{};
    std::array<double, 31> ProtoZero{};
    std::array<double, 31> ProtoZeroRe{};

    // Poles and reflection zeros in the normalised s-plane, k = 1..2n.
    std::array<double, 31> PoleRe{};
    std::array<double, 31> PoleIm{};
    std::array<double, 61> ZeroRe{};
    std::array<double, 31> ZeroIm{};

    // The base pass's polynomials, indices 1..2n+1. The products F over the
    // reflection zeros and E over the poles, ascending (F is real: its
    // imaginary parts are set to 0)...
    std::array<double, 62> ReflCoefRe{};
    std::array<double, 62> ReflCoefIm{};
    std::array<double, 62> HurwitzCoefRe{};
    std::array<double, 62> HurwitzCoefIm{};
    // ...and E + F and E - F, descending, the difference one degree lower.
    std::array<double, 62> SumCoef{};
    std::array<double, 62> DifferenceCoef{};

    // E + F at odd and E - F at even places, highest power first, 1..4n+4
    // (the base pass's).
    std::array<double, 125> ExtractionRow{};

    // The offset pass in extended precision; see ExtendedPassArrays.
    ExtendedPassArrays Extended;

    ElementArray ElementValues{};

    SearchRecord Search;
};

}  // namespace zembro
