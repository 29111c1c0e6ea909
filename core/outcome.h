#pragma once

#include <string_view>

namespace zembro {

// How a design run ended. The first four are the synthesis outcomes; the rest
// are inputs outside the domain of the formulas, found before any synthesis runs,
// and limits of double precision met on the way.
enum class Outcome {
    Completed,
    MinimumQCase,        // completed at the smallest offset
    DesiredQTooLarge,
    SolutionOutOfRange,
    NetworkOrderNotOffered,
    BandEdgeBeyondRange,
    BandEdgeNegative,
    BandInverted,
    HighpassLowerEdgeZero,
    TerminationBeyondRange,
    TerminationNotPositive,
    TerminationsEqual,
    TerminationsSwapped,
    OffsetTooLarge,          // manual offset at or above the mismatch loss
    TerminationsTooClose,    // the automatic mode's first offset reaches the mismatch loss
    LoadElementZero,         // a zero divisor of RequestedLoadQ
    LoadElementNegative,     // a load inductance or capacitance below 0: no load
    LoadElementBeyondRange,
    BeyondPrecision,
    SearchNotConverged,      // the automatic search reached its bound on cycles
};

// A design was completed and listed (the minimum-Q case included).
inline bool IsCompleted(Outcome outcome) {
    return outcome == Outcome::Completed || outcome == Outcome::MinimumQCase;
}

// The enumerator's name, as scripts see it.
std::string_view OutcomeName(Outcome outcome);

}  // namespace zembro
