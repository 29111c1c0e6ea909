#include "analysis/microstrip/realisation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlopt.hpp>
#include <numbers>
#include <optional>

#include "analysis/network/network_analysis.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

constexpr double LeastLengthMm = 0.01;
// SLSQP's runs: each ends when the largest difference or every logarithm of a
// length moves by less than this relative; a new run starts from the best
// point while one gains more than RunGain, up to MostRuns.
constexpr double RunTolerance = 1e-7;
constexpr double RunGain = 1e-5;
constexpr int MostRuns = 8;
constexpr int MostEvaluations = 800;

ChainMatrix operator*(const ChainMatrix& x, const ChainMatrix& y) {
    return {x.A * y.A + x.B * y.C, x.A * y.B + x.B * y.D, x.C * y.A + x.D * y.C, x.C * y.B + x.D * y.D};
}

// The series lines on each side of section k along the path, skipping stubs.
int PathNeighbour(const MicrostripNetwork& n, int k, int step) {
    for (int j = k + step; j >= 0 && j < static_cast<int>(n.Sections.size()); j += step) {
        if (n.Sections[static_cast<std::size_t>(j)].Kind == SectionKind::Line) return j;
    }
    return -1;
}

// What the line model gives a section at one frequency: its impedance and
// propagation, and how much longer than its copper it acts (steps, open end,
// a T-junction's displacements); a stub also its junction's transformers
// (the square roots of their ratios squared) and susceptance.
struct SectionAtFrequency {
    Complex Z0;
    Complex Gamma;
    double ExtensionMm = 0;
    double TurnsA = 1, TurnsB = 1;
    double SusceptanceS = 0;
};

// The junction of stub k with the path: its main arms the sections on either
// side of it (a missing one, at a port, taken as the other's width).
std::optional<TeeJunction> StubJunction(const MicrostripNetwork& n, int k, double frequencyHz) {
    const auto widthAt = [&](int j) {
        const bool line = j >= 0 && j < static_cast<int>(n.Sections.size()) &&
                          n.Sections[static_cast<std::size_t>(j)].Kind == SectionKind::Line;
        return line ? n.Sections[static_cast<std::size_t>(j)].WidthMm : 0.0;
    };
    double wa = widthAt(k - 1), wb = widthAt(k + 1);
    if (wa == 0 && wb == 0) return std::nullopt;
    if (wa == 0) wa = wb;
    if (wb == 0) wb = wa;
    return MicrostripTee(n.Substrate, wa, wb, n.Sections[static_cast<std::size_t>(k)].WidthMm, frequencyHz);
}

SectionAtFrequency SectionModel(const MicrostripNetwork& n, int k, double frequencyHz) {
    const MicrostripSection& s = n.Sections[static_cast<std::size_t>(k)];
    const LineProperties line = MicrostripLine(n.Substrate, s.WidthMm, frequencyHz);
    SectionAtFrequency m{line.Z0, line.Propagation, 0};
    if (s.Kind == SectionKind::OpenStub) {
        m.ExtensionMm = OpenEndExtensionMm(n.Substrate, s.WidthMm, frequencyHz);
        if (const std::optional<TeeJunction> t = StubJunction(n, k, frequencyHz)) {
            m.ExtensionMm -= t->StubShiftMm;
            m.TurnsA = std::sqrt(t->TurnsA2);
            m.TurnsB = std::sqrt(t->TurnsB2);
            m.SusceptanceS = t->SusceptanceS;
        }
        return m;
    }
    // A step to a narrower line lengthens the wider one.
    for (int step : {-1, 1}) {
        const int j = PathNeighbour(n, k, step);
        if (j < 0) continue;
        const double other = n.Sections[static_cast<std::size_t>(j)].WidthMm;
        if (other < s.WidthMm) m.ExtensionMm += StepExtensionMm(n.Substrate, s.WidthMm, other, frequencyHz);
    }
    // A stub next to the line shortens it to its junction's reference plane.
    for (int step : {-1, 1}) {
        const int j = k + step;
        if (j < 0 || j >= static_cast<int>(n.Sections.size())) continue;
        if (n.Sections[static_cast<std::size_t>(j)].Kind != SectionKind::OpenStub) continue;
        if (const std::optional<TeeJunction> t = StubJunction(n, j, frequencyHz)) {
            // The line is the junction's arm a when it comes before the stub.
            m.ExtensionMm -= step > 0 ? t->MainShiftAMm : t->MainShiftBMm;
        }
    }
    return m;
}

