#pragma once

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "report/design_report.h"
#include "synthesis/workspace.h"

namespace zembro {

inline constexpr double Tolerance = 0.00005;         // relative deviation of the realised Q that ends the search
inline constexpr double SmallestNewOffset = 0.0005;  // a step below it is the minimum-Q step

// The end test of a cycle, strict: the realised Q of the perturbed pass within
// the tolerance of the target.
bool MeetsTarget(double target, double realizedQ);

// The Newton estimate of the next offset from a pair of passes a relative
// 0.0001 apart: the residual of the perturbed pass over the slope between the
// two, added to the base offset.
double NewtonOffset(double trialOffset, double target, double qAtBase, double qAtPerturbed);

// Absorbs the load into the ladder: with every reflection zero on the load's
// side, a Newton search on OffsetFactor for the offset at which the element at
// the load's end realises LoadQ. The Newton step is kept while it stays inside
// the bracket of offsets known to realise less and more than the target;
// otherwise the bracket is bisected, and where no offset above the target is
// known yet the realised Q is searched for its largest value first. The cycles
// are recorded in ws.Search.
Outcome SynthesizeAutomaticAbsorption(const DesignRequest& request, DesignState& state,
                                      SynthesisWorkspace& ws, DesignReport& report);

}  // namespace zembro
