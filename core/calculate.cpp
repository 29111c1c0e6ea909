#include "core/calculate.h"

#include <cmath>

#include "core/input_checks.h"
#include "core/number_parsing.h"
#include "core/response_parameters.h"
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

void PrepareAutomaticAbsorption(const DesignRequest& request, DesignState& state, DesignWindows& windows) {
    windows.ShowAbsorptionWindow(true);
    windows.ShowManualWindow(false);
    windows.SetLoadEntryShade(EntryShade::White);
    const bool inductive = IsInductiveLoad(request.LoadType);
    windows.SetLoadCaption(inductive ? "L(nH)=" : "C(pF)=");
    if (inductive) {
        state.AbsorbL = ParseLeadingNumber(request.LoadElementText);
    } else {
        state.AbsorbC = ParseLeadingNumber(request.LoadElementText);
    }
    const bool series = request.LoadType == LoadType::SRL || request.LoadType == LoadType::SRC;
    state.AbsorbSign = series ? -1 : 1;
    state.LoadQ = ComputeLoadQ(request, state);
    if (state.LoadQ < 0.2) state.LoadQ = 0.2;
}

void PrepareManualPlacement(DesignRequest& request, DesignState& state, DesignWindows& windows) {
    windows.ShowAbsorptionWindow(true);
    windows.ShowManualWindow(true);
    windows.SetLoadEntryShade(EntryShade::LightGrey);
    windows.ClearLoadEntry();
    windows.CollectZeroSides(request, state);
    ComputeOffsetParameters(request, state, windows);
}

}  // namespace

double ComputeLoadQ(const DesignRequest& request, const DesignState& state) {
    const double rLow = ParseLeadingNumber(request.LowZText);
    const double rHigh = ParseLeadingNumber(request.HighZText);
    const double f0 = state.CenterFreqMHz;
    const double pi = state.Pi;
    const double l = state.AbsorbL;
    const double c = state.AbsorbC;
    const double lower = state.LowerEdgeNorm;
    const double upper = state.UpperEdgeNorm;
    switch (request.LoadType) {
    case LoadType::SRL: return 2 * pi * f0 * 0.001 * l / rLow;
    case LoadType::PRL: return rHigh / (2 * pi * lower * upper * f0 * 0.001 * l);
    case LoadType::SRC: return 1 / ((rLow + rLow) * pi * lower * upper * f0 * 1E-6 * c);
    case LoadType::PRC: return (rHigh + rHigh) * pi * f0 * 1E-6 * c;
    }
    return 0;
}

void PrepareDesignMode(DesignRequest& request, DesignState& state, DesignWindows& windows) {
    switch (DecideMode(request)) {
    case DesignMode::NoAbsorption: PrepareNoAbsorption(windows); break;
    case DesignMode::AutomaticAbsorption: PrepareAutomaticAbsorption(request, state, windows); break;
    case DesignMode::ManualPlacement: PrepareManualPlacement(request, state, windows); break;
    }
}

CalculationResult Calculate(DesignRequest& request, DesignState& state, SynthesisWorkspace& ws,
                            DesignWindows& windows, ReportView& view,
                            const std::filesystem::path& reportDirectory) {
    const DesignMode mode = DecideMode(request);
    state.Pi = 4 * std::atan(1.0);
    ComputeResponseParameters(request, state, windows, view);
    view.Clear();

    PrepareDesignMode(request, state, windows);

    DesignReport report(reportDirectory / ReportFileName, view);
    Outcome outcome = Outcome::Completed;
    if (const auto problem = CheckDesignLimits(request, state)) {
        // No synthesis: the report holds its header and what is wrong.
        report.OpenReport(mode == DesignMode::NoAbsorption ? HeaderStyle::BaseHeader : HeaderStyle::OffsetHeader,
                          request, state);
        report.ReportOutcome(*problem, mode);
        report.CloseReport();
        outcome = *problem;
    } else {
        switch (mode) {
        case DesignMode::NoAbsorption: outcome = SynthesizeBaseMode(request, state, ws, report); break;
        case DesignMode::AutomaticAbsorption:
            outcome = SynthesizeAutomaticAbsorption(request, state, ws, report);
            break;
        case DesignMode::ManualPlacement: outcome = SynthesizeManualPlacement(request, state, ws, report); break;
        }
    }
    if (!report.Written()) view.SetStatus(ReportNotWrittenStatus);
    return {mode, outcome, report.Written()};
}

}  // namespace zembro