// A section's chain matrix, and its derivative by its copper's length (per mm).
void SectionMatrix(const MicrostripSection& s, const SectionAtFrequency& m, double lengthMm, ChainMatrix& matrix,
                   ChainMatrix* perMm) {
    const Complex gl = m.Gamma * ((lengthMm + m.ExtensionMm) / 1000);
    const Complex dGl = m.Gamma / 1000.0;
    if (s.Kind == SectionKind::OpenStub) {
        // The stub's admittance with the junction's susceptance at the node,
        // between the main arms' transformers: diag(1/na, na) [1 0; Y 1]
        // diag(nb, 1/nb).
        const Complex th = std::tanh(gl);
        const double na = m.TurnsA, nb = m.TurnsB;
        const Complex y = Complex(0, m.SusceptanceS) + th / m.Z0;
        matrix = {nb / na, 0, na * nb * y, na / nb};
        if (perMm) *perMm = {0, 0, na * nb * dGl * (1.0 - th * th) / m.Z0, 0};
        return;
    }
    const Complex ch = std::cosh(gl), sh = std::sinh(gl);
    matrix = {ch, m.Z0 * sh, sh / m.Z0, ch};
    if (perMm) *perMm = {dGl * sh, dGl * m.Z0 * ch, dGl * ch / m.Z0, dGl * sh};
}

Complex InputImpedance(const ChainMatrix& m, double load) { return (m.A * load + m.B) / (m.C * load + m.D); }

// The sections' reflections over a set of frequencies with their widths
// fixed: the line model taken once per section and frequency.
class SectionsWalk {
public:
    SectionsWalk(const MicrostripNetwork& n, const std::vector<double>& frequenciesHz) : network_(n) {
        for (double f : frequenciesHz) {
            std::vector<SectionAtFrequency> row;
            for (int k = 0; k < static_cast<int>(n.Sections.size()); ++k) row.push_back(SectionModel(n, k, f));
            models_.push_back(std::move(row));
        }
    }

    std::size_t Samples() const { return models_.size(); }

    // |Gamma|^2 at sample i for these lengths (mm), and where gradient is
    // given, its derivative by the logarithm of every length.
    double Reflection2(std::size_t i, const std::vector<double>& lengths, double* gradient) const {
        const std::size_t n = lengths.size();
        // The walk's matrices, kept between calls: a refinement asks for
        // thousands of samples, each of which would otherwise allocate them.
        std::vector<ChainMatrix>& m = matrices_;
        std::vector<ChainMatrix>& dm = derivatives_;
        std::vector<ChainMatrix>& prefix = prefix_;
        std::vector<ChainMatrix>& suffix = suffix_;
        m.resize(n);
        dm.resize(n);
        prefix.assign(n + 1, ChainMatrix{});
        suffix.assign(n + 1, ChainMatrix{});
        for (std::size_t k = 0; k < n; ++k) {
            SectionMatrix(network_.Sections[k], models_[i][k], lengths[k], m[k], gradient ? &dm[k] : nullptr);
        }
        for (std::size_t k = 0; k < n; ++k) prefix[k + 1] = prefix[k] * m[k];
        for (std::size_t k = n; k-- > 0;) suffix[k] = m[k] * suffix[k + 1];
        const ChainMatrix& total = prefix[n];
        const double zl = network_.LoadOhms, zs = network_.SourceOhms;
        const Complex num = total.A * zl + total.B, den = total.C * zl + total.D;
        const Complex zin = num / den;
        const Complex g = (zin - zs) / (zin + zs);
        if (gradient) {
            for (std::size_t k = 0; k < n; ++k) {
                const ChainMatrix d = prefix[k] * dm[k] * suffix[k + 1];
                const Complex dzin = ((d.A * zl + d.B) * den - num * (d.C * zl + d.D)) / (den * den);
                const Complex dg = 2.0 * zs * dzin / ((zin + zs) * (zin + zs));
                gradient[k] = 2 * std::real(std::conj(g) * dg) * lengths[k];
            }
        }
        return std::norm(g);
    }

private:
    const MicrostripNetwork& network_;
    std::vector<std::vector<SectionAtFrequency>> models_;
    mutable std::vector<ChainMatrix> matrices_, derivatives_, prefix_, suffix_;
};

