#include "analysis/network/network_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/design_inputs.h"
#include "core/units.h"
#include "report/format_pattern.h"
#include "synthesis/listed_ladder.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

// The chain matrix [A B; C D] of a two-port, V1 = A V2 + B I2 and
// I1 = C V2 + D I2 with I2 leaving port 2, and its derivative with respect to
// the angular frequency (per rad/s), from which the group delay follows exactly.
struct Chain {
    Complex A{1, 0}, B{0, 0}, C{0, 0}, D{1, 0};
    Complex dA{0, 0}, dB{0, 0}, dC{0, 0}, dD{0, 0};

    // This two-port followed by `next` towards port 2; the derivative by the product rule.
    Chain Then(const Chain& n) const {
        Chain m;
        m.A = A * n.A + B * n.C;
        m.B = A * n.B + B * n.D;
        m.C = C * n.A + D * n.C;
        m.D = C * n.B + D * n.D;
        m.dA = dA * n.A + A * n.dA + dB * n.C + B * n.dC;
        m.dB = dA * n.B + A * n.dB + dB * n.D + B * n.dD;
        m.dC = dC * n.A + C * n.dA + dD * n.C + D * n.dC;
        m.dD = dC * n.B + C * n.dB + dD * n.D + D * n.dD;
        return m;
    }
};

// The branch's immittance at omega (rad/s): the impedance of a series branch,
// the admittance of a shunt one, and its derivative by omega. An inductance's
// impedance is j omega L, a capacitance's 1 / (j omega C); the admittances are
// their inverses. The branch's own value is in nH or pF.
struct Immittance {
    Complex Value;
    Complex Slope;
    // Unbounded: the branch opens the line (series) or shorts it (shunt), as a
    // series capacitor or a shunt inductor does at omega = 0 or with a value
    // of 0, or any branch whose immittance is beyond a double.
    bool Blocks;
};

Immittance BranchImmittance(const Branch& b, double omega) {
    const bool inductor = b.Kind == 'L';
    const double si = SiValue(b);
    // Series L and shunt C rise with frequency (j omega X); series C and shunt L
    // fall with it (1 / (j omega X) = -j / (omega X)).
    const bool rising = inductor == (b.Placement == BranchPlacement::Series);
    if (rising) {
        const double x = omega * si;
        if (!std::isfinite(x)) return {Complex{0, 0}, Complex{0, 0}, true};
        return {Complex{0, x}, Complex{0, si}, false};
    }
    const double x = -1 / (omega * si);
    if (!std::isfinite(x)) return {Complex{0, 0}, Complex{0, 0}, true};
    return {Complex{0, x}, Complex{0, 1 / (omega * omega * si)}, false};
}

// The ladder's chain matrix at omega by the general product of each branch's
// 2x2 matrix and its derivative; false when a branch blocks it.
bool GeneralLadderChain(const Network& network, double omega, Chain& m) {
    m = Chain{};
    for (const Branch& b : network.Branches) {
        const Immittance x = BranchImmittance(b, omega);
        if (x.Blocks) return false;
        Chain branch;
        if (b.Placement == BranchPlacement::Series) {
            branch.B = x.Value;
            branch.dB = x.Slope;
        } else {
            branch.C = x.Value;
            branch.dC = x.Slope;
        }
        m = m.Then(branch);
    }
    return true;
}

// The ladder's chain matrix at omega by its series/shunt structure; false
// when a branch blocks it. Of a lossless ladder A and D (and their slopes)
// are real, B and C imaginary: a series branch of impedance jx leaves A and C
// as they are and adds to B and D, a shunt branch of admittance jx adds to A
// and C, and each update is the general product's own operations on the
// parts that do not vanish, in its order. The two differ only in the sign of
// a zero (the general product carries +-0 in the vanishing parts, and in any
// part that cancels to 0): a figure that is not itself 0 is the same from
// either, as long as every part is finite. *finite tells whether it is.
bool StructuredLadderChain(const Network& network, double omega, Chain& m, bool* finite) {
    double a = 1, b = 0, c = 0, d = 1;      // A, Im B, Im C, D
    double da = 0, db = 0, dc = 0, dd = 0;  // their slopes by omega
    for (const Branch& branch : network.Branches) {
        const Immittance x = BranchImmittance(branch, omega);
        if (x.Blocks) return false;
        const double v = x.Value.imag();
        const double s = x.Slope.imag();
        if (branch.Placement == BranchPlacement::Series) {
            // [1 jv; 0 1]: B += A jv, D -= C v, the slopes by the product rule.
            db = (da * v + a * s) + db;
            dd = dd - (dc * v + c * s);
            b = a * v + b;
            d = d - c * v;
        } else {
            // [1 0; jv 1]: A -= B v, C += D jv.
            da = (da - db * v) - b * s;
            dc = (dc + dd * v) + d * s;
            a = a - b * v;
            c = c + d * v;
        }
    }
    m.A = {a, 0};
    m.B = {0, b};
    m.C = {0, c};
    m.D = {d, 0};
    m.dA = {da, 0};
    m.dB = {0, db};
    m.dC = {0, dc};
    m.dD = {dd, 0};
    bool all = true;
    for (double part : {a, b, c, d, da, db, dc, dd}) all = all && std::isfinite(part);
    *finite = all;
    return true;
}

