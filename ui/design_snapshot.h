#pragma once

#include <array>

#include "design/calculate.h"
#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro::ui {

// The last design as its Calculate left it, for the Response window and the exports.
struct DesignSnapshot {
    DesignRequest Request;
    DesignState State;
    std::array<double, 63> ElementValues{};
    CalculationResult Result{};
    bool Present = false;  // a Calculate has run
    bool Listed() const { return Present && IsCompleted(Result.Outcome); }
};

}  // namespace zembro::ui
