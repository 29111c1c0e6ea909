#pragma once

#include "synthesis/workspace.h"

namespace zembro {

// Expands Z(s) = (E + F) / (E - F) into a continued fraction about s = infinity
// (a Cauer expansion): ElementValues[1..2n], the lowpass ladder's branches from
// the low-impedance end.
void ExtractLadder(int halfOrder, SynthesisWorkspace& ws);

// The offset ladder from both ends, from the polynomials of
// AssembleOffsetPolynomials: ElementValues[1..n] are the first n partial
// quotients of (E + F) / (E - F), ElementValues[n+1..2n] the first n of
// (E + F(-s)) / (E - F(-s)). Mirroring every zero pair turns the ladder end
// for end: read from its high-impedance end, scaled to a unit termination
// there and taken as its dual, the ladder is that of the mirrored zeros. No
// value thus comes from more than n steps of an expansion, each of which
// magnifies the rounding of the ones before it.
void ExtractLadderFromBothEnds(int halfOrder, SynthesisWorkspace& ws);

// Completes the second half of the ladder from the first by the antimetric rule
// of the equiripple response, and sets both terminations.
void CompleteAntimetric(int halfOrder, double impedanceRatio, SynthesisWorkspace& ws);

}  // namespace zembro
