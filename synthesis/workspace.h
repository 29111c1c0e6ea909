#pragma once

#include <array>
#include <cstddef>

#include "core/design_request.h"

namespace zembro {

// The half order the workspace's arrays can hold: three times the largest a
// design has, the room the root arrays have always had.
inline constexpr int WorkspaceHalfOrder = 3 * MaximumHalfOrder;

// Capacities, each array used from index 1 (n = WorkspaceHalfOrder):
inline constexpr std::size_t PairCapacity = WorkspaceHalfOrder + 1;          // k = 1..n
inline constexpr std::size_t RootCapacity = 2 * WorkspaceHalfOrder + 1;      // k = 1..2n, and powers 0..2n
inline constexpr std::size_t ZeroReCapacity = 4 * WorkspaceHalfOrder + 1;    // as the roots, with room to 4n
inline constexpr std::size_t CoefficientCapacity = 4 * WorkspaceHalfOrder + 2;  // 1..2n+1, with room to 4n+1
inline constexpr std::size_t RowCapacity = 8 * WorkspaceHalfOrder + 5;       // the extraction row, room to 8n+4
inline constexpr std::size_t ElementCapacity = 4 * WorkspaceHalfOrder + 3;   // 0..2n+1, with room to 4n+2

// The most branches a ladder of the workspace can have.
inline constexpr int MaximumLadderElements = 2 * WorkspaceHalfOrder;

// The normalised ladder: [0] = 1 (low-impedance termination), [1..2n] the
// branches from the low-impedance end (odd series, even shunt), [2n+1] =
// ImpedanceRatio (high-impedance termination).
using ElementArray = std::array<double, ElementCapacity>;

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
    std::array<long double, PairCapacity> PoleLinear{};
    std::array<long double, PairCapacity> PoleConstant{};
    std::array<long double, PairCapacity> ZeroLinear{};
    std::array<long double, PairCapacity> ZeroConstant{};

    std::array<long double, RootCapacity> Hurwitz{};     // E, the product of the pole factors
    std::array<long double, RootCapacity> Reflection{};  // F, the product of the zero factors
    // E + F and E - F (degree 2n - 1: both are monic), and the same with every
    // zero pair mirrored across the imaginary axis, E + F(-s) and E - F(-s).
    std::array<long double, RootCapacity> Sum{};
    std::array<long double, RootCapacity> Difference{};
    std::array<long double, RootCapacity> MirroredSum{};
    std::array<long double, RootCapacity> MirroredDifference{};

    // The first n partial quotients of Sum / Difference (the ladder from its
    // low-impedance end) and of MirroredSum / MirroredDifference (the ladder
    // from its high-impedance end).
    std::array<long double, PairCapacity> FromLowEnd{};
    std::array<long double, PairCapacity> FromHighEnd{};
};

// The working arrays of one synthesis pass, with fixed capacities (the root
// arrays bound the order at n <= 15). Index 0 of the root, coefficient and
// extraction arrays is unused except where a comment says otherwise; every
// pass writes each index range it reads, so nothing of an earlier design is
// used. Owned by whoever runs designs; never global.
struct SynthesisWorkspace {
    // Prototype angles j = 0..d-1 (index 0 used).
    std::array<double, RootCapacity> BasePoleRe{};  // -sinh(a) cos(phi_j)
    std::array<double, RootCapacity> BasePoleIm{};  //  cosh(a) sin(phi_j)
    std::array<double, RootCapacity> BaseZero{};    //  cosh(b) sin(phi_j); b = 0 in the base mode
    std::array<double, RootCapacity> BaseZeroRe{};  //  sinh(b) cos(phi_j), offset pass only

    // Prototype roots k = 1..n.
    std::array<double, RootCapacity> ProtoPoleRe{};
    std::array<double, RootCapacity> ProtoPoleIm{};
    std::array<double, RootCapacity> ProtoZero{};
    std::array<double, RootCapacity> ProtoZeroRe{};

    // Poles and reflection zeros in the normalised s-plane, k = 1..2n.
    std::array<double, RootCapacity> PoleRe{};
    std::array<double, RootCapacity> PoleIm{};
    std::array<double, ZeroReCapacity> ZeroRe{};
    std::array<double, RootCapacity> ZeroIm{};

    // The base pass's polynomials, indices 1..2n+1. The products F over the
    // reflection zeros and E over the poles, ascending (F is real: its
    // imaginary parts are set to 0)...
    std::array<double, CoefficientCapacity> ReflCoefRe{};
    std::array<double, CoefficientCapacity> ReflCoefIm{};
    std::array<double, CoefficientCapacity> HurwitzCoefRe{};
    std::array<double, CoefficientCapacity> HurwitzCoefIm{};
    // ...and E + F and E - F, descending, the difference one degree lower.
    std::array<double, CoefficientCapacity> SumCoef{};
    std::array<double, CoefficientCapacity> DifferenceCoef{};

    // E + F at odd and E - F at even places, highest power first, 1..4n+4
    // (the base pass's).
    std::array<double, RowCapacity> ExtractionRow{};

    // The offset pass in extended precision; see ExtendedPassArrays.
    ExtendedPassArrays Extended;

    ElementArray ElementValues{};

    SearchRecord Search;
};

}  // namespace zembro

namespace zembro {
static_assert(PairCapacity == 16 && RootCapacity == 31 && ZeroReCapacity == 61 && CoefficientCapacity == 62 &&
              RowCapacity == 125 && ElementCapacity == 63 && MaximumLadderElements == 30);
}  // namespace zembro
