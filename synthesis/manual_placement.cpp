#include "synthesis/manual_placement.h"

#include "synthesis/listed_ladder.h"
#include "synthesis/offset_pass.h"

namespace zembro {

namespace {

// Below this offset the zeros lie practically on the frequency axis: the
// design is practically the base-mode one, the minimum-Q case.
constexpr double MinimumQOffsetDb = 0.001;

}  // namespace

ModeSynthesis SynthesizeManualPlacement(const DesignRequest& request, const DesignInputs& inputs,
                                        const DesignState& derived, SynthesisWorkspace& ws, SynthesisReport& report) {
    constexpr DesignMode mode = DesignMode::ManualPlacement;
    DesignState state = derived;  // with the passband figures of the pass
    report.OpenReport(HeaderStyle::OffsetHeader, request, state);
    if (RunOffsetPass(state, ws)) {
        report.ReportOutcome(Outcome::SolutionOutOfRange, mode);
        report.CloseReport();
        return {Outcome::SolutionOutOfRange, state};
    }
    const Network listed = ListElements(request.Topology, inputs.LowZOhms, inputs.HighZOhms, state, ws.ElementValues);
    if (!IsPrintableLadder(ws.ElementValues, state.HalfOrder, listed)) {
        report.ReportOutcome(Outcome::BeyondPrecision, mode);
        report.CloseReport();
        return {Outcome::BeyondPrecision, state};
    }
    const double offsetDb = ComputeOffsetFigures(state);
    Outcome outcome = Outcome::Completed;
    if (offsetDb < MinimumQOffsetDb) {
        outcome = Outcome::MinimumQCase;
        report.ReportOutcome(outcome, mode);
    }
    report.WriteOffsetParameters(state, offsetDb);
    report.WriteElementListing(request, listed);
    report.WriteZeroPlacement(state);
    report.CloseReport();
    return {outcome, state};
}

}  // namespace zembro
