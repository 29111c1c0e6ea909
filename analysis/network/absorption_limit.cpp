#include "analysis/network/absorption_limit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "analysis/network/network_analysis.h"
#include "core/design_inputs.h"
#include "core/response_parameters.h"
#include "core/units.h"
#include "synthesis/absorption_search.h"
#include "synthesis/golden_section.h"
#include "synthesis/offset_pass.h"
#include "synthesis/workspace.h"

namespace zembro {

namespace {

// The Bode-Fano integrals for a resistance R with one reactive element, Gamma
// the reflection any lossless matching network presents to the load:
//
//   series R-L:  integral over 0..inf of        ln(1/|Gamma|) d omega <= pi R / L
//   shunt R-C:   integral over 0..inf of        ln(1/|Gamma|) d omega <= pi / (R C)
//   series R-C:  integral over 0..inf of omega^-2 ln(1/|Gamma|) d omega <= pi R C
//   shunt R-L:   integral over 0..inf of omega^-2 ln(1/|Gamma|) d omega <= pi L / R
//
// The best use of the integral is |Gamma| = 1 outside the band and a constant
// |Gamma| = G inside omega1..omega2. The band's integral of d omega is
// omega2 - omega1, that of omega^-2 d omega is 1/omega1 - 1/omega2 =
// (omega2 - omega1) / (omega1 omega2), which turns each into a bound on G:
//
//   series R-L:  ln(1/G) <= pi R / (L (omega2 - omega1))
//   shunt R-C:   ln(1/G) <= pi / (R C (omega2 - omega1))
//   series R-C:  ln(1/G) <= pi R C omega1 omega2 / (omega2 - omega1)
//   shunt R-L:   ln(1/G) <= pi L omega1 omega2 / (R (omega2 - omega1))
//
// so G >= exp(-bound). Omega in rad/s, R in ohms, L in henry, C in farad.
// Check case: series 15 ohm and 0.5 pF over 8 to 18 GHz: pi 15 0.5e-12 (2 pi 14.4e9) = 2.1318, so
// G >= 0.1186 and the VSWR >= 1.269.
double FanoExponent(LoadType load, double r, double element, double omega1, double omega2) {
    using units::FaradPerPicofarad;
    using units::HenryPerNanohenry;
    const double width = omega2 - omega1;
    switch (load) {
    case LoadType::SRL: return Pi * r / (element * HenryPerNanohenry * width);
    case LoadType::PRC: return Pi / (r * element * FaradPerPicofarad * width);
    case LoadType::SRC: return Pi * r * element * FaradPerPicofarad * omega1 * (omega2 / width);
    case LoadType::PRL: return Pi * element * HenryPerNanohenry * omega1 * (omega2 / width) / r;
    }
    return 0;
}

// The offset of the minimum-Q design: below it a ladder realises no smaller
// Q; the smallest offset the search ever tries.
constexpr double SmallestOffset = AbsorptionSearch::MinimumQOffset;

// The realised Q of one offset pass: the element at the load's end, the first
// (series) branch for a series load, the last (shunt) branch times the
// high-impedance termination for a shunt load. Nothing when the pass leaves the
// range of element values.
class QCurve {
public:
    QCurve(const DesignState& state, int halfOrder) : state_(state) {
        state_.HalfOrder = halfOrder;
        // Every reflection zero on the load's side, as the search places them.
        for (int k = 1; k <= halfOrder + 1; ++k) state_.ZeroSide[static_cast<std::size_t>(k)] = state_.AbsorbSign;
    }

