#pragma once

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "synthesis/synthesis_report.h"
#include "synthesis/workspace.h"

namespace zembro {

// Absorbs the load into the ladder: the search of AbsorptionSearch for the
// offset at which the element at the load's end realises its target Q, then the
// passband figures and the listing of the last pass's ladder.
ModeSynthesis SynthesizeAutomaticAbsorption(const DesignRequest& request, const DesignInputs& inputs,
                                            const DesignState& derived, SynthesisWorkspace& ws,
                                            SynthesisReport& report);

}  // namespace zembro
