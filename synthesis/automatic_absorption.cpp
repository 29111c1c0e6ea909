#include "synthesis/automatic_absorption.h"

#include "synthesis/absorption_search.h"
#include "synthesis/listed_ladder.h"
#include "synthesis/offset_pass.h"

namespace zembro {

namespace {

// The outcome that ends a run at a cycle; Completed while the search goes on.
Outcome OutcomeOfCycle(AbsorptionSearch::CycleEnd end) {
    using End = AbsorptionSearch::CycleEnd;
    switch (end) {
    case End::SolutionOutOfRange: return Outcome::SolutionOutOfRange;
    case End::DesiredQTooLarge: return Outcome::DesiredQTooLarge;
    case End::NotConverged: return Outcome::SearchNotConverged;
    default: return Outcome::Completed;
    }
}

}  // namespace

ModeSynthesis SynthesizeAutomaticAbsorption(const DesignRequest& request, const DesignInputs& inputs,
                                            const DesignState& derived, SynthesisWorkspace& ws,
                                            SynthesisReport& report) {
    constexpr DesignMode mode = DesignMode::AutomaticAbsorption;
    report.OpenReport(HeaderStyle::OffsetHeader, request, derived);
    AbsorptionSearch search(derived, ws);
    auto stop = [&](Outcome outcome) -> ModeSynthesis {
        report.ReportOutcome(outcome, mode);
        report.CloseReport();
        return {outcome, search.State()};
    };

    for (;;) {
        const AbsorptionSearch::CycleEnd end = search.RunCycle();
        if (end == AbsorptionSearch::CycleEnd::Converged) break;
        // The minimum-Q lines stand between the header and the parameter block.
        if (end == AbsorptionSearch::CycleEnd::SteppedToMinimumQ) report.ReportOutcome(Outcome::MinimumQCase, mode);
        const Outcome stopped = OutcomeOfCycle(end);
        if (stopped != Outcome::Completed) return stop(stopped);
    }

    DesignState state = search.State();  // with the passband figures of the last pass
    const Network listed = ListElements(request.Topology, inputs.LowZOhms, inputs.HighZOhms, state, ws.ElementValues);
    if (!IsPrintableLadder(ws.ElementValues, state.HalfOrder, listed)) return stop(Outcome::BeyondPrecision);
    const double offsetDb = ComputeOffsetFigures(state);
    report.WriteOffsetParameters(state, offsetDb);
    report.WriteElementListing(request, listed);
    report.CloseReport();
    return {search.MinimumQReached() ? Outcome::MinimumQCase : Outcome::Completed, state};
}

}  // namespace zembro
