#pragma once

#include <span>

#include "synthesis/workspace.h"

namespace zembro {

// Coefficients of prod_{k=1..m} (s - (r[k] + j q[k])), ascending: c[i] holds the
// coefficient of s^(i-1), i = 1..m+1; c[m+1] is exactly 1.
void MultiplyRootFactors(std::span<const double> r, std::span<const double> q, int m,
                         std::span<double> cRe, std::span<double> cIm);

// From the products F (ReflCoefRe) and E (HurwitzCoefRe), ascending, forms
// E + F in SumCoef and E - F in DifferenceCoef, both descending, the
// difference with its cancelled leading term removed.
void FormSumAndDifference(int halfOrder, SynthesisWorkspace& ws);

// The whole assembly: F over the reflection zeros, E over the poles, then the
// sum and difference handed to the ladder extraction.
void AssemblePolynomials(int halfOrder, SynthesisWorkspace& ws);

// The offset pass's assembly in extended precision, from the pairs' quadratic
// factors in ws.Extended: E, F, E + F, E - F, and the same with every zero
// pair mirrored. Mirroring the zeros turns F(s) into F(-s), which negates F's
// odd powers: E + F(-s) has the even powers of E + F and the odd ones of
// E - F, and E - F(-s) the other way round.
void AssembleOffsetPolynomials(int halfOrder, SynthesisWorkspace& ws);

}  // namespace zembro
