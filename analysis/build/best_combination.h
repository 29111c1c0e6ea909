#pragma once

// The best ladder that standard parts can build: of the two standard values
// either side of every computed element, the combination that reflects least
// at its worst in the band.

#include <cstddef>
#include <optional>

#include "analysis/build/lossy_analysis.h"
#include "analysis/network/network_analysis.h"
#include "analysis/build/standard_values.h"

namespace zembro {

// The most elements with a choice of two standard values that a search
// takes: 2^12 combinations, so that every ladder the program designs (up to
// twelve elements for a measured load) has its best combination.
inline constexpr std::size_t MostCombinationElements = 12;

struct BestCombination {
    zembro::Network Network;          // the chosen values
    double WorstReflection = 0;     // the largest in-band |Gamma| with them
    double WorstReturnLossDb = 0;   // -20 log10 WorstReflection
    std::size_t Combinations = 0;   // how many combinations were compared
};

// Every element whose kind has a series may take either of its two standard
// neighbours (only itself when it is a standard value); an element of a kind
// without a series keeps its value. Of all these combinations, the one whose
// lossless ladder has the smallest largest in-band reflection between the
// band's source and load: the design's terminations, or a measured load.
// Where several reflect alike, the one that keeps the most elements at their
// nearest standard value, so that plain snapping wins a tie. Nothing when
// more than MostCombinationElements elements have a choice, or the band has
// no frequency.
std::optional<BestCombination> FindBestCombination(const Network& computed, const SeriesPerKind& series,
                                                   const BandTermination& band);

}  // namespace zembro
