#include "analysis/build/lossy_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/units.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

constexpr double Infinity = std::numeric_limits<double>::infinity();



// A series capacitor or a shunt inductor: open, or a short across the line, at DC.
bool BlocksAtDc(const Branch& b) { return (b.Kind == 'L') == (b.Placement == BranchPlacement::Shunt); }

// The lossy ladder at one frequency with a perfectly open series branch or a
// short across the line: nothing passes, everything is reflected.
LossyResponse Blocked(double frequencyGHz) {
    LossyResponse r;
    r.FrequencyGHz = frequencyGHz;
    r.InsertionLossDb = Infinity;
    r.ReflectionLow = r.ReflectionHigh = 1;
    return r;
}

}  // namespace

Complex LossyImmittance(const Branch& b, const QualityFactors& q, double omega) {
    const double r = 1 / q.For(b.Kind);  // the series resistance over the reactance's magnitude
    const double si = SiValue(b);
    if (omega == 0) {
        if (BlocksAtDc(b)) return {Infinity, Infinity};
        return {0, 0};  // a series inductor is a short, a shunt capacitor open
    }
    // The component's reactance magnitude x and its impedance x (r + j) for an
    // inductor, x (r - j) for a capacitor; a shunt branch takes its inverse,
    // (r -+ j) / (x (1 + r^2)).
    if (b.Kind == 'L') {
        const double x = omega * si;
        if (b.Placement == BranchPlacement::Series) return {x * r, x};
        const double y = 1 / (x * (1 + r * r));
        return {y * r, -y};
    }
    const double x = 1 / (omega * si);
    if (b.Placement == BranchPlacement::Series) return {x * r, -x};
    const double y = 1 / (x * (1 + r * r));
    return {y * r, y};
}

std::vector<double> InBandFrequenciesGHz(double f1GHz, double f2GHz, int points) {
    const int count = std::max(points, 1);
    std::vector<double> f(static_cast<std::size_t>(count), f1GHz);
    for (int i = 1; i < count; ++i) f[static_cast<std::size_t>(i)] = f1GHz + (f2GHz - f1GHz) * i / (count - 1);
    if (count > 1) f.back() = f2GHz;
    return f;
}

BandTermination ResistiveBandTermination(double sourceOhms, double loadOhms, double f1GHz, double f2GHz,
                                         int points) {
    BandTermination band;
    band.SourceOhms = sourceOhms;
    band.FrequenciesGHz = InBandFrequenciesGHz(f1GHz, f2GHz, points);
    band.LoadOhms.assign(band.FrequenciesGHz.size(), Complex{loadOhms, 0});
    return band;
}

BandTermination DesignBandTermination(const Network& network, const DesignState& state) {
    return ResistiveBandTermination(network.SourceOhms, network.LoadOhms, state.LowerFreqMHz / units::MhzPerGhz,
                                    state.UpperFreqMHz / units::MhzPerGhz);
}

LossyResponse AnalyseLossyNetwork(const Network& network, const QualityFactors& q, double frequencyGHz) {
    return AnalyseLossyNetwork(network, q, frequencyGHz, network.SourceOhms, Complex{network.LoadOhms, 0});
}

LossyResponse AnalyseLossyNetwork(const Network& network, const QualityFactors& q, double frequencyGHz,
                                  double rs, Complex load) {
    const double omega = AngularFrequency(frequencyGHz);
    if (omega == 0 && std::any_of(network.Branches.begin(), network.Branches.end(), BlocksAtDc)) {
        return Blocked(frequencyGHz);
    }
    // From the load towards the source with a unit current into the load:
    // a series branch adds z I to the voltage, a shunt branch y V to the
    // current, and each dissipates in its resistive part.
    Complex v = load;
    Complex i{1, 0};
    double dissipated = 0;
    for (auto b = network.Branches.rbegin(); b != network.Branches.rend(); ++b) {
        const Complex x = LossyImmittance(*b, q, omega);
        if (b->Placement == BranchPlacement::Series) {
            dissipated += x.real() * std::norm(i);
            v += x * i;
        } else {
            dissipated += x.real() * std::norm(v);
            i += x * v;
        }
    }
    // The source's EMF is v + rs i; it offers |emf|^2 / (4 rs).
    const Complex emf = v + rs * i;
    const double available = std::norm(emf) / (4 * rs);
    LossyResponse r;
    r.FrequencyGHz = frequencyGHz;
    r.TransducerGain = load.real() / available;
    r.InsertionLossDb = -10 * std::log10(r.TransducerGain);
    r.ReflectionLow = std::abs(v - rs * i) / std::abs(emf);
    r.DissipatedFraction = dissipated / available;
    // From the source towards the load, with a unit current into the source
    // resistance: what port 2 sees, its impedance v2 / i2.
    Complex v2{rs, 0};
    Complex i2{1, 0};
    for (const Branch& b : network.Branches) {
        const Complex x = LossyImmittance(b, q, omega);
        if (b.Placement == BranchPlacement::Series) {
            v2 += x * i2;
        } else {
            i2 += x * v2;
        }
    }
    r.ReflectionHigh = std::abs(v2 - std::conj(load) * i2) / std::abs(v2 + load * i2);
    r.ReturnLossLowDb = -20 * std::log10(r.ReflectionLow);
    r.ReturnLossHighDb = -20 * std::log10(r.ReflectionHigh);
    return r;
}

InBandFigures AnalyseInBand(const Network& network, const QualityFactors& q, const BandTermination& band) {
    InBandFigures figures;
    figures.WorstReturnLossLowDb = figures.WorstReturnLossHighDb = Infinity;
    figures.MaxInsertionLossDb = -Infinity;
    const std::size_t count = std::min(band.FrequenciesGHz.size(), band.LoadOhms.size());
    for (std::size_t k = 0; k < count; ++k) {
        const LossyResponse r =
            AnalyseLossyNetwork(network, q, band.FrequenciesGHz[k], band.SourceOhms, band.LoadOhms[k]);
        figures.WorstReturnLossLowDb = WorseSmaller(figures.WorstReturnLossLowDb, r.ReturnLossLowDb);
        figures.WorstReturnLossHighDb = WorseSmaller(figures.WorstReturnLossHighDb, r.ReturnLossHighDb);
        figures.MaxInsertionLossDb = WorseLarger(figures.MaxInsertionLossDb, r.InsertionLossDb);
        figures.MaxDissipatedFraction = WorseLarger(figures.MaxDissipatedFraction, r.DissipatedFraction);
    }
    figures.WorstReturnLossDb = WorseSmaller(figures.WorstReturnLossLowDb, figures.WorstReturnLossHighDb);
    return figures;
}

}  // namespace zembro