    double At(double offset) {
        state_.OffsetFactor = offset;
        ComputeOffsetResponse(state_);
        if (RunOffsetPass(state_, ws_)) return -std::numeric_limits<double>::infinity();
        const double q = RealizedQ(ws_.ElementValues, state_.HalfOrder, state_.AbsorbSign);
        return std::isfinite(q) ? q : -std::numeric_limits<double>::infinity();
    }

private:
    DesignState state_;
    SynthesisWorkspace ws_;
};

}  // namespace

std::optional<GainBandwidthBound> BodeFanoBound(LoadType load, double resistanceOhms, double element,
                                                double f1GHz, double f2GHz) {
    const bool finite = std::isfinite(resistanceOhms) && std::isfinite(element) && std::isfinite(f1GHz) &&
                        std::isfinite(f2GHz);
    if (!finite || !(resistanceOhms > 0) || element < 0 || f1GHz < 0 || !(f2GHz > f1GHz)) return std::nullopt;
    const double omega1 = 2 * Pi * f1GHz * units::HzPerGhz;
    const double omega2 = 2 * Pi * f2GHz * units::HzPerGhz;
    // An element of 0 leaves a bare resistance (series L, shunt C: no bound) or
    // an open or short circuit (series C, shunt L: nothing passes); the
    // exponent is then infinite or 0, as the limits say.
    const double exponent = FanoExponent(load, resistanceOhms, element, omega1, omega2);
    const double gamma = std::isnan(exponent) ? 1 : std::exp(-exponent);
    return GainBandwidthBound{gamma, VswrOfReflection(gamma)};
}

std::optional<AbsorptionLimit> ComputeAbsorptionLimit(const DesignRequest& request, const DesignInputs& inputs,
                                                      const DesignState& state,
                                                      Outcome outcome) {
    if (DecideMode(request) != DesignMode::AutomaticAbsorption) return std::nullopt;
    const double r = IsSeriesLoad(request.LoadType) ? inputs.LowZOhms : inputs.HighZOhms;
    const double element = IsInductiveLoad(request.LoadType) ? state.AbsorbL : state.AbsorbC;
    const std::optional<GainBandwidthBound> bound = BodeFanoBound(
        request.LoadType, r, element, state.LowerFreqMHz / units::MhzPerGhz, state.UpperFreqMHz / units::MhzPerGhz);
    if (!bound) return std::nullopt;
    AbsorptionLimit limit{*bound, std::nullopt};
    if (IsCompleted(outcome)) {
        const double gamma = DesignedWorstReflection(request, state);
        limit.Design = GainBandwidthBound{gamma, VswrOfReflection(gamma)};
    }
    return limit;
}

std::optional<AbsorbableQ> LargestAbsorbableQ(const DesignState& state, int halfOrder) {
    // At the mismatch loss no ripple is left: the offsets lie below it.
    const double limit = MismatchFactor(state.ImpedanceRatio);
    if (!(limit > SmallestOffset) || halfOrder < 1 || halfOrder > MaximumHalfOrder) return std::nullopt;
    QCurve curve(state, halfOrder);

    // The scan: geometric steps from the smallest offset to a hundredth of the
    // mismatch loss, where the realised Q still changes on a logarithmic scale,
    // then even steps up to just below the mismatch loss. The realised Q rises
    // to a largest value and falls again, and passes may leave the range on
    // the way; the scan finds the highest ground whatever its shape.
    std::vector<double> offsets;
    const double knee = limit / 100;
    constexpr int GeometricSteps = 80;
    constexpr int EvenSteps = 240;
    if (knee > SmallestOffset) {
        for (int i = 0; i < GeometricSteps; ++i) {
            offsets.push_back(SmallestOffset * std::pow(knee / SmallestOffset, double(i) / GeometricSteps));
        }
    }
    const double start = std::max(knee, SmallestOffset);
    const double end = limit * (1 - 1e-9);
    for (int i = 0; i <= EvenSteps; ++i) offsets.push_back(start + (end - start) * i / EvenSteps);

    std::vector<double> q(offsets.size());
    std::size_t best = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        q[i] = curve.At(offsets[i]);
        if (q[i] > q[best]) best = i;
    }
    if (!std::isfinite(q[best])) return std::nullopt;

