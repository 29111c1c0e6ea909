#include "design/calculate.h"

#include "core/input_checks.h"
#include "core/response_parameters.h"
#include "core/units.h"
#include "report/design_report.h"
#include "report/report_view.h"
#include "synthesis/automatic_absorption.h"
#include "synthesis/base_mode.h"
#include "synthesis/manual_placement.h"

namespace zembro {

namespace {

// The load and its Q, floored at 0.2, and the side of the ladder it loads.
void PrepareAutomaticAbsorption(const DesignRequest& request, const DesignInputs& inputs, DesignState& state) {
    if (IsInductiveLoad(request.LoadType)) {
        state.AbsorbL = inputs.LoadElement;
    } else {
        state.AbsorbC = inputs.LoadElement;
    }
    state.AbsorbSign = IsSeriesLoad(request.LoadType) ? -1 : 1;
    state.RequestedLoadQ = ComputeLoadQ(request.LoadType, inputs, state);
    if (state.RequestedLoadQ < 0.2) state.RequestedLoadQ = 0.2;
}

// The zero sides of the request's rows (-1 left, +1 right), then the offset
// block again. Returns true when the offset was corrected.
bool PrepareManualPlacement(DesignRequest& request, DesignInputs& inputs, DesignState& state) {
    for (int k = 1; k <= MaximumHalfOrder; ++k) {
        state.ZeroSide[static_cast<std::size_t>(k)] = request.ZeroRight[static_cast<std::size_t>(k)] ? 1 : -1;
    }
    return ComputeOffsetParameters(request, inputs, state);
}

}  // namespace

double ComputeLoadQ(LoadType load, const DesignInputs& inputs, const DesignState& state) {
    using units::OhmsPerMhzNanohenry;
    using units::SiemensPerMhzPicofarad;
    const double rLow = inputs.LowZOhms;
    const double rHigh = inputs.HighZOhms;
    const double f0 = state.CenterFreqMHz;
    const double pi = Pi;
    const double l = state.AbsorbL;
    const double c = state.AbsorbC;
    const double lower = state.LowerEdgeNorm;
    const double upper = state.UpperEdgeNorm;
    switch (load) {
    case LoadType::SRL: return 2 * pi * f0 * OhmsPerMhzNanohenry * l / rLow;
    case LoadType::PRL: return rHigh / (2 * pi * lower * upper * f0 * OhmsPerMhzNanohenry * l);
    case LoadType::SRC: return 1 / ((rLow + rLow) * pi * lower * upper * f0 * SiemensPerMhzPicofarad * c);
    case LoadType::PRC: return (rHigh + rHigh) * pi * f0 * SiemensPerMhzPicofarad * c;
    }
    return 0;
}

PreparedDesign PrepareDesign(const DesignRequest& request) {
    PreparedDesign prepared;
    prepared.Request = request;
    prepared.Inputs = ReadDesignInputs(prepared.Request);
    bool corrected = ComputeResponseParameters(prepared.Request, prepared.Inputs, prepared.State);
    switch (DecideMode(request)) {
    case DesignMode::NoAbsorption: break;
    case DesignMode::AutomaticAbsorption:
        PrepareAutomaticAbsorption(prepared.Request, prepared.Inputs, prepared.State);
        break;
    case DesignMode::ManualPlacement:
        corrected = PrepareManualPlacement(prepared.Request, prepared.Inputs, prepared.State) || corrected;
        break;
    }
    if (corrected) prepared.CorrectedOffsetText = prepared.Request.OffsetText;
    return prepared;
}

ModeSynthesis SynthesizeDesign(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state,
                               SynthesisWorkspace& ws, SynthesisReport& report) {
    const DesignMode mode = DecideMode(request);
    if (const auto problem = CheckDesignLimits(request, inputs, state)) {
        // No synthesis: the report holds its header and what is wrong.
        report.OpenReport(mode == DesignMode::NoAbsorption ? HeaderStyle::BaseHeader : HeaderStyle::OffsetHeader,
                          request, state);
        report.ReportOutcome(*problem, mode);
        report.CloseReport();
        return {*problem, state};
    }
    switch (mode) {
    case DesignMode::NoAbsorption: return SynthesizeBaseMode(request, inputs, state, ws, report);
    case DesignMode::AutomaticAbsorption: return SynthesizeAutomaticAbsorption(request, inputs, state, ws, report);
    case DesignMode::ManualPlacement: return SynthesizeManualPlacement(request, inputs, state, ws, report);
    }
    return {Outcome::Completed, state};
}

DesignResult Calculate(const DesignRequest& request, SynthesisWorkspace& ws) {
    PreparedDesign prepared = PrepareDesign(request);
    DesignResult result;
    result.Readings = ReadDesignTexts(request);
    result.Request = std::move(prepared.Request);
    result.Mode = DecideMode(result.Request);
    result.Inputs = prepared.Inputs;
    result.State = prepared.State;
    result.CorrectedOffsetText = std::move(prepared.CorrectedOffsetText);

    ws.Search = SearchRecord{};  // only the automatic search records cycles
    TextReportView view;
    DesignReport report(view);
    ModeSynthesis synthesis = SynthesizeDesign(result.Request, result.Inputs, result.State, ws, report);
    result.Outcome = synthesis.Outcome;
    result.State = synthesis.State;
    result.ElementValues = ws.ElementValues;
    result.Search = ws.Search;
    if (IsCompleted(result.Outcome)) {
        result.Ladder = ListElements(result.Request.Topology, result.Inputs.LowZOhms, result.Inputs.HighZOhms,
                                     result.State, ws.ElementValues);
    }
    result.Panel = std::move(view.Panel);
    result.Status = std::move(view.Status);
    result.ReportText = report.Text();
    return result;
}

DesignResult Calculate(const DesignRequest& request) {
    SynthesisWorkspace ws;
    return Calculate(request, ws);
}

void WriteReportFile(DesignResult& result, const std::filesystem::path& directory) {
    // Rewritten by every Calculate and made again by the next one: renamed
    // into place without waiting for the disk, so that a Calculate stays fast.
    result.ReportFile = WriteWholeFile(directory / ReportFileName, result.ReportText, Durability::Renamed);
    result.ReportWritten = result.ReportFile.Written();
    if (!result.ReportWritten) result.Status = ReportNotWrittenStatus;
}

}  // namespace zembro
