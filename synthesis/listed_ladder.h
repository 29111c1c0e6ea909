#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "core/design_request.h"
#include "core/design_state.h"
#include "synthesis/workspace.h"

namespace zembro {

// One listed element of the ladder, in the report's units.
struct ListedElement {
    char Kind;     // 'L' (nH) or 'C' (pF)
    double Value;  // nH or pF
};

// The N elements of a ladder from the low-impedance end, series first,
// alternating with shunt: the ladder as it is printed and built.
struct ListedLadder {
    std::array<ListedElement, MaximumLadderElements> Elements{};
    std::size_t Count = 0;

    const ListedElement* begin() const { return Elements.data(); }
    const ListedElement* end() const { return Elements.data() + Count; }
    std::size_t size() const { return Count; }
    const ListedElement& operator[](std::size_t i) const { return Elements[i]; }
};

// ElementValues[1..N] denormalised for the topology: impedances scaled by the
// low-impedance termination lowZOhms, frequencies by the band. The
// quasi-lowpass ladder lists series inductors and shunt capacitors; the
// quasi-highpass one, its image under s -> LowerEdgeNorm UpperEdgeNorm / s,
// series capacitors and shunt inductors.
ListedLadder ListElements(Topology topology, double lowZOhms, const DesignState& state,
                          std::span<const double> elementValues);

// True when ElementValues[1..2n+1] and the listed pF and nH values are all
// finite and positive: a ladder that can be printed as a design.
bool IsPrintableLadder(const ElementArray& elementValues, int halfOrder, const ListedLadder& listed);

}  // namespace zembro