    // The refinement: a golden-section search of the steps either side of the
    // highest point, down to a width of 1e-13 of the mismatch loss, where the
    // realised Q is flat to within rounding.
    double a = offsets[best == 0 ? 0 : best - 1];
    double b = offsets[best + 1 == offsets.size() ? best : best + 1];
    AbsorbableQ found{q[best], offsets[best]};
    GoldenSectionSearch(
        a, b, 1e-13 * limit, 200, [&](double offset) { return curve.At(offset); },
        [&](double offset, double value) {
            if (value > found.Q) found = {value, offset};
            return false;
        });
    return found;
}

namespace {

// Whether the automatic search absorbs a load of Q q at the state's order: its
// cycles as a design runs them, from the same start.
bool SearchAbsorbs(const DesignState& state, double q) {
    DesignState s = state;
    s.RequestedLoadQ = q;
    SynthesisWorkspace ws;
    AbsorptionSearch search(s, ws);
    for (;;) {
        switch (search.RunCycle()) {
        case AbsorptionSearch::CycleEnd::Stepped:
        case AbsorptionSearch::CycleEnd::SteppedToMinimumQ: continue;
        case AbsorptionSearch::CycleEnd::Converged: return true;
        default: return false;
        }
    }
}

// The largest load Q the search absorbs, between a load it absorbs and one it
// refuses: the search aims 1e-4 above the load's Q, so the largest realisable
// Q itself is refused and a load 1e-4 below it is about the edge.
std::optional<double> LargestSearchedQ(const DesignState& state, double largestRealised) {
    double refused = largestRealised;
    if (SearchAbsorbs(state, refused)) return refused;
    double absorbed = largestRealised / AbsorptionSearch::TargetScale * (1 - 1e-3);
    for (int tries = 0; !SearchAbsorbs(state, absorbed); ++tries) {
        if (tries == 8) return std::nullopt;
        refused = absorbed;
        absorbed *= 0.9;
    }
    while (refused / absorbed - 1 > 1e-13) {
        const double middle = (absorbed + refused) / 2;
        (SearchAbsorbs(state, middle) ? absorbed : refused) = middle;
    }
    return absorbed;
}

// A figure as the hints show it: the given decimals, or six significant
// digits where it is huge.
std::string HintNumber(double value, int decimals) {
    char text[64];
    if (std::abs(value) >= 1e6) {
        std::snprintf(text, sizeof text, "%.6g", value);
    } else {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    }
    return text;
}

// One unit of the last digit HintNumber shows of value.
double HintStep(double value, int decimals) {
    if (std::abs(value) >= 1e6) return std::pow(10.0, std::floor(std::log10(std::abs(value))) - 5);
    return std::pow(10.0, -decimals);
}

// The figure as the hint shows it and a user types it back.
double AsShown(double value, int decimals) { return std::strtod(HintNumber(value, decimals).c_str(), nullptr); }

constexpr int ElementDecimals = 4;
constexpr int QDecimals = 3;

// The largest load element in the hint's digits that the search absorbs, from
// the element of the largest load Q: a series L or shunt C grows with its Q,
// a series C or shunt L shrinks.
std::optional<double> LargestShownElement(const DesignRequest& request, const DesignState& state, double loadQ,
                                          double element) {
    if (!(element > 0) || !std::isfinite(element)) return std::nullopt;
    const bool growsWithQ = request.LoadType == LoadType::SRL || request.LoadType == LoadType::PRC;
    const double step = HintStep(element, ElementDecimals);
    const double towardsLargerQ = growsWithQ ? 1 : -1;
    auto qOf = [&](double e) { return growsWithQ ? loadQ * (e / element) : loadQ * (element / e); };
    auto shown = [&](double k) { return AsShown(k * step, ElementDecimals); };
    auto absorbs = [&](double e) { return e > 0 && SearchAbsorbs(state, qOf(e)); };
    double k = growsWithQ ? std::floor(element / step) : std::ceil(element / step);
    constexpr int MostSteps = 64;
    if (absorbs(shown(k))) {
        for (int i = 0; i < MostSteps && absorbs(shown(k + towardsLargerQ)); ++i) k += towardsLargerQ;
        return shown(k);
    }
    for (int i = 0; i < MostSteps; ++i) {
        k -= towardsLargerQ;
        if (absorbs(shown(k))) return shown(k);
    }
    return std::nullopt;
}

// A Q as the hint shows it, rounded down: a load of the Q shown is absorbed.
std::string ShownQBelow(double q) {
    const double step = HintStep(q, QDecimals);
    return HintNumber(std::floor(q / step) * step, QDecimals);
}

}  // namespace