// The lengths at which the distributed |Gamma|^2 follows the lumped
// ladder's most closely: the least largest difference over the samples, by
// SLSQP on the epigraph form, least t with s (|Gamma_i|^2 - T_i) <= t and
// s (T_i - |Gamma_i|^2) <= t, over the logarithms of the lengths, each within
// its bounds, s scaling t to 1 at a run's start.
struct LengthRefinement {
    const SectionsWalk& Walk;
    std::vector<double> Target;        // the lumped ladder's |Gamma|^2 per sample
    std::vector<double> Lower, Upper;  // logarithms of mm
    std::vector<double> Best;          // mm
    double BestDifference = std::numeric_limits<double>::infinity();
    double Scale = 1;
    int Evaluations = 0;

    double Difference(const std::vector<double>& lengths) const {
        double worst = 0;
        for (std::size_t i = 0; i < Walk.Samples(); ++i) {
            const double d = std::abs(Walk.Reflection2(i, lengths, nullptr) - Target[i]);
            worst = std::isnan(d) ? d : std::max(worst, d);
            if (std::isnan(worst)) break;
        }
        return worst;
    }

    static double Objective(unsigned n, const double* x, double* grad, void*) {
        if (grad) {
            for (unsigned k = 0; k + 1 < n; ++k) grad[k] = 0;
            grad[n - 1] = 1;
        }
        return x[n - 1];
    }

    static void Constraints(unsigned m2, double* result, unsigned n, const double* x, double* grad, void* data) {
        auto& r = *static_cast<LengthRefinement*>(data);
        ++r.Evaluations;
        const unsigned m = m2 / 2;
        std::vector<double> lengths(n - 1);
        for (unsigned k = 0; k + 1 < n; ++k) lengths[k] = std::exp(x[k]);
        double worst = 0;
        for (unsigned i = 0; i < m; ++i) {
            double* above = grad ? grad + static_cast<std::size_t>(i) * n : nullptr;
            double* below = grad ? grad + static_cast<std::size_t>(i + m) * n : nullptr;
            const double g2 = r.Walk.Reflection2(i, lengths, above);
            if (grad) {
                for (unsigned k = 0; k + 1 < n; ++k) {
                    above[k] *= r.Scale;
                    below[k] = -above[k];
                }
                above[n - 1] = below[n - 1] = -1;
            }
            const double d = g2 - r.Target[i];
            result[i] = d * r.Scale - x[n - 1];
            result[i + m] = -d * r.Scale - x[n - 1];
            worst = std::isnan(d) ? d : std::max(worst, std::abs(d));
        }
        if (worst < r.BestDifference) {
            r.BestDifference = worst;
            r.Best = lengths;
        }
    }

    void Run(const std::vector<double>& startMm) {
        const std::size_t m = startMm.size();
        const auto n = static_cast<unsigned>(m + 1);
        const double worst = Difference(startMm);
        if (worst < BestDifference) {
            BestDifference = worst;
            Best = startMm;
        }
        Scale = worst > 0 ? 1 / worst : 1;
        std::vector<double> x;
        for (double l : startMm) x.push_back(std::log(l));
        x.push_back(worst * Scale);
        std::vector<double> lower(Lower), upper(Upper);
        lower.push_back(0);
        upper.push_back(std::max(1.0, worst) * 2 * Scale);
        nlopt::opt opt(nlopt::LD_SLSQP, n);
        opt.set_lower_bounds(lower);
        opt.set_upper_bounds(upper);
        opt.set_min_objective(Objective, nullptr);
        opt.add_inequality_mconstraint(Constraints, this, std::vector<double>(2 * Walk.Samples(), 0.0));
        opt.set_ftol_rel(RunTolerance);
        std::vector<double> xtol(m, RunTolerance);
        xtol.push_back(0);
        opt.set_xtol_abs(xtol);
        opt.set_maxeval(std::max(1, MostEvaluations - Evaluations));
        double t = 0;
        try {
            opt.optimize(x, t);
        } catch (const std::exception&) {
            // A stop on rounding or a subproblem that failed: the best point met stands.
        }
    }
};

}  // namespace

double SectionExtensionMm(const MicrostripNetwork& network, int k, double frequencyHz) {
    return SectionModel(network, k, frequencyHz).ExtensionMm;
}

