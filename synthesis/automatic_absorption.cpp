#include "synthesis/automatic_absorption.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/hyperbolic.h"
#include "core/response_parameters.h"
#include "synthesis/base_mode.h"
#include "synthesis/offset_pass.h"

namespace zembro {

namespace {

constexpr double TargetScale = 1.0001;         // LoadQ is aimed at slightly above the load's own Q
constexpr double PerturbationRatio = 1.0001;   // perturbed offset over base offset
constexpr double RelativeStep = 0.0001;        // PerturbationRatio - 1, in the slope
constexpr double MinimumQOffset = 1E-10;       // the offset of the minimum-Q design
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The element at the load's end: the first (series) branch for a series load,
// the last (shunt) branch against the high-impedance termination for a shunt load.
double RealizedQ(const DesignState& state, const SynthesisWorkspace& ws) {
    const int n = state.HalfOrder;
    return state.AbsorbSign < 0 ? ws.ElementValues[1] : ws.ElementValues[2 * n] * ws.ElementValues[2 * n + 1];
}

// One pass at the current OffsetFactor; the realised Q, or nothing when an
// element value is out of range.
std::optional<double> Pass(DesignState& state, SynthesisWorkspace& ws) {
    ComputeOffsetResponse(state);
    ++ws.Search.PassCount;
    if (RunOffsetPass(state, ws)) return std::nullopt;
    return RealizedQ(state, ws);
}

// Offsets known to realise less (Below) and more (Above) than the target.
struct Bracket {
    double Below = 0;
    double Above = Infinity;
    bool HasAbove() const { return Above < Infinity; }
    double Middle() const { return (Below + Above) / 2; }
};

// The realised Q rises from the base-mode value to a largest value and falls
// again before the mismatch limit; above some offset the passes may leave the
// range of element values. A golden-section search of (below, limit) for an
// offset that realises the target: it returns the first one found, or nothing
// when the largest realised Q lies below the target.
std::optional<double> FindOffsetAboveTarget(DesignState& state, SynthesisWorkspace& ws, double below,
                                            double limit) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = below;
    double b = limit;
    auto evaluate = [&](double offset) -> double {
        state.OffsetFactor = offset;
        const std::optional<double> q = Pass(state, ws);
        if (!q) return -Infinity;  // out of range: no usable design at this offset
        return *q;
    };
    double x1 = b - ratio * (b - a);
    double x2 = a + ratio * (b - a);
    double q1 = evaluate(x1);
    if (q1 >= state.LoadQ) return x1;
    double q2 = evaluate(x2);
    if (q2 >= state.LoadQ) return x2;
    // Down to a width of a millionth of the interval, some 29 passes.
    for (int i = 0; i < 60 && (b - a) > 1e-6 * limit; ++i) {
        if (q1 < q2) {
            a = x1;
            x1 = x2;
            q1 = q2;
            x2 = a + ratio * (b - a);
            q2 = evaluate(x2);
            if (q2 >= state.LoadQ) return x2;
        } else {
            b = x2;
            x2 = x1;
            q2 = q1;
            x1 = b - ratio * (b - a);
            q1 = evaluate(x1);
            if (q1 >= state.LoadQ) return x1;
        }
    }
    return std::nullopt;
}

}  // namespace

bool MeetsTarget(double target, double realizedQ) {
    return std::fabs((target - realizedQ) / target) < Tolerance;
}

double NewtonOffset(double trialOffset, double target, double qAtBase, double qAtPerturbed) {
    return trialOffset + RelativeStep * trialOffset * (target - qAtPerturbed) / (qAtPerturbed - qAtBase);
}

