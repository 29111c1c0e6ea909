#pragma once

#include <filesystem>

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/design_windows.h"
#include "core/outcome.h"
#include "report/report_view.h"
#include "synthesis/workspace.h"

namespace zembro {

struct CalculationResult {
    DesignMode Mode;
    zembro::Outcome Outcome;
    bool ReportWritten;  // the report file holds every line of the run
};

// One whole design, from the request to the closed report file "zembro.prt" in
// reportDirectory: the response parameters, the preparation of the mode on the
// secondary windows, and the synthesis of the mode. The request's offset text
// may be corrected; DesignState keeps what the mode writes.
CalculationResult Calculate(DesignRequest& request, DesignState& state, SynthesisWorkspace& ws,
                            DesignWindows& windows, ReportView& view,
                            const std::filesystem::path& reportDirectory);

// The status text shown when the report file could not be written.
inline constexpr const char* ReportNotWrittenStatus = "REPORT FILE COULD NOT BE WRITTEN";

}  // namespace zembro
