#include "analysis/absorption_limit.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis/network_analysis.h"
#include "core/number_parsing.h"
#include "core/response_parameters.h"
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
    const double pi = std::numbers::pi;
    const double width = omega2 - omega1;
    switch (load) {
    case LoadType::SRL: return pi * r / (element * 1e-9 * width);
    case LoadType::PRC: return pi / (r * element * 1e-12 * width);
    case LoadType::SRC: return pi * r * element * 1e-12 * omega1 * (omega2 / width);
    case LoadType::PRL: return pi * element * 1e-9 * omega1 * (omega2 / width) / r;
    }
    return 0;
}

// The first pass's offset of the minimum-Q design: below it a ladder realises
// no smaller Q; the smallest offset the search ever tries.
constexpr double SmallestOffset = 1e-10;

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
        const int n = state_.HalfOrder;
        const double q = state_.AbsorbSign < 0
                             ? ws_.ElementValues[1]
                             : ws_.ElementValues[static_cast<std::size_t>(2 * n)] *
                                   ws_.ElementValues[static_cast<std::size_t>(2 * n + 1)];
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
    const double omega1 = 2 * std::numbers::pi * f1GHz * 1e9;
    const double omega2 = 2 * std::numbers::pi * f2GHz * 1e9;
    // An element of 0 leaves a bare resistance (series L, shunt C: no bound) or
    // an open or short circuit (series C, shunt L: nothing passes); the
    // exponent is then infinite or 0, as the limits say.
    const double exponent = FanoExponent(load, resistanceOhms, element, omega1, omega2);
    const double gamma = std::isnan(exponent) ? 1 : std::exp(-exponent);
    return GainBandwidthBound{gamma, VswrOfReflection(gamma)};
}

std::optional<AbsorptionLimit> ComputeAbsorptionLimit(const DesignRequest& request, const DesignState& state,
                                                      Outcome outcome) {
    if (DecideMode(request) != DesignMode::AutomaticAbsorption) return std::nullopt;
    const bool series = request.LoadType == LoadType::SRL || request.LoadType == LoadType::SRC;
    const double r = ParseLeadingNumber(series ? request.LowZText : request.HighZText);
    const double element = IsInductiveLoad(request.LoadType) ? state.AbsorbL : state.AbsorbC;
    const std::optional<GainBandwidthBound> bound =
        BodeFanoBound(request.LoadType, r, element, state.LowerFreqMHz / 1000, state.UpperFreqMHz / 1000);
    if (!bound) return std::nullopt;
    AbsorptionLimit limit{*bound, std::nullopt};
    if (IsCompleted(outcome)) {
        const double gamma = DesignedWorstReflection(request, state);
        limit.Design = GainBandwidthBound{gamma, VswrOfReflection(gamma)};
    }
    return limit;
}

std::optional<AbsorbableQ> LargestAbsorbableQ(const DesignState& state, int halfOrder) {
    const double r = state.ImpedanceRatio;
    // At the mismatch loss no ripple is left: the offsets lie below it.
    const double limit = (r - 1) * (r - 1) / (4 * r);
    if (!(limit > SmallestOffset) || halfOrder < 1 || halfOrder > 5) return std::nullopt;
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
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - ratio * (b - a);
    double x2 = a + ratio * (b - a);
    double q1 = curve.At(x1);
    double q2 = curve.At(x2);
    for (int i = 0; i < 200 && (b - a) > 1e-13 * limit; ++i) {
        if (q1 < q2) {
            a = x1;
            x1 = x2;
            q1 = q2;
            x2 = a + ratio * (b - a);
            q2 = curve.At(x2);
        } else {
            b = x2;
            x2 = x1;
            q2 = q1;
            x1 = b - ratio * (b - a);
            q1 = curve.At(x1);
        }
        if (q1 > found.Q) found = {q1, x1};
        if (q2 > found.Q) found = {q2, x2};
    }
    return found;
}

std::optional<int> SmallestAbsorbingOrder(const DesignState& state) {
    for (int order = 2; order <= 10; order += 2) {
        const std::optional<AbsorbableQ> largest = LargestAbsorbableQ(state, order / 2);
        if (largest && largest->Q >= state.LoadQ) return order;
    }
    return std::nullopt;
}

QTooLargeAdvice AdviseOnQTooLarge(const DesignRequest& request, const DesignState& state) {
    QTooLargeAdvice advice;
    advice.Largest = LargestAbsorbableQ(state, state.HalfOrder);
    advice.SmallestOrder = SmallestAbsorbingOrder(state);
    if (advice.Largest) advice.LargestLoadElement = LoadElementOfQ(request, state, advice.Largest->Q);
    return advice;
}

double LoadElementOfQ(const DesignRequest& request, const DesignState& state, double q) {
    const double rLow = ParseLeadingNumber(request.LowZText);
    const double rHigh = ParseLeadingNumber(request.HighZText);
    const double two_pi = 2 * std::numbers::pi;
    const double centre = two_pi * state.CenterFreqMHz * 1e6;  // omega0, rad/s
    // The geometric band centre omega1 omega2 / omega0, where the quasi-highpass loads are read.
    const double geometric = centre * state.LowerEdgeNorm * state.UpperEdgeNorm;
    switch (request.LoadType) {
    case LoadType::SRL: return q * rLow / centre * 1e9;          // Q = omega0 L / R
    case LoadType::PRL: return rHigh / (geometric * q) * 1e9;    // Q = R / (omega L)
    case LoadType::SRC: return 1 / (geometric * rLow * q) * 1e12;  // Q = 1 / (omega C R)
    case LoadType::PRC: return q / (centre * rHigh) * 1e12;        // Q = omega0 C R
    }
    return 0;
}

}  // namespace zembro
