#include "synthesis/base_mode.h"

#include "synthesis/ladder_extraction.h"
#include "synthesis/listed_ladder.h"
#include "synthesis/polynomial_assembly.h"
#include "synthesis/prototype_roots.h"

namespace zembro {

void RunBasePass(const DesignState& state, SynthesisWorkspace& ws) {
    BuildPrototypeRoots(state, ws);
    MapRootsToBand(state, ws);
    AssemblePolynomials(state.HalfOrder, ws);
    ExtractLadder(state.HalfOrder, ws);
    CompleteAntimetric(state.HalfOrder, state.ImpedanceRatio, ws);
}

ModeSynthesis SynthesizeBaseMode(const DesignRequest& request, const DesignInputs& inputs,
                                 const DesignState& state, SynthesisWorkspace& ws, SynthesisReport& report) {
    // The synthesis writes nothing to the report, so it runs first: a ladder
    // beyond double precision is then reported instead of printed.
    RunBasePass(state, ws);
    const Network listed = ListElements(request.Topology, inputs.LowZOhms, inputs.HighZOhms, state, ws.ElementValues);
    report.OpenReport(HeaderStyle::BaseHeader, request, state);
    if (!IsPrintableLadder(ws.ElementValues, state.HalfOrder, listed)) {
        report.ReportOutcome(Outcome::BeyondPrecision, DesignMode::NoAbsorption);
        report.CloseReport();
        return {Outcome::BeyondPrecision, state};
    }
    report.WriteBaseParameters(state);
    report.WriteElementListing(request, listed);
    report.CloseReport();
    return {Outcome::Completed, state};
}

}  // namespace zembro
