#pragma once

#include <limits>
#include <optional>

#include "core/design_state.h"
#include "synthesis/workspace.h"

namespace zembro {

// The search of the automatic absorption: with every reflection zero on the
// load's side, a Newton iteration on OffsetFactor for the offset at which the
// element at the load's end realises the target Q, AbsorptionTargetQ.
// Each cycle is a pair of offset passes a relative 0.0001 apart, whose slope
// gives the Newton step. The step is kept while it stays inside the bracket of
// offsets known to realise less and more than the target; otherwise the
// bracket is bisected, and where no offset above the target is known yet, the
// realised Q is searched for its largest value first. Works on its own copy
// of the derived parameters and on the workspace it is given, and records its
// cycles in ws.Search.
class AbsorptionSearch {
public:
    // The relative deviation of the realised Q that ends the search.
    static constexpr double Tolerance = 0.00005;
    // A Newton estimate below it is the minimum-Q step.
    static constexpr double SmallestNewOffset = 0.0005;
    // The offset of the minimum-Q design.
    static constexpr double MinimumQOffset = 1E-10;
    // The search aims slightly above the requested load's own Q.
    static constexpr double TargetScale = 1.0001;

    enum class CycleEnd {
        Stepped,             // a new offset for the next cycle
        SteppedToMinimumQ,   // the minimum-Q step: one more cycle at MinimumQOffset
        Converged,           // the design is the perturbed pass's
        SolutionOutOfRange,  // a pass left the range of element values
        DesiredQTooLarge,    // no offset realises the target
        NotConverged,        // the bound on cycles was reached
    };

    // Sets up the search: its target, the zero sides and the first offset,
    // AutomaticStartOffset.
    AbsorptionSearch(const DesignState& derived, SynthesisWorkspace& ws);

    // One cycle: the pair of passes at the trial offset, the end test and the
    // step. After DesiredQTooLarge the state and the ladder are those of the
    // step that found it.
    CycleEnd RunCycle();

    bool MinimumQReached() const { return minimumQReached_; }
    // The design's parameters at the search's last step: its offset, the
    // response of that offset and the zero sides of the load's side.
    const DesignState& State() const { return state_; }

    // The end test of a cycle, strict: the realised Q within the tolerance of the target.
    static bool MeetsTarget(double target, double realizedQ);

private:
    // Offsets known to realise less (Below) and more (Above) than the target.
    struct Bracket {
        double Below = 0;
        double Above = std::numeric_limits<double>::infinity();
        bool HasAbove() const { return Above < std::numeric_limits<double>::infinity(); }
        double Middle() const { return (Below + Above) / 2; }
    };

    // The loss test with EpsilonSq of the perturbed pass: the passband loss
    // the offset would give, offset plus ripple, reaches the loss at zero frequency.
    struct LossTest {
        double RippleDb;
        bool Fails;
    };
    LossTest TestLoss(double offset) const;

    // One pass at the current OffsetFactor: the realised Q, or nothing when an
    // element value is out of range.
    std::optional<double> Pass();
    double NewtonOffset() const;
    // The offset of the next cycle; nothing when no offset realises the target.
    std::optional<double> NextOffset();
    // Searches (below, limit) for an offset that realises the target and, when
    // found, bisects the bracket it closes; otherwise restores `atStep` and the
    // ladder of the step and returns nothing.
    std::optional<double> CloseBracket(double limit, const DesignState& atStep);
    CycleEnd TakeStep(double newOffset);

    DesignState state_;
    SynthesisWorkspace& ws_;
    double decibelFactor_;
    double targetQ_;  // the Q the element at the load's end is to realise
    double trialOffset_;
    double qAtBase_ = 0;
    double qAtPerturbed_ = 0;
    bool minimumQReached_ = false;
    Bracket bracket_;
};

// The Q the automatic search aims at: the requested load's, scaled by TargetScale.
inline double AbsorptionTargetQ(const DesignState& state) {
    return state.RequestedLoadQ * AbsorptionSearch::TargetScale;
}

}  // namespace zembro
