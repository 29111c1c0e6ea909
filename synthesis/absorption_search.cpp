#include "synthesis/absorption_search.h"

#include <cmath>

#include "core/hyperbolic.h"
#include "core/response_parameters.h"
#include "synthesis/golden_section.h"
#include "synthesis/offset_pass.h"

namespace zembro {

namespace {

constexpr double PerturbationRatio = 1.0001;  // perturbed offset over base offset
constexpr double RelativeStep = 0.0001;       // PerturbationRatio - 1, in the slope

}  // namespace

AbsorptionSearch::AbsorptionSearch(const DesignState& derived, SynthesisWorkspace& ws)
    : state_(derived),
      ws_(ws),
      decibelFactor_(DecibelFactor()),
      targetQ_(AbsorptionTargetQ(derived)),
      trialOffset_(AutomaticStartOffset) {
    state_.OffsetFactor = trialOffset_;
    for (int k = 1; k <= state_.HalfOrder + 1; ++k) state_.ZeroSide[k] = state_.AbsorbSign;
    ws_.Search = SearchRecord{};
}

bool AbsorptionSearch::MeetsTarget(double target, double realizedQ) {
    return std::fabs((target - realizedQ) / target) < Tolerance;
}

std::optional<double> AbsorptionSearch::Pass() {
    ComputeOffsetResponse(state_);
    ++ws_.Search.PassCount;
    if (RunOffsetPass(state_, ws_)) return std::nullopt;
    return RealizedQ(ws_.ElementValues, state_.HalfOrder, state_.AbsorbSign);
}

// The residual of the perturbed pass over the slope between the two, added to
// the base offset.
double AbsorptionSearch::NewtonOffset() const {
    return trialOffset_ + RelativeStep * trialOffset_ * (targetQ_ - qAtPerturbed_) / (qAtPerturbed_ - qAtBase_);
}

AbsorptionSearch::LossTest AbsorptionSearch::TestLoss(double offset) const {
    const double offsetDb = decibelFactor_ * std::log(1 + offset);
    const double rippleDb = decibelFactor_ * std::log((1 + offset + state_.EpsilonSq) / (1 + offset));
    return {rippleDb, rippleDb + offsetDb >= state_.StopbandLossDb};
}

AbsorptionSearch::CycleEnd AbsorptionSearch::RunCycle() {
    SearchRecord& record = ws_.Search;
    if (record.CycleCount == MaximumSearchCycles) return CycleEnd::NotConverged;

    std::optional<double> q = Pass();
    if (!q) return CycleEnd::SolutionOutOfRange;
    qAtBase_ = *q;
    state_.OffsetFactor = trialOffset_ * PerturbationRatio;
    q = Pass();
    if (!q) return CycleEnd::SolutionOutOfRange;
    qAtPerturbed_ = *q;
    record.Cycles[static_cast<std::size_t>(record.CycleCount)] = {trialOffset_, qAtBase_, qAtPerturbed_};
    ++record.CycleCount;

    if (minimumQReached_ || MeetsTarget(targetQ_, qAtPerturbed_)) return CycleEnd::Converged;
    const std::optional<double> next = NextOffset();
    if (!next) return CycleEnd::DesiredQTooLarge;
    return TakeStep(*next);
}

std::optional<double> AbsorptionSearch::NextOffset() {
    // A positive slope means the rising side of the curve. There a base offset
    // that realises less than the target lies below the solution; an offset
    // that realises more lies above it, on either side.
    const double target = targetQ_;
    const double perturbedOffset = state_.OffsetFactor;
    const bool rising = qAtPerturbed_ > qAtBase_;
    if (rising && qAtBase_ < target) bracket_.Below = std::fmax(bracket_.Below, trialOffset_);
    if (qAtBase_ > target) bracket_.Above = std::fmin(bracket_.Above, trialOffset_);
    if (qAtPerturbed_ > target) bracket_.Above = std::fmin(bracket_.Above, perturbedOffset);

    if (!rising) {
        if (bracket_.HasAbove()) return bracket_.Middle();
        // At or past the largest realised Q, below the target: either the
        // solution lies below this offset or there is none.
        return CloseBracket(perturbedOffset, state_);
    }
    double newOffset = NewtonOffset();
    const bool inside = newOffset >= bracket_.Below && newOffset <= bracket_.Above;
    // Only a step from above the target leaves the bracket; it goes below the
    // base offset, so a bracket above exists. A step below the smallest offset
    // is the minimum-Q step unless a usable offset is known to realise less
    // than the target.
    const bool minimumQStep = newOffset < SmallestNewOffset && bracket_.Below < SmallestNewOffset;
    if (!inside && !minimumQStep && bracket_.HasAbove()) newOffset = bracket_.Middle();
    if (!bracket_.HasAbove() && newOffset >= SmallestNewOffset) {
        const LossTest loss = TestLoss(newOffset);
        if (loss.Fails) {
            // Newton overshoots on the steep rise; the solution may lie below
            // the mismatch limit, where the passes have no ripple left.
            DesignState atStep = state_;
            atStep.OffsetFactor = newOffset;
            atStep.RippleLossDb = loss.RippleDb;
            return CloseBracket(MismatchFactor(state_.ImpedanceRatio), atStep);
        }
    }
    return newOffset;
}

std::optional<double> AbsorptionSearch::CloseBracket(double limit, const DesignState& atStep) {
    const DesignState stepState = atStep;
    const ElementArray stepValues = ws_.ElementValues;
    const double target = targetQ_;
    std::optional<double> above;
    // The realised Q rises from the base-mode value to a largest value and
    // falls again before the mismatch limit; above some offset the passes may
    // leave the range of element values. The first offset found that realises
    // the target ends the search; down to a millionth of the interval, some 29 passes.
    GoldenSectionSearch(
        bracket_.Below, limit, 1e-6 * limit, 60,
        [&](double offset) {
            state_.OffsetFactor = offset;
            const std::optional<double> q = Pass();
            return q ? *q : -std::numeric_limits<double>::infinity();  // out of range: no usable design
        },
        [&](double offset, double q) {
            if (q >= target) above = offset;
            return above.has_value();
        });
    if (!above) {
        state_ = stepState;
        ws_.ElementValues = stepValues;
        return std::nullopt;
    }
    bracket_.Above = *above;
    return bracket_.Middle();
}

AbsorptionSearch::CycleEnd AbsorptionSearch::TakeStep(double newOffset) {
    const bool minimumQStep = newOffset < SmallestNewOffset;
    if (minimumQStep) {
        state_.OffsetFactor = MinimumQOffset;
        minimumQReached_ = true;
    } else {
        state_.OffsetFactor = newOffset;
    }
    trialOffset_ = state_.OffsetFactor;
    state_.RippleLossDb = TestLoss(state_.OffsetFactor).RippleDb;
    return minimumQStep ? CycleEnd::SteppedToMinimumQ : CycleEnd::Stepped;
}

}  // namespace zembro
