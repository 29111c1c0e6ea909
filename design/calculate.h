#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "io/whole_file.h"
#include "synthesis/listed_ladder.h"
#include "synthesis/synthesis_report.h"
#include "synthesis/workspace.h"

namespace zembro {

// A design prepared for its synthesis: the request as designed (its offset
// text corrected where the silent guards replaced it), its number texts read
// once, and the derived parameters of its mode.
struct PreparedDesign {
    DesignRequest Request;
    DesignInputs Inputs;
    DesignState State;
    // The offset text that replaced the typed one, when the guards corrected it.
    std::optional<std::string> CorrectedOffsetText;
};

// Everything one Calculate gives: what was designed and how it ended, the
// panel's lines, the status line and the report file's text. The engine
// writes no file of its own here: WriteReportFile does.
struct DesignResult {
    DesignRequest Request;  // as designed: a corrected offset text in place of the typed one
    DesignMode Mode = DesignMode::NoAbsorption;
    zembro::Outcome Outcome = zembro::Outcome::Completed;
    DesignInputs Inputs;  // the number texts as read
    DesignTextReadings Readings;  // how each text was read, as it was typed
    // The derived parameters, as the mode's synthesis ended with them; the
    // zero sides used are its ZeroSide.
    DesignState State;
    std::optional<std::string> CorrectedOffsetText;
    ElementArray ElementValues{};  // the normalised ladder of the last pass
    SearchRecord Search;           // the automatic search's cycles; empty in the other modes
    Network Ladder;                // the listed ladder of a completed design between its terminations, else none
    std::vector<std::string> Panel;  // the report panel's lines
    std::string Status;              // the status line
    std::string ReportText;          // the report file's text, CR LF line ends included

    // Filled by WriteReportFile: whether the report file holds ReportText, and why not.
    bool ReportWritten = false;
    WholeFileResult ReportFile;
};

// One whole design from the request: the inputs read once, the response
// parameters, the preparation of the mode (the load and its Q, or the zero
// sides of the request's rows and the offset block again) and the synthesis
// of the mode. The workspace is the caller's, to be reused or looked into;
// the second form uses one of its own.
DesignResult Calculate(const DesignRequest& request, SynthesisWorkspace& ws);
DesignResult Calculate(const DesignRequest& request);

// Writes the result's report text whole as "zembro.prt" in directory and
// records how it went in the result; when the file could not be written it
// holds what it held before and the status line says so.
void WriteReportFile(DesignResult& result, const std::filesystem::path& directory);

// Calculate up to the synthesis: the inputs read once, the response
// parameters, and the mode prepared.
PreparedDesign PrepareDesign(const DesignRequest& request);

// Calculate's synthesis of a prepared design into report: the limits of the
// inputs checked, then the synthesis of the request's mode from the derived
// parameters state.
ModeSynthesis SynthesizeDesign(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state,
                               SynthesisWorkspace& ws, SynthesisReport& report);

// The load's reactance normalised to its own termination (RequestedLoadQ before its
// floor of 0.2), from AbsorbL or AbsorbC: at the centre frequency for the
// quasi-lowpass loads (SRL, PRC), at the geometric band centre
// wm = w0 LowerEdgeNorm UpperEdgeNorm for the quasi-highpass ones (SRC, PRL).
double ComputeLoadQ(LoadType load, const DesignInputs& inputs, const DesignState& state);

// The status text shown when the report file could not be written.
inline constexpr const char* ReportNotWrittenStatus = "REPORT FILE NOT WRITTEN";

}  // namespace zembro
