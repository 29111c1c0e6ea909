#include "core/input_checks.h"

#include <cmath>

#include "core/response_parameters.h"

namespace zembro {

std::optional<Outcome> CheckDesignLimits(const DesignRequest& request, const DesignInputs& inputs,
                                         const DesignState& state) {
    const int order = request.Order;
    if (order < 2 || order > 10 || order % 2 != 0) return Outcome::NetworkOrderNotOffered;

    const double f1 = inputs.LowerFreqGHz;
    const double f2 = inputs.UpperFreqGHz;
    if (!std::isfinite(f1) || !std::isfinite(f2)) return Outcome::BandEdgeBeyondRange;
    if (f1 < 0 || f2 < 0) return Outcome::BandEdgeNegative;
    if (!(f2 > f1)) return Outcome::BandInverted;
    // The quasi-highpass elements scale with 1 / (F1 F2).
    if (request.Topology == Topology::QuasiHighpass && f1 == 0) return Outcome::HighpassLowerEdgeZero;

    const double high = inputs.HighZOhms;
    const double low = inputs.LowZOhms;
    if (!std::isfinite(high) || !std::isfinite(low)) return Outcome::TerminationBeyondRange;
    if (!(high > 0) || !(low > 0)) return Outcome::TerminationNotPositive;
    if (high == low) return Outcome::TerminationsEqual;
    // The ladder is built from the low-impedance end up to ImpedanceRatio: with
    // the terminations the wrong way round it would not match the printed ones.
    if (high < low) return Outcome::TerminationsSwapped;

    const DesignMode mode = DecideMode(request);
    // The offset modes need an offset below the mismatch loss of the terminations:
    // the same expression as EpsilonSq's numerator, so the two cannot disagree.
    const double mismatch = MismatchFactor(state.ImpedanceRatio);
    if (mode == DesignMode::ManualPlacement && !(ReadOffset(request.OffsetUnit, inputs.Offset).Factor < mismatch)) {
        return Outcome::OffsetTooLarge;
    }
    if (mode == DesignMode::AutomaticAbsorption) {
        if (!(AutomaticStartOffset < mismatch)) return Outcome::TerminationsTooClose;
        const double element = inputs.LoadElement;
        if (!std::isfinite(element)) return Outcome::LoadElementBeyondRange;
        // A negative inductance or capacitance is no load to absorb; -0 is 0.
        if (element < 0) return Outcome::LoadElementNegative;
        // The shunt inductance and the series capacitance divide their termination.
        const bool divides = request.LoadType == LoadType::PRL || request.LoadType == LoadType::SRC;
        if (divides && element == 0) return Outcome::LoadElementZero;
        if (!std::isfinite(state.RequestedLoadQ)) return Outcome::LoadElementBeyondRange;
    }

    // What double precision cannot carry: a band or ratio that overflows, a
    // band or ratio so narrow that the ripple factor vanishes.
    const double derived[] = {state.CenterFreqMHz, state.FracBandwidth, state.HalfSpanSq,
                              state.MidNorm, state.ImpedanceRatio, state.StopbandLossDb,
                              state.EpsilonSq, state.PoleParam};
    for (double value : derived) {
        if (!std::isfinite(value)) return Outcome::BeyondPrecision;
    }
    if (!(state.EpsilonSq > 0) || !(state.PoleParam > 0) || !(state.HalfSpanSq > 0)) {
        return Outcome::BeyondPrecision;
    }
    if (mode == DesignMode::NoAbsorption &&
        (!std::isfinite(state.RippleLossDb) || !std::isfinite(state.RippleVswr))) {
        return Outcome::BeyondPrecision;
    }
    if (mode != DesignMode::NoAbsorption && !std::isfinite(state.ZeroParam)) return Outcome::BeyondPrecision;
    return std::nullopt;
}

}  // namespace zembro
