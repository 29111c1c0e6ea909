#pragma once

#include <optional>

#include "core/design_state.h"
#include "core/outcome.h"
#include "synthesis/workspace.h"

namespace zembro {

// Smallest normalised element value a pass accepts.
inline constexpr double SmallestElementValue = 0.001;

// One synthesis pass with an offset: the base-mode chain with the reflection
// zeros off the frequency axis, each pair k in the half plane ZeroSide[k]
// names, every value from a continued fraction (a ladder with zeros off the
// axis is in general not antimetric), and each value checked against the
// lower limit in ascending order. Returns SolutionOutOfRange or nothing. The
// pass computes in long double and expands the ladder from both of its ends:
// in double one expansion over all 2n branches lost up to seven digits at
// order 10.
std::optional<Outcome> RunOffsetPass(const DesignState& state, SynthesisWorkspace& ws);

// The first of ElementValues[1..2n], in ascending order, below the lower
// limit (or not a finite number); 0 when all are in range.
int FirstElementOutOfRange(const ElementArray& elementValues, int halfOrder);

// The Q that the element at the load's end realises: the first (series)
// branch for a series load (absorbSign -1), the last (shunt) branch times the
// high-impedance termination ElementValues[2n+1] for a shunt load (+1), that
// is its Q against the termination it loads.
double RealizedQ(const ElementArray& elementValues, int halfOrder, int absorbSign);

// Writes RippleVswr and RippleLossDb from OffsetFactor and EpsilonSq and
// returns OffsetDb, the minimum passband loss in dB.
double ComputeOffsetFigures(DesignState& state);

}  // namespace zembro
