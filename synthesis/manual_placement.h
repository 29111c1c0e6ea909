#pragma once

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "synthesis/synthesis_report.h"
#include "synthesis/workspace.h"

namespace zembro {

// One offset pass with the designer's offset and zero sides, then the passband
// figures, the listing and the list of zero placements.
ModeSynthesis SynthesizeManualPlacement(const DesignRequest& request, const DesignInputs& inputs,
                                        const DesignState& derived, SynthesisWorkspace& ws, SynthesisReport& report);

}  // namespace zembro
