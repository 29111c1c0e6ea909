#pragma once

#include <filesystem>

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "design/design_windows.h"
#include "report/report_view.h"
#include "io/whole_file.h"
#include "synthesis/synthesis_report.h"
#include "synthesis/workspace.h"

namespace zembro {

struct CalculationResult {
    DesignMode Mode;
    zembro::Outcome Outcome;
    bool ReportWritten;  // the report file holds every line of the run
    WholeFileResult ReportFile;  // why it does not: it then holds what it held before
};

// One whole design, from the request to the closed report file "zembro.prt" in
// reportDirectory: the inputs read once, the response parameters, the
// preparation of the mode on the secondary windows, and the synthesis of the
// mode. The request's offset text may be corrected; DesignState keeps what the
// mode writes.
CalculationResult Calculate(DesignRequest& request, DesignState& state, SynthesisWorkspace& ws,
                            DesignWindows& windows, ReportView& view,
                            const std::filesystem::path& reportDirectory);

// Calculate up to the synthesis: the inputs read once, the response
// parameters, the zero rows and a corrected offset text shown, the status line
// and the panel emptied, and the mode prepared. Returns the inputs as read.
DesignInputs PrepareCalculation(DesignRequest& request, DesignState& state, DesignWindows& windows,
                                ReportView& view);

// Calculate's synthesis of a prepared design into report: the limits of the
// inputs checked, then the synthesis of the request's mode.
Outcome SynthesizeDesign(const DesignRequest& request, const DesignInputs& inputs, DesignState& state,
                         SynthesisWorkspace& ws, SynthesisReport& report);

// Prepares the request's mode after the response parameters: shows or hides
// the secondary windows and sets the load entry; derives the load and its Q
// (automatic absorption), or the zero sides and the offset block again
// (manual placement).
void PrepareDesignMode(DesignRequest& request, DesignInputs& inputs, DesignState& state, DesignWindows& windows);

// The load's reactance normalised to its own termination (LoadQ before its
// floor of 0.2), from AbsorbL or AbsorbC: at the centre frequency for the
// quasi-lowpass loads (SRL, PRC), at the geometric band centre
// wm = w0 LowerEdgeNorm UpperEdgeNorm for the quasi-highpass ones (SRC, PRL).
double ComputeLoadQ(LoadType load, const DesignInputs& inputs, const DesignState& state);

// The status text shown when the report file could not be written.
inline constexpr const char* ReportNotWrittenStatus = "REPORT FILE NOT WRITTEN";

}  // namespace zembro
