#pragma once

#include "synthesis/workspace.h"

namespace zembro {

// Expands Z(s) = (E + F) / (E - F) into a continued fraction about s = infinity
// (a Cauer expansion): ElementValues[1..2n], the lowpass ladder's branches from
// the low-impedance end.
void ExtractLadder(int halfOrder, SynthesisWorkspace& ws);

// Completes the second half of the ladder from the first by the antimetric rule
// of the equiripple response, and sets both terminations.
void CompleteAntimetric(int halfOrder, double impedanceRatio, SynthesisWorkspace& ws);

}  // namespace zembro