std::optional<TeeJunction> SectionJunction(const MicrostripNetwork& network, int k, double frequencyHz) {
    if (network.Sections[static_cast<std::size_t>(k)].Kind != SectionKind::OpenStub) return std::nullopt;
    return StubJunction(network, k, frequencyHz);
}

std::string MicrostripLimitsProblem(const MicrostripLimits& l) {
    const auto usable = [](double x) { return x > 0 && std::isfinite(x); };
    if (!usable(l.ZMinOhm) || !usable(l.ZMaxOhm)) return "the impedance limits must be finite numbers of ohms above 0";
    if (!(l.ZMinOhm < l.ZMaxOhm)) return "the least impedance must be below the largest";
    if (!usable(l.WMinMm)) return "the least width must be a finite number of mm above 0";
    return "";
}

std::vector<double> MicrostripBandFrequencies(double f1GHz, double f2GHz, int samples) {
    std::vector<double> f;
    for (int i = 0; i < samples; ++i) {
        const double ghz = i + 1 == samples ? f2GHz : f1GHz + (f2GHz - f1GHz) * i / (samples - 1);
        f.push_back(ghz * 1e9);
    }
    return f;
}

ChainMatrix SectionsChainMatrix(const MicrostripNetwork& network, double frequencyHz) {
    ChainMatrix total;
    for (int k = 0; k < static_cast<int>(network.Sections.size()); ++k) {
        const MicrostripSection& s = network.Sections[static_cast<std::size_t>(k)];
        ChainMatrix m;
        SectionMatrix(s, SectionModel(network, k, frequencyHz), s.LengthMm, m, nullptr);
        total = total * m;
    }
    return total;
}

double MicrostripReflection(const MicrostripNetwork& network, double frequencyHz) {
    const Complex zin = InputImpedance(SectionsChainMatrix(network, frequencyHz), network.LoadOhms);
    return std::abs((zin - network.SourceOhms) / (zin + network.SourceOhms));
}

