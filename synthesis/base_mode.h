#pragma once

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "report/design_report.h"
#include "synthesis/workspace.h"

namespace zembro {

// The design without absorption: prototype roots mapped into the band, the
// polynomials E + F and E - F, the Cauer expansion completed by the antimetric
// rule; the report holds the header, the parameter block and the listing.
Outcome SynthesizeBaseMode(const DesignRequest& request, DesignState& state,
                           SynthesisWorkspace& ws, DesignReport& report);

// The roots, polynomials and ladder of the base mode into ws.ElementValues, with
// no report output.
void RunBasePass(const DesignState& state, SynthesisWorkspace& ws);

// True when ElementValues[1..2n+1] and the listed pF and nH values are all
// finite and positive: a ladder that can be printed as a design.
bool IsPrintableLadder(const DesignRequest& request, const DesignState& state,
                       const SynthesisWorkspace& ws);

}  // namespace zembro
