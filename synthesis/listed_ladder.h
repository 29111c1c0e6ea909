#pragma once

#include <span>

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/network.h"
#include "synthesis/workspace.h"

namespace zembro {

// The ladder as it is printed and built: ElementValues[1..N] denormalised for
// the topology, impedances scaled by the low-impedance termination lowZOhms,
// frequencies by the band, listed from the low-impedance end (port 1, behind
// lowZOhms) to the high-impedance end (port 2, loaded by highZOhms), series
// first and alternating with shunt. The quasi-lowpass ladder lists series
// inductors and shunt capacitors; the quasi-highpass one, its image under
// s -> LowerEdgeNorm UpperEdgeNorm / s, series capacitors and shunt inductors.
Network ListElements(Topology topology, double lowZOhms, double highZOhms, const DesignState& state,
                     std::span<const double> elementValues);

// True when ElementValues[1..2n+1] and the listed pF and nH values are all
// finite and positive: a ladder that can be printed as a design.
bool IsPrintableLadder(const ElementArray& elementValues, int halfOrder, const Network& listed);

}  // namespace zembro
