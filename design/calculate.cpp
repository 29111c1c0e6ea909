#include "design/calculate.h"

#include "core/input_checks.h"
#include "core/response_parameters.h"
#include "core/units.h"
#include "report/design_report.h"
#include "synthesis/automatic_absorption.h"
#include "synthesis/base_mode.h"
#include "synthesis/manual_placement.h"

namespace zembro {

namespace {

void PrepareNoAbsorption(DesignWindows& windows) {
    windows.ShowAbsorptionWindow(false);
    windows.ShowManualWindow(false);
    windows.SetLoadCaption("");
    windows.SetLoadEntryShade(EntryShade::LightGrey);
    windows.ClearLoadEntry();
}

void PrepareAutomaticAbsorption(const DesignRequest& request, const DesignInputs& inputs, DesignState& state,
                                DesignWindows& windows) {
    windows.ShowAbsorptionWindow(true);
    windows.ShowManualWindow(false);
    windows.SetLoadEntryShade(EntryShade::White);
    const bool inductive = IsInductiveLoad(request.LoadType);
    windows.SetLoadCaption(inductive ? "L(nH)=" : "C(pF)=");
    if (inductive) {
        state.AbsorbL = inputs.LoadElement;
    } else {
        state.AbsorbC = inputs.LoadElement;
    }
    state.AbsorbSign = IsSeriesLoad(request.LoadType) ? -1 : 1;
    state.LoadQ = ComputeLoadQ(request.LoadType, inputs, state);
    if (state.LoadQ < 0.2) state.LoadQ = 0.2;
}

void PrepareManualPlacement(DesignRequest& request, DesignInputs& inputs, DesignState& state,
                            DesignWindows& windows) {
    windows.ShowAbsorptionWindow(true);
    windows.ShowManualWindow(true);
    windows.SetLoadEntryShade(EntryShade::LightGrey);
    windows.ClearLoadEntry();
    windows.CollectZeroSides(request, state);
    if (ComputeOffsetParameters(request, inputs, state)) windows.SetOffsetText(request.OffsetText);
}

}  // namespace

double ComputeLoadQ(LoadType load, const DesignInputs& inputs, const DesignState& state) {
    using units::OhmsPerMhzNanohenry;
    using units::SiemensPerMhzPicofarad;
    const double rLow = inputs.LowZOhms;
    const double rHigh = inputs.HighZOhms;
    const double f0 = state.CenterFreqMHz;
    const double pi = state.Pi;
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

void PrepareDesignMode(DesignRequest& request, DesignInputs& inputs, DesignState& state, DesignWindows& windows) {
    switch (DecideMode(request)) {
    case DesignMode::NoAbsorption: PrepareNoAbsorption(windows); break;
    case DesignMode::AutomaticAbsorption: PrepareAutomaticAbsorption(request, inputs, state, windows); break;
    case DesignMode::ManualPlacement: PrepareManualPlacement(request, inputs, state, windows); break;
    }
}

DesignInputs PrepareCalculation(DesignRequest& request, DesignState& state, DesignWindows& windows,
                                ReportView& view) {
    DesignInputs inputs = ReadDesignInputs(request);
    state.Pi = Pi;
    const bool offsetCorrected = ComputeResponseParameters(request, inputs, state);
    windows.RefreshZeroRows(state.HalfOrder);
    if (offsetCorrected) windows.SetOffsetText(request.OffsetText);
    view.SetStatus("");
    view.Clear();
    PrepareDesignMode(request, inputs, state, windows);
    return inputs;
}

Outcome SynthesizeDesign(const DesignRequest& request, const DesignInputs& inputs, DesignState& state,
                         SynthesisWorkspace& ws, SynthesisReport& report) {
    const DesignMode mode = DecideMode(request);
    if (const auto problem = CheckDesignLimits(request, inputs, state)) {
        // No synthesis: the report holds its header and what is wrong.
        report.OpenReport(mode == DesignMode::NoAbsorption ? HeaderStyle::BaseHeader : HeaderStyle::OffsetHeader,
                          request, state);
        report.ReportOutcome(*problem, mode);
        report.CloseReport();
        return *problem;
    }
    switch (mode) {
    case DesignMode::NoAbsorption: return SynthesizeBaseMode(request, inputs, state, ws, report);
    case DesignMode::AutomaticAbsorption: return SynthesizeAutomaticAbsorption(request, inputs, state, ws, report);
    case DesignMode::ManualPlacement: return SynthesizeManualPlacement(request, inputs, state, ws, report);
    }
    return Outcome::Completed;
}

CalculationResult Calculate(DesignRequest& request, DesignState& state, SynthesisWorkspace& ws,
                            DesignWindows& windows, ReportView& view,
                            const std::filesystem::path& reportDirectory) {
    const DesignMode mode = DecideMode(request);
    const DesignInputs inputs = PrepareCalculation(request, state, windows, view);
    DesignReport report(reportDirectory / ReportFileName, view);
    const Outcome outcome = SynthesizeDesign(request, inputs, state, ws, report);
    if (!report.Written()) view.SetStatus(ReportNotWrittenStatus);
    return {mode, outcome, report.Written(), report.FileResult(), inputs};
}

}  // namespace zembro