MicrostripRealisation RealiseInMicrostrip(const Network& lumped, const Substrate& substrate,
                                          const MicrostripLimits& limits, double f1GHz, double f2GHz) {
    MicrostripRealisation r;
    if (const auto problem = SubstrateProblem(substrate)) {
        r.Problem = *problem;
        return r;
    }
    if (std::string problem = MicrostripLimitsProblem(limits); !problem.empty()) {
        r.Problem = problem;
        return r;
    }
    if (!(f1GHz > 0 && f2GHz > f1GHz && std::isfinite(f2GHz))) {
        r.Problem = "the band must lie above 0 Hz, F2 above F1";
        return r;
    }
    for (const Branch& b : lumped.Branches) {
        const bool lowpass = (b.Kind == 'L' && b.Placement == BranchPlacement::Series) ||
                             (b.Kind == 'C' && b.Placement == BranchPlacement::Shunt);
        if (!lowpass) {
            r.Problem = "microstrip takes a quasi-lowpass ladder: series inductors and shunt capacitors";
            return r;
        }
        if (!(b.Value > 0) || !std::isfinite(b.Value)) {
            r.Problem = "every element must have a value above 0";
            return r;
        }
    }
    const double centreHz = (f1GHz + f2GHz) / 2 * 1e9;
    const std::optional<double> highWidth = WidthForImpedance(substrate, limits.ZMaxOhm, centreHz);
    const std::optional<double> lowWidth = WidthForImpedance(substrate, limits.ZMinOhm, centreHz);
    if (!highWidth || !lowWidth) {
        r.Problem = "no strip on this substrate has the impedance limits";
        return r;
    }
    const double seriesWidth = std::max(*highWidth, limits.WMinMm);
    const double shuntWidth = std::max(*lowWidth, limits.WMinMm);
    if (!(shuntWidth > seriesWidth)) {
        r.Problem = "the least width leaves no line of low impedance wider than the high-impedance line";
        return r;
    }

    MicrostripNetwork& net = r.Network;
    net.Substrate = substrate;
    net.SourceOhms = lumped.SourceOhms;
    net.LoadOhms = lumped.LoadOhms;
    const double omega = 2 * Pi * centreHz;
    // The electrical length that gives each element at the centre: a short
    // line's T (series) or pi (shunt) equivalent, or an open stub's admittance.
    std::vector<double> radians;
    for (const Branch& b : lumped.Branches) {
        MicrostripSection s;
        s.Element = b.Kind;
        if (b.Kind == 'L') {
            s.WidthMm = seriesWidth;
            const double z = MicrostripLine(substrate, s.WidthMm, centreHz).Z0;
            radians.push_back(2 * std::atan(omega * SiValue(b) / (2 * z)));
        } else {
            s.WidthMm = shuntWidth;
            const double z = MicrostripLine(substrate, s.WidthMm, centreHz).Z0;
            const double line = 2 * std::atan(omega * SiValue(b) * z / 2);
            if (line <= LongestShuntLineRadians) {
                radians.push_back(line);
            } else {
                s.Kind = SectionKind::OpenStub;
                s.Connection = BranchPlacement::Shunt;
                radians.push_back(std::atan(omega * SiValue(b) * z));
            }
        }
        net.Sections.push_back(s);
    }
    const std::vector<double> working = MicrostripBandFrequencies(f1GHz, f2GHz, MicrostripRefinementSamples);
    std::vector<double> start, lower, upper;
    for (int k = 0; k < static_cast<int>(net.Sections.size()); ++k) {
        MicrostripSection& s = net.Sections[static_cast<std::size_t>(k)];
        const LineProperties atCentre = MicrostripLine(substrate, s.WidthMm, centreHz);
        s.Z0Ohm = atCentre.Z0;
        s.EpsEff = atCentre.EpsEff;
        const double extension = SectionModel(net, k, centreHz).ExtensionMm;
        // A line beside a stub acts from the junction's reference plane, which
        // lies inside its copper: the copper must reach past it at every
        // frequency, or the junction's model would stand on a line of
        // negative length and the stub's copper cover the next section's.
        double shortest = LeastLengthMm;
        for (double f : working) shortest = std::max(shortest, LeastLengthMm - SectionModel(net, k, f).ExtensionMm);
        // Half a guided wavelength at the upper band edge bounds a section:
        // beyond it the line repeats itself.
        const double halfWave = std::max(
            shortest, 1000 * Pi / MicrostripLine(substrate, s.WidthMm, f2GHz * 1e9).Propagation.imag());
        const double length = radians[static_cast<std::size_t>(k)] / atCentre.Propagation.imag() * 1000 - extension;
        start.push_back(std::clamp(length, shortest, halfWave));
        lower.push_back(std::log(shortest));
        upper.push_back(std::log(halfWave));
    }

    const SectionsWalk walk(net, working);
    std::vector<double> target;
    for (double f : working) target.push_back(std::pow(AnalyseNetwork(lumped, f / 1e9).ReflectionLow, 2));
    LengthRefinement refinement{walk, target, lower, upper, {}, std::numeric_limits<double>::infinity(), 1, 0};
    std::vector<double> from = start;
    for (int run = 0; run < MostRuns && refinement.Evaluations < MostEvaluations; ++run) {
        const double before = refinement.BestDifference;
        refinement.Run(from);
        if (!(refinement.BestDifference < before * (1 - RunGain))) break;
        from = refinement.Best;
    }
    r.Evaluations = refinement.Evaluations;
    if (refinement.Best.empty()) {
        r.Problem = "the line model gives no finite response over this band";
        return r;
    }

    // The figures over the whole band, the line model taken once a frequency.
    const std::vector<double> band = MicrostripBandFrequencies(f1GHz, f2GHz);
    const SectionsWalk bandWalk(net, band);
    for (std::size_t i = 0; i < band.size(); ++i) {
        r.StartGammaMax = std::max(r.StartGammaMax, std::sqrt(bandWalk.Reflection2(i, start, nullptr)));
        r.GammaMax = std::max(r.GammaMax, std::sqrt(bandWalk.Reflection2(i, refinement.Best, nullptr)));
        r.LumpedGammaMax = std::max(r.LumpedGammaMax, AnalyseNetwork(lumped, band[i] / 1e9).ReflectionLow);
    }
    if (!std::isfinite(r.GammaMax) || !std::isfinite(r.StartGammaMax)) {
        r.Problem = "the line model gives no finite response over this band";
        return r;
    }
    for (std::size_t k = 0; k < net.Sections.size(); ++k) net.Sections[k].LengthMm = refinement.Best[k];
    return r;
}

}  // namespace zembro
