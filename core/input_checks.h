#pragma once

#include <optional>

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"

namespace zembro {

// The limits inside which the response formulas are defined and the ladder
// matches the printed terminations, checked on the parsed inputs and on the
// parameters that ComputeResponseParameters derived from them. Returns the
// first limit broken, or nothing.
std::optional<Outcome> CheckDesignLimits(const DesignRequest& request, const DesignInputs& inputs,
                                         const DesignState& state);

}  // namespace zembro
