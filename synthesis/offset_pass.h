#pragma once

#include <array>
#include <optional>

#include "core/design_state.h"
#include "core/outcome.h"
#include "synthesis/workspace.h"

namespace zembro {

// Smallest normalised element value a pass accepts.
inline constexpr double SmallestElementValue = 0.001;

// One synthesis pass with an offset: the base-mode chain with the reflection
// zeros off the frequency axis, each pair k in the half plane ZeroSide[k]
// names, every value from the continued fraction (a ladder with zeros off the
// axis is in general not antimetric), and each value checked against the
// lower limit in ascending order. Returns SolutionOutOfRange or nothing.
std::optional<Outcome> RunOffsetPass(const DesignState& state, SynthesisWorkspace& ws);

// The first of ElementValues[1..2n], in ascending order, below the lower
// limit (or not a finite number); 0 when all are in range.
int FirstElementOutOfRange(const std::array<double, 63>& elementValues, int halfOrder);

// Writes RippleVswr and RippleLossDb from OffsetFactor and EpsilonSq and
// returns OffsetDb, the minimum passband loss in dB.
double ComputeOffsetFigures(DesignState& state);

}  // namespace zembro