Outcome SynthesizeAutomaticAbsorption(const DesignRequest& request, DesignState& state,
                                      SynthesisWorkspace& ws, DesignReport& report) {
    constexpr DesignMode mode = DesignMode::AutomaticAbsorption;
    const int n = state.HalfOrder;
    report.OpenReport(HeaderStyle::OffsetHeader, request, state);
    double trialOffset = AutomaticStartOffset;
    state.OffsetFactor = trialOffset;
    double qAtBase = 0;
    double qAtPerturbed = 0;
    bool minimumQReached = false;
    state.LoadQ = state.LoadQ * TargetScale;
    const double decibelFactor = DecibelFactor();
    for (int k = 1; k <= n + 1; ++k) state.ZeroSide[k] = state.AbsorbSign;
    // The offset at which the pass has no ripple left: the mismatch loss.
    const double r = state.ImpedanceRatio;
    const double mismatchLimit = (r - 1) * (r - 1) / (4 * r);
    Bracket bracket;
    ws.Search = SearchRecord{};

    auto stop = [&](Outcome outcome) {
        report.ReportOutcome(outcome, mode);
        report.CloseReport();
        return outcome;
    };
    // No offset realises the target: the search ends as the loss test ends it,
    // with the state and the ladder of the step that found it.
    std::array<double, 63> valuesAtStep{};
    auto tooLarge = [&](const DesignState& atStep) {
        state = atStep;
        ws.ElementValues = valuesAtStep;
        return stop(Outcome::DesiredQTooLarge);
    };

    for (int cycle = 1;; ++cycle) {
        if (cycle > MaximumSearchCycles) return stop(Outcome::SearchNotConverged);

        std::optional<double> q = Pass(state, ws);
        if (!q) return stop(Outcome::SolutionOutOfRange);
        qAtBase = *q;
        state.OffsetFactor = trialOffset * PerturbationRatio;
        q = Pass(state, ws);
        if (!q) return stop(Outcome::SolutionOutOfRange);
        qAtPerturbed = *q;
        ws.Search.Cycles[static_cast<std::size_t>(cycle - 1)] = {trialOffset, qAtBase, qAtPerturbed};
        ws.Search.CycleCount = cycle;

        if (minimumQReached || MeetsTarget(state.LoadQ, qAtPerturbed)) break;

        // A positive slope means the rising side of the curve. There a base
        // offset that realises less than the target lies below the solution;
        // an offset that realises more lies above it, on either side.
        const double perturbedOffset = state.OffsetFactor;
        const bool rising = qAtPerturbed > qAtBase;
        if (rising && qAtBase < state.LoadQ) bracket.Below = std::fmax(bracket.Below, trialOffset);
        if (qAtBase > state.LoadQ) bracket.Above = std::fmin(bracket.Above, trialOffset);
        if (qAtPerturbed > state.LoadQ) bracket.Above = std::fmin(bracket.Above, perturbedOffset);

        double newOffset = 0;
        if (rising) {
            newOffset = NewtonOffset(trialOffset, state.LoadQ, qAtBase, qAtPerturbed);
            const bool inside = newOffset >= bracket.Below && newOffset <= bracket.Above;
            // Only a step from above the target leaves the bracket; it goes
            // below the base offset, so a bracket above exists. A step below
            // the smallest offset is the minimum-Q step unless a usable offset
            // is known to realise less than the target.
            const bool minimumQStep = newOffset < SmallestNewOffset && bracket.Below < SmallestNewOffset;
            if (!inside && !minimumQStep && bracket.HasAbove()) newOffset = bracket.Middle();
            if (!bracket.HasAbove() && newOffset >= SmallestNewOffset) {
                // The loss test, with EpsilonSq of the perturbed pass: the
                // step would reach the loss at zero frequency.
                const double offsetDb = decibelFactor * std::log(1 + newOffset);
                const double rippleDb =
                    decibelFactor * std::log((1 + newOffset + state.EpsilonSq) / (1 + newOffset));
                if (rippleDb + offsetDb >= state.StopbandLossDb) {
                    // Newton overshoots on the steep rise; the solution may lie below the limit.
                    DesignState atStep = state;
                    valuesAtStep = ws.ElementValues;
                    atStep.OffsetFactor = newOffset;
                    atStep.RippleLossDb = rippleDb;
                    const std::optional<double> above =
                        FindOffsetAboveTarget(state, ws, bracket.Below, mismatchLimit);
                    if (!above) return tooLarge(atStep);
                    bracket.Above = *above;
                    newOffset = bracket.Middle();
                }
            }
        } else if (bracket.HasAbove()) {
            newOffset = bracket.Middle();
        } else {
            // At or past the largest realised Q, below the target: either the
            // solution lies below this offset or there is none.
            const DesignState atStep = state;
            valuesAtStep = ws.ElementValues;
            const std::optional<double> above = FindOffsetAboveTarget(state, ws, bracket.Below, perturbedOffset);
            if (!above) return tooLarge(atStep);
            bracket.Above = *above;
            newOffset = bracket.Middle();
        }

        if (newOffset < SmallestNewOffset) {
            state.OffsetFactor = MinimumQOffset;
            minimumQReached = true;
            report.ReportOutcome(Outcome::MinimumQCase, mode);
        } else {
            state.OffsetFactor = newOffset;
        }
        trialOffset = state.OffsetFactor;
        state.RippleLossDb = decibelFactor * std::log((1 + state.OffsetFactor + state.EpsilonSq) /
                                                      (1 + state.OffsetFactor));
    }

    if (!IsPrintableLadder(request, state, ws)) return stop(Outcome::BeyondPrecision);
    const double offsetDb = ComputeOffsetFigures(state);
    report.WriteOffsetParameters(state, offsetDb);
    report.WriteElementListing(request, state, ws.ElementValues);
    report.CloseReport();
    return minimumQReached ? Outcome::MinimumQCase : Outcome::Completed;
}

}  // namespace zembro
