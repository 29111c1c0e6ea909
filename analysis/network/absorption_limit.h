#pragma once

// How close an absorbing design comes to what any lossless matching network
// could do with its load, and, when the load is too large for the order, how
// large a load the order can take and which order would take this one.

#include <optional>
#include <string>

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"

namespace zembro {

// The gain-bandwidth bound on matching a resistance with one reactive element
// over a band with a constant reflection: the smallest largest-in-band
// |Gamma| that any lossless network can reach, and its VSWR.
struct GainBandwidthBound {
    double Gamma = 0;
    double Vswr = 0;
};

// The bound for a load of resistanceOhms with an inductance (nH: SRL, PRL) or
// a capacitance (pF: SRC, PRC) in series or across it, over f1GHz to f2GHz.
// Nothing when the figures are no load or no band (resistance not above 0, an
// element below 0, not 0 <= f1 < f2, or any of them not finite).
std::optional<GainBandwidthBound> BodeFanoBound(LoadType load, double resistanceOhms, double element,
                                                double f1GHz, double f2GHz);

// The limit beside the automatic design: the bound for the request's load (a
// series load on the low-impedance termination, a shunt load across the
// high-impedance one) over the band, and the design's own largest in-band
// reflection when the design was completed.
struct AbsorptionLimit {
    GainBandwidthBound Bound;
    std::optional<GainBandwidthBound> Design;
};
std::optional<AbsorptionLimit> ComputeAbsorptionLimit(const DesignRequest& request, const DesignInputs& inputs,
                                                      const DesignState& state,
                                                      Outcome outcome);

// The largest Q that the element at the load's end can realise with the
// state's band, terminations and load side (AbsorbSign) at halfOrder, over
// every offset between the smallest and the mismatch loss, and the
// OffsetFactor that realises it. Q is read as RequestedLoadQ reads it: a series load's
// reactance over its resistance, a shunt load's resistance over its reactance. Nothing when no offset gives a ladder in range.
struct AbsorbableQ {
    double Q = 0;
    double OffsetFactor = 0;
};
std::optional<AbsorbableQ> LargestAbsorbableQ(const DesignState& state, int halfOrder);

// The smallest order N of 2 to 10 at which the automatic search absorbs the
// requested load, or nothing when none does.
std::optional<int> SmallestAbsorbingOrder(const DesignState& state);

// When the automatic search ended with DesiredQTooLarge: what this order can
// absorb and which order would absorb the requested load.
struct QTooLargeAdvice {
    std::optional<AbsorbableQ> Largest;  // the largest Q the ladder realises at the state's order
    std::optional<int> SmallestOrder;    // 2..10, or nothing
    // The largest load Q the automatic search absorbs at the state's order: a
    // little below Largest->Q, since the search aims 1e-4 above the load's Q
    // and stops within its tolerance. Nothing where the search absorbs no load.
    std::optional<double> LargestLoadQ;
    // The largest load element (nH or pF) in the hint's digits that the search
    // absorbs, the digit beyond it refused: a value the user can type as shown.
    std::optional<double> LargestLoadElement;
};
QTooLargeAdvice AdviseOnQTooLarge(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state);

// The advice in words, one hint for every window that shows it: the load's
// Q, the largest Q this order absorbs in this band (and its element) and the
// smallest order that absorbs the load; where no order up to 10 does, what
// can: a narrower band (a Chebyshev ladder absorbs a larger Q the narrower
// its band) or a load of lower Q. A wider band never helps an absorption.
std::string QTooLargeAdviceText(const QTooLargeAdvice& advice, const DesignRequest& request,
                                const DesignState& state);

// The load element, nH for SRL and PRL or pF for SRC and PRC, whose Q in the
// request's band and terminations is q: the inverse of the load's Q, taken at
// the band centre f0 for the quasi-lowpass loads (SRL, PRC) and at F1 F2 / f0
// for the quasi-highpass ones (SRC, PRL).
double LoadElementOfQ(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state, double q);

}  // namespace zembro
