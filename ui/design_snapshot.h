#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "design/calculate.h"
#include "design/measured_design.h"
#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro::ui {

// The last design as its Calculate left it, for the Response window and the exports.
struct DesignSnapshot {
    DesignRequest Request;
    DesignState State;
    ElementArray ElementValues{};
    DesignResult Result{};
    bool Present = false;  // a Calculate has run
    // The measured load's design when the last Calculate was its analytic
    // design; gone with the next Calculate.
    std::shared_ptr<const MeasuredDesign> Measured;
    // The design file the windows' inputs were opened from or last saved
    // into when the Calculate ran; empty when there is none. No export of
    // this design replaces it.
    std::filesystem::path DesignFile;
    bool Listed() const { return Present && IsCompleted(Result.Outcome); }
    // A measured load that no model suits, matched by the route search
    // alone: the last design, though no Calculate ran for it (Present is
    // false, the main window's panel and report file are an earlier
    // design's); its network is the search's chosen one.
    bool SearchedOnly() const { return !Present && Measured != nullptr; }
};

}  // namespace zembro::ui