std::optional<int> SmallestAbsorbingOrder(const DesignState& state) {
    for (int order = 2; order <= 10; order += 2) {
        DesignState atOrder = state;
        atOrder.HalfOrder = order / 2;
        if (SearchAbsorbs(atOrder, state.RequestedLoadQ)) return order;
    }
    return std::nullopt;
}

QTooLargeAdvice AdviseOnQTooLarge(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state) {
    QTooLargeAdvice advice;
    advice.Largest = LargestAbsorbableQ(state, state.HalfOrder);
    advice.SmallestOrder = SmallestAbsorbingOrder(state);
    if (advice.Largest) advice.LargestLoadQ = LargestSearchedQ(state, advice.Largest->Q);
    if (advice.LargestLoadQ) {
        advice.LargestLoadElement = LargestShownElement(
            request, state, *advice.LargestLoadQ, LoadElementOfQ(request, inputs, state, *advice.LargestLoadQ));
    }
    return advice;
}

std::string QTooLargeAdviceText(const QTooLargeAdvice& advice, const DesignRequest& request,
                                const DesignState& state) {
    const std::string order = "N=" + std::to_string(request.Order);
    std::string text = "The requested load has Q " + HintNumber(state.RequestedLoadQ, QDecimals) + ".";
    if (advice.LargestLoadQ) {
        text += " The largest load Q that " + order + " absorbs in this band is " + ShownQBelow(*advice.LargestLoadQ);
        if (advice.LargestLoadElement) {
            text += " (" + HintNumber(*advice.LargestLoadElement, ElementDecimals) +
                    (IsInductiveLoad(request.LoadType) ? " nH)" : " pF)");
        }
        text += ".";
    } else {
        text += " " + order + " absorbs no load of this kind in this band.";
    }
    if (advice.SmallestOrder) {
        text += " N=" + std::to_string(*advice.SmallestOrder) + " absorbs the requested load.";
    } else {
        text += " No order up to 10 absorbs the requested load: a narrower band or a load of lower Q may be.";
    }
    return text;
}

double LoadElementOfQ(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state, double q) {
    const double rLow = inputs.LowZOhms;
    const double rHigh = inputs.HighZOhms;
    const double centre = 2 * Pi * state.CenterFreqMHz * units::HzPerMhz;  // omega0, rad/s
    // The geometric band centre omega1 omega2 / omega0, where the quasi-highpass loads are read.
    const double geometric = centre * state.LowerEdgeNorm * state.UpperEdgeNorm;
    using units::NanohenryPerHenry;
    using units::PicofaradPerFarad;
    switch (request.LoadType) {
    case LoadType::SRL: return q * rLow / centre * NanohenryPerHenry;      // Q = omega0 L / R
    case LoadType::PRL: return rHigh / (geometric * q) * NanohenryPerHenry;  // Q = R / (omega L)
    case LoadType::SRC: return 1 / (geometric * rLow * q) * PicofaradPerFarad;  // Q = 1 / (omega C R)
    case LoadType::PRC: return q / (centre * rHigh) * PicofaradPerFarad;        // Q = omega0 C R
    }
    return 0;
}

}  // namespace zembro