// The chain matrix by the product `how` names; false when a branch blocks
// the ladder. *settled is false where the structured update's figures could
// differ from the general product's in the sign of a zero or in what is not
// finite: the caller checks its own figures then, or takes the general product.
bool LadderChain(const Network& network, double omega, ChainProduct how, Chain& m, bool* finite) {
    *finite = true;
    if (how == ChainProduct::General) return GeneralLadderChain(network, omega, m);
    return StructuredLadderChain(network, omega, m, finite);
}

// A figure of the structured update stands where it is finite and not 0:
// only a 0 could carry another sign than the general product's, and only a
// figure beyond a double could have taken another path through it.
bool Regular(double x) { return std::isfinite(x) && x != 0; }
bool Regular(Complex x) { return Regular(x.real()) && Regular(x.imag()); }

// T_n(x) by the recurrence T0 = 1, T1 = x, T(k+1) = 2x T(k) - T(k-1), for any real x.
double Chebyshev(int n, double x) {
    if (n == 0) return 1;
    double previous = 1;
    double current = x;
    for (int k = 1; k < n; ++k) {
        const double next = 2 * x * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

}  // namespace

double AngularFrequency(double frequencyGHz) { return 2 * Pi * frequencyGHz * units::HzPerGhz; }

double PrintedElementValue(double value) { return PrintedValue(value, ElementValuePattern); }

Network PrintedNetwork(const Network& network) {
    Network printed = network;
    for (Branch& b : printed.Branches) b.Value = PrintedElementValue(b.Value);
    return printed;
}

ScatteringMatrix ScatteringParameters(const Network& network, double frequencyGHz, double z1, double z2,
                                      ChainProduct how) {
    Chain m;
    bool finite = true;
    if (!LadderChain(network, AngularFrequency(frequencyGHz), how, m, &finite)) {
        // An open series branch: both ports see an open circuit.
        return {Complex{1, 0}, Complex{0, 0}, Complex{0, 0}, Complex{1, 0}, true};
    }
    const Complex den = m.A * z2 + m.B + m.C * (z1 * z2) + m.D * z1;
    const double root = std::sqrt(z1 * z2);
    const ScatteringMatrix s{(m.A * z2 + m.B - m.C * (z1 * z2) - m.D * z1) / den, 2 * root / den,
                             2.0 * (m.A * m.D - m.B * m.C) * root / den,
                             (-m.A * z2 + m.B - m.C * (z1 * z2) + m.D * z1) / den};
    if (how == ChainProduct::General ||
        (finite && Regular(den) && Regular(s.S11) && Regular(s.S21) && Regular(s.S12) && Regular(s.S22))) {
        return s;
    }
    return ScatteringParameters(network, frequencyGHz, z1, z2, ChainProduct::General);
}

ScatteringMatrix ScatteringParameters(const Network& network, double frequencyGHz, double z1, double z2) {
    return ScatteringParameters(network, frequencyGHz, z1, z2, ChainProduct::LadderUpdate);
}

double VswrOfReflection(double gamma) {
    if (gamma >= 1) return std::numeric_limits<double>::infinity();
    return (1 + gamma) / (1 - gamma);
}

NetworkResponse AnalyseNetwork(const Network& network, double frequencyGHz) {
    return AnalyseNetwork(network, frequencyGHz, ChainProduct::LadderUpdate);
}

NetworkResponse AnalyseNetwork(const Network& network, double frequencyGHz, ChainProduct how) {
    const double inf = std::numeric_limits<double>::infinity();
    NetworkResponse r;
    r.FrequencyGHz = frequencyGHz;
    Chain m;
    bool finite = true;
    if (!LadderChain(network, AngularFrequency(frequencyGHz), how, m, &finite)) {
        r.Blocked = true;
        r.LossFunction = inf;
        r.InsertionLossDb = inf;
        r.ReflectionLow = r.ReflectionHigh = 1;
        r.VswrLow = r.VswrHigh = inf;
        return r;
    }
    const double rs = network.SourceOhms;
    const double rl = network.LoadOhms;
    const Complex den = m.A * rl + m.B + m.C * (rs * rl) + m.D * rs;
    // The reflected waves' numerators, grouped as mismatch of the resistive
    // parts plus the reactive remainder, so that a match cancels only once.
    const Complex reactive = m.B - m.C * (rs * rl);
    const Complex at1 = (m.A * rl - m.D * rs) + reactive;
    const Complex at2 = (m.D * rs - m.A * rl) + reactive;
    const double norm = std::norm(den);
    r.TransducerGain = 4 * rs * rl / norm;
    // |S11|^2 / |S21|^2 = |at1|^2 / (4 rs rl): the ratio of reflected to
    // transmitted power without forming 1 - |S21|^2.
    r.LossFunction = std::norm(at1) / (4 * rs * rl);
    r.InsertionLossDb = 10 * std::log10(1 + r.LossFunction);
    r.ReflectionLow = std::sqrt(std::norm(at1) / norm);
    r.ReflectionHigh = std::sqrt(std::norm(at2) / norm);
    r.ReturnLossLowDb = -20 * std::log10(r.ReflectionLow);
    r.ReturnLossHighDb = -20 * std::log10(r.ReflectionHigh);
    r.VswrLow = VswrOfReflection(r.ReflectionLow);
    r.VswrHigh = VswrOfReflection(r.ReflectionHigh);
    // S21 = 2 sqrt(rs rl) / den: its phase is -arg(den), and the group delay
    // -d(arg S21)/d(omega) = d(arg den)/d(omega) = Im(den' / den).
    r.PhaseS21Deg = -std::arg(den) * 180 / Pi;
    if (r.PhaseS21Deg <= -180) r.PhaseS21Deg += 360;
    const Complex slope = m.dA * rl + m.dB + m.dC * (rs * rl) + m.dD * rs;
    r.GroupDelayNs = std::imag(slope / den) * units::NanosecondsPerSecond;
    // The phase reads the signs of den's parts, the delay is printed with its
    // own: where a 0 among them could differ, the general product decides.
    if (how == ChainProduct::General || (finite && Regular(den) && Regular(r.GroupDelayNs))) return r;
    return AnalyseNetwork(network, frequencyGHz, ChainProduct::General);
}

std::vector<NetworkResponse> SweepNetwork(const Network& network, std::span<const double> frequenciesGHz) {
    std::vector<NetworkResponse> sweep;
    sweep.reserve(frequenciesGHz.size());
    for (double f : frequenciesGHz) sweep.push_back(AnalyseNetwork(network, f));
    return sweep;
}

std::vector<double> ResponseSweepGHz(const DesignState& state, int points) {
    const double f1 = state.LowerFreqMHz / units::MhzPerGhz;
    const double f2 = state.UpperFreqMHz / units::MhzPerGhz;
    const double bandwidth = f2 - f1;
    double low = std::max(f1 - bandwidth, f1 / 4);
    // A band from DC: start a hundredth of the band above it, where a highpass
    // ladder would block and the delay of a lowpass one is already settled.
    if (low <= 0) low = bandwidth / 100;
    const double high = f2 + bandwidth;
    const int count = std::max(points, 2);
    std::vector<double> f(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) f[static_cast<std::size_t>(i)] = low + (high - low) * i / (count - 1);
    f.back() = high;
    return f;
}

double DesignedOffsetFactor(const DesignRequest& request, const DesignState& state) {
    return DecideMode(request) == DesignMode::NoAbsorption ? 0 : state.OffsetFactor;
}

DesignedPassband PassbandOf(const DesignRequest& request, const DesignState& state) {
    return {request.Topology,     state.HalfOrder,     DesignedOffsetFactor(request, state),
            state.EpsilonSq,      state.CenterFreqMHz, state.LowerEdgeNorm,
            state.UpperEdgeNorm,  state.MidNorm,       state.HalfSpanSq};
}

double DesignedLossFunction(const DesignedPassband& p, double frequencyGHz) {
    double w = frequencyGHz * units::MhzPerGhz / p.CenterFreqMHz;  // normalised to the band centre
    if (p.Topology == Topology::QuasiHighpass) {
        // The band maps onto itself under w -> w1 w2 / w, DC onto infinity.
        if (w == 0) return std::numeric_limits<double>::infinity();
        w = p.LowerEdgeNorm * p.UpperEdgeNorm / w;
    }
    const double x = (p.MidNorm * p.MidNorm - w * w) / p.HalfSpanSq;
    const double t = Chebyshev(p.HalfOrder, x);
    return p.OffsetFactor + p.EpsilonSq * t * t;
}

double DesignedLossFunction(const DesignRequest& request, const DesignState& state, double frequencyGHz) {
    return DesignedLossFunction(PassbandOf(request, state), frequencyGHz);
}

double DesignedTransducerGain(const DesignRequest& request, const DesignState& state, double frequencyGHz) {
    return 1 / (1 + DesignedLossFunction(request, state, frequencyGHz));
}

double DesignedWorstReflection(const DesignRequest& request, const DesignState& state) {
    const double peak = DesignedOffsetFactor(request, state) + state.EpsilonSq;
    return std::sqrt(peak / (1 + peak));
}

}  // namespace zembro
