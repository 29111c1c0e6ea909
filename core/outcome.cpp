#include "core/outcome.h"

namespace zembro {

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Completed: return "Completed";
    case Outcome::MinimumQCase: return "MinimumQCase";
    case Outcome::DesiredQTooLarge: return "DesiredQTooLarge";
    case Outcome::SolutionOutOfRange: return "SolutionOutOfRange";
    case Outcome::NetworkOrderNotOffered: return "NetworkOrderNotOffered";
    case Outcome::BandEdgeBeyondRange: return "BandEdgeBeyondRange";
    case Outcome::BandEdgeNegative: return "BandEdgeNegative";
    case Outcome::BandInverted: return "BandInverted";
    case Outcome::HighpassLowerEdgeZero: return "HighpassLowerEdgeZero";
    case Outcome::TerminationBeyondRange: return "TerminationBeyondRange";
    case Outcome::TerminationNotPositive: return "TerminationNotPositive";
    case Outcome::TerminationsEqual: return "TerminationsEqual";
    case Outcome::TerminationsSwapped: return "TerminationsSwapped";
    case Outcome::OffsetTooLarge: return "OffsetTooLarge";
    case Outcome::TerminationsTooClose: return "TerminationsTooClose";
    case Outcome::LoadElementZero: return "LoadElementZero";
    case Outcome::LoadElementNegative: return "LoadElementNegative";
    case Outcome::LoadElementBeyondRange: return "LoadElementBeyondRange";
    case Outcome::BeyondPrecision: return "BeyondPrecision";
    case Outcome::SearchNotConverged: return "SearchNotConverged";
    }
    return "Unknown";
}

}  // namespace zembro
