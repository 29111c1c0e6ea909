#pragma once

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "synthesis/synthesis_report.h"
#include "synthesis/workspace.h"

namespace zembro {

// The design without absorption: prototype roots mapped into the band, the
// polynomials E + F and E - F, the Cauer expansion completed by the antimetric
// rule; the report holds the header, the parameter block and the listing.
ModeSynthesis SynthesizeBaseMode(const DesignRequest& request, const DesignInputs& inputs,
                                 const DesignState& state, SynthesisWorkspace& ws, SynthesisReport& report);

// The roots, polynomials and ladder of the base mode into ws.ElementValues, with
// no report output.
void RunBasePass(const DesignState& state, SynthesisWorkspace& ws);

}  // namespace zembro
