#include "synthesis/base_mode.h"

#include <cmath>

#include "synthesis/ladder_extraction.h"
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

bool IsPrintableLadder(const DesignRequest& request, const DesignState& state,
                       const SynthesisWorkspace& ws) {
    const int n = 2 * state.HalfOrder;
    for (int k = 1; k <= n + 1; ++k) {
        const double g = ws.ElementValues[k];
        if (!std::isfinite(g) || g <= 0) return false;
    }
    for (const ListedElement& element : ListElements(request, state, ws.ElementValues)) {
        if (!std::isfinite(element.Value) || element.Value <= 0) return false;
    }
    return true;
}

Outcome SynthesizeBaseMode(const DesignRequest& request, DesignState& state,
                           SynthesisWorkspace& ws, DesignReport& report) {
    // The synthesis writes nothing to the report, so it runs first: a ladder
    // beyond double precision is then reported instead of printed.
    RunBasePass(state, ws);
    report.OpenReport(HeaderStyle::BaseHeader, request, state);
    if (!IsPrintableLadder(request, state, ws)) {
        report.ReportOutcome(Outcome::BeyondPrecision, DesignMode::NoAbsorption);
        report.CloseReport();
        return Outcome::BeyondPrecision;
    }
    report.WriteBaseParameters(state);
    report.WriteElementListing(request, state, ws.ElementValues);
    report.CloseReport();
    return Outcome::Completed;
}

}  // namespace zembro
