#include "analysis/matching/real_frequency.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <exception>
#include <limits>

#include "analysis/matching/darlington.h"
#include "analysis/matching/polynomial.h"
#include "analysis/measured/measured_match.h"
#include "analysis/network/network_analysis.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

// The search works on at most this many of the band's samples, evenly spread
// with both edges among them; the refinement that follows sees them all.
constexpr std::size_t SearchSamples = 64;
// The search's effort: ScreenedStarts random reflection functions in all
// (at least MinimumScreenedStarts per shape) are screened by the worst
// reflection of their ladders; the RandomRuns best are optimised in h for
// RunEvaluations each, then in their element values as long again; the
// FinalRuns best of those run on for FinalRunEvaluations.
constexpr int ScreenedStarts = 400;
constexpr int MinimumScreenedStarts = 4;
constexpr int RandomRuns = 12;
constexpr int RunEvaluations = 100;
constexpr int FinalRuns = 4;
constexpr int FinalRunEvaluations = 300;
// The coefficients of h stay within this magnitude (normalised units, where
// a coefficient of 1 is an element of the order of the source's resistance at
// the band's centre).
constexpr double CoefficientBound = 1e3;
// The random starts: coefficients evenly spread over [-StartSpread, StartSpread].
constexpr double StartSpread = 2;

struct NormalisedSample {
    double W = 0;  // omega / omega0
    Complex Z;     // the load over the source's resistance
};

// A reflection function to try: k zeros of transmission at DC and the
// coefficients of h, one of them held at 0 where it only sets the level of
// port 2 (h_0 of the lowpass family, h_n of the highpass one: r = 1).
struct Shape {
    int Elements = 0;
    int DcZeros = 0;
    int HeldCoefficient = -1;  // -1: none
    std::vector<bool> RemovalsAtDc;  // where Darlington's removals take place, from port 1
    int Free() const { return Elements + 1 - (HeldCoefficient >= 0 ? 1 : 0); }
    std::size_t CoefficientOf(int free) const {
        return static_cast<std::size_t>(HeldCoefficient >= 0 && free >= HeldCoefficient ? free + 1 : free);
    }
};

// The least and largest normalised value of each kind.
struct NormalisedLimits {
    double MinL = 0, MaxL = 0, MinC = 0, MaxC = 0;
    double Least(char kind) const { return kind == 'L' ? MinL : MinC; }
    double Largest(char kind) const { return kind == 'L' ? MaxL : MaxC; }
};

// X of a branch at normalised frequency w: v w for a series L or a shunt C
// (rising), -1 / (v w) for a series C or a shunt L.
bool Rising(BranchPlacement placement, char kind) { return (kind == 'L') == (placement == BranchPlacement::Series); }

struct Walked {
    Complex Gamma;
    bool Blocked = false;  // a branch opens or shorts the line at DC
};

class RealFrequencyProblem {
public:
    RealFrequencyProblem(std::vector<NormalisedSample> samples, NormalisedLimits limits,
                         const std::atomic<bool>* cancel)
        : samples_(std::move(samples)), limits_(limits), cancel_(cancel) {}

    int Evaluations = 0;

    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    Polynomial Coefficients(const Shape& shape, const double* theta) const {
        Polynomial h(static_cast<std::size_t>(shape.Elements) + 1, 0.0);
        for (int j = 0; j < shape.Free(); ++j) h[shape.CoefficientOf(j)] = theta[j];
        return h;
    }

    // g of h: the Hurwitz factor of h h* + f f*, f f* = (-1)^k x^k.
    static std::optional<Polynomial> Denominator(const Shape& shape, const Polynomial& h) {
        Polynomial even = ParaProduct(h);
        even[static_cast<std::size_t>(shape.DcZeros)] += shape.DcZeros % 2 == 0 ? 1 : -1;
        return HurwitzFactor(even);
    }

    std::optional<NormalisedLadder> Ladder(const Shape& shape, const double* theta) {
        ++Evaluations;
        const Polynomial h = Coefficients(shape, theta);
        const std::optional<Polynomial> g = Denominator(shape, h);
        if (!g) return std::nullopt;
        return SynthesiseLadder(h, *g, shape.RemovalsAtDc);
    }

    // The ladder with the slopes of its values by the free coefficients.
    std::optional<NormalisedLadderOf<Dual>> LadderWithSlopes(const Shape& shape, const double* theta) {
        ++Evaluations;
        const Polynomial h = Coefficients(shape, theta);
        const std::optional<Polynomial> g = Denominator(shape, h);
        if (!g) return std::nullopt;
        const std::vector<Polynomial> slopes = HurwitzFactorSlopes(*g, h);
        const std::vector<long double> wide = WidePolishedFactor(h, *g, shape.DcZeros);
        std::vector<Dual> hd(h.size()), gd(h.size());
        for (std::size_t i = 0; i < h.size(); ++i) {
            hd[i].Value = h[i];
            gd[i].Value = wide[i];
        }
        for (int j = 0; j < shape.Free(); ++j) {
            const std::size_t c = shape.CoefficientOf(j);
            hd[c].Slope[static_cast<std::size_t>(j)] = 1;
            for (std::size_t i = 0; i < h.size(); ++i) gd[i].Slope[static_cast<std::size_t>(j)] = slopes[c][i];
        }
        return SynthesiseLadderOf<Dual>(hd, gd, shape.RemovalsAtDc);
    }

    NormalisedBranchOf<double> Clamped(const NormalisedBranchOf<double>& b) const {
        NormalisedBranchOf<double> c = b;
        c.Value = std::clamp(b.Value, limits_.Least(b.Kind), limits_.Largest(b.Kind));
        return c;
    }

    // The largest |Gamma|^2 over the samples of the ladder with its values
    // brought within their limits, the load at port 2.
    double ClampedWorst(const NormalisedLadder& ladder) const {
        std::vector<NormalisedBranchOf<double>> branches;
        for (const auto& b : ladder.Branches) branches.push_back(Clamped(b));
        double worst = 0;
        for (const NormalisedSample& s : samples_) {
            const Walked w = Walk(branches, s);
            worst = WorseLarger(worst, w.Blocked ? 1.0 : std::norm(w.Gamma));
        }
        return worst;
    }

    // From the load (V, I) = (z, 1) to the source, Gamma = (V - I) / (V + I).
    static Walked Walk(const std::vector<NormalisedBranchOf<double>>& branches, const NormalisedSample& s) {
        Complex v = s.Z, i{1, 0};
        for (std::size_t k = branches.size(); k-- > 0;) {
            const auto& b = branches[k];
            const bool rising = Rising(b.Placement, b.Kind);
            if (!rising && s.W == 0) return {Complex{1, 0}, true};
            const Complex jx{0, rising ? s.W * b.Value : -1 / (s.W * b.Value)};
            if (b.Placement == BranchPlacement::Series) {
                v += jx * i;
            } else {
                i += jx * v;
            }
        }
        const Complex den = v + i;
        return {(v - i) * std::conj(den) / std::norm(den), false};
    }

    // The constraints of the epigraph form at the free coefficients x (the
    // last variable t): |Gamma_i|^2 - t <= 0 per sample, then per element
    // ln(v / largest) <= 0 and ln(least / v) <= 0; their gradients by the
    // chain rule through the values' slopes.
    void Constraints(const Shape& shape, unsigned m, double* result, unsigned n, const double* x, double* grad) {
        if (Cancelled()) throw nlopt::forced_stop();
        const double t = x[n - 1];
        if (grad) std::fill(grad, grad + static_cast<std::size_t>(m) * n, 0.0);
        const std::optional<NormalisedLadderOf<Dual>> ladder = LadderWithSlopes(shape, x);
        if (!ladder) {
            // No ladder (rounding at a degenerate h): total reflection.
            for (unsigned i = 0; i < m; ++i) result[i] = i < samples_.size() ? 1 - t : 0;
            if (grad) {
                for (unsigned i = 0; i < samples_.size(); ++i) grad[static_cast<std::size_t>(i) * n + n - 1] = -1;
            }
            return;
        }
        const std::size_t branches = ladder->Branches.size();
        const auto free = static_cast<std::size_t>(shape.Free());
        std::vector<NormalisedBranchOf<double>> plain(branches);
        for (std::size_t k = 0; k < branches; ++k) {
            plain[k] = {ladder->Branches[k].Placement, ladder->Branches[k].Kind,
                        static_cast<double>(ladder->Branches[k].Value.Value)};
        }
        SampleConstraints(plain, t, result, grad, n, [&](std::size_t k, double byValue, double* row) {
            const Dual& value = ladder->Branches[k].Value;
            for (std::size_t j = 0; j < free; ++j) row[j] += byValue * static_cast<double>(value.Slope[j]);
        });
        for (std::size_t k = 0; k < branches; ++k) {
            const Dual& value = ladder->Branches[k].Value;
            const char kind = ladder->Branches[k].Kind;
            const std::size_t upper = samples_.size() + 2 * k, lower = upper + 1;
            const double v = static_cast<double>(value.Value);
            result[upper] = std::log(v / limits_.Largest(kind));
            result[lower] = std::log(limits_.Least(kind) / v);
            if (grad) {
                for (std::size_t j = 0; j < free; ++j) {
                    grad[upper * n + j] = static_cast<double>(value.Slope[j]) / v;
                    grad[lower * n + j] = -static_cast<double>(value.Slope[j]) / v;
                }
            }
        }
        Track(shape, x, NormalisedLadder{plain, static_cast<double>(ladder->Termination.Value)});
    }

    // |Gamma_i|^2 - t per sample of the ladder `plain`, and in grad (rows of
    // n) -1 for t and, through spread(k, d|Gamma_i|^2 / dv_k, row), the
    // slopes by whatever the values depend on.
    template <class Spread>
    void SampleConstraints(const std::vector<NormalisedBranchOf<double>>& plain, double t, double* result,
                           double* grad, unsigned n, Spread spread) const {
        const std::size_t branches = plain.size();
        std::vector<Complex> beforeV(branches), beforeI(branches);
        std::vector<double> slopeX(branches), x_(branches);
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            const NormalisedSample& s = samples_[i];
            double* row = grad ? grad + i * n : nullptr;
            if (row) row[n - 1] = -1;
            Complex v = s.Z, c{1, 0};
            bool blocked = false;
            for (std::size_t k = branches; k-- > 0;) {
                const auto& b = plain[k];
                const bool rising = Rising(b.Placement, b.Kind);
                if (!rising && s.W == 0) {
                    blocked = true;
                    break;
                }
                x_[k] = rising ? s.W * b.Value : -1 / (s.W * b.Value);
                // dX / dv: w rising, 1 / (w v^2) = -X / v falling.
                slopeX[k] = rising ? s.W : -x_[k] / b.Value;
                beforeV[k] = v;
                beforeI[k] = c;
                const Complex jx{0, x_[k]};
                if (b.Placement == BranchPlacement::Series) {
                    v += jx * c;
                } else {
                    c += jx * v;
                }
            }
            if (blocked) {
                result[i] = 1 - t;
                continue;
            }
            const Complex den = v + c;
            const Complex inverseDen = std::conj(den) / std::norm(den);
            const Complex gamma = (v - c) * inverseDen;
            result[i] = std::norm(gamma) - t;
            if (!row) continue;
            // Backwards from the source, as the refinement's walk: the rows
            // (1, -1) and (1, 1) times the branches between branch k and the
            // source; branch k's derivative j dX acts on the wave before it.
            Complex lowV{1, 0}, lowI{-1, 0}, highV{1, 0}, highI{1, 0};
            const Complex conjGammaOverDen = std::conj(gamma) * inverseDen;
            for (std::size_t k = 0; k < branches; ++k) {
                const Complex jx{0, x_[k]};
                Complex dNum, dDen;
                if (plain[k].Placement == BranchPlacement::Series) {
                    const Complex jw = Complex{0, 1} * beforeI[k];
                    dNum = lowV * jw;
                    dDen = highV * jw;
                    lowI += lowV * jx;
                    highI += highV * jx;
                } else {
                    const Complex jw = Complex{0, 1} * beforeV[k];
                    dNum = lowI * jw;
                    dDen = highI * jw;
                    lowV += lowI * jx;
                    highV += highI * jx;
                }
                const double byX = 2 * std::real(conjGammaOverDen * (dNum - gamma * dDen));
                const double byValue = byX * slopeX[k];
                spread(k, byValue, row);
            }
        }
    }

    // The constraints of the ladder's own values, x_k = ln v_k in the ladder's
    // order and t last: |Gamma_i|^2 - t <= 0 per sample.
    void ValueConstraints(const NormalisedLadder& topology, unsigned, double* result, unsigned n, const double* x,
                          double* grad) {
        if (Cancelled()) throw nlopt::forced_stop();
        ++Evaluations;
        if (grad) std::fill(grad, grad + samples_.size() * n, 0.0);
        NormalisedLadder ladder = topology;
        for (std::size_t k = 0; k < ladder.Branches.size(); ++k) ladder.Branches[k].Value = std::exp(x[k]);
        SampleConstraints(ladder.Branches, x[n - 1], result, grad, n, [&](std::size_t k, double byValue, double* row) {
            row[k] += byValue * ladder.Branches[k].Value;
        });
        const double worst = ClampedWorst(ladder);
        if (worst < BestWorst) {
            BestWorst = worst;
            Best = ladder;
            for (auto& b : Best.Branches) b = Clamped(b);
        }
    }

    // The best ladder met, its values within their limits.
    void Track(const Shape& shape, const double* theta, const NormalisedLadder& ladder) {
        const double worst = ClampedWorst(ladder);
        if (worst < BestWorst) {
            BestWorst = worst;
            BestTheta.assign(theta, theta + shape.Free());
            Best = ladder;
            for (auto& b : Best.Branches) b = Clamped(b);
        }
    }

    void ResetBest() {
        BestWorst = std::numeric_limits<double>::infinity();
        BestTheta.clear();
    }

    std::size_t SampleCount() const { return samples_.size(); }

    double BestWorst = std::numeric_limits<double>::infinity();
    std::vector<double> BestTheta;
    NormalisedLadder Best;

private:
    std::vector<NormalisedSample> samples_;
    NormalisedLimits limits_;
    const std::atomic<bool>* cancel_;
};

struct RunContext {
    RealFrequencyProblem* Problem;
    const Shape* Form;
};

double Objective(unsigned n, const double* x, double* grad, void*) {
    if (grad) {
        std::fill(grad, grad + n, 0.0);
        grad[n - 1] = 1;
    }
    return x[n - 1];
}

void ConstraintsOf(unsigned m, double* result, unsigned n, const double* x, double* grad, void* data) {
    auto& c = *static_cast<RunContext*>(data);
    c.Problem->Constraints(*c.Form, m, result, n, x, grad);
}

// One run of SLSQP on the epigraph form from theta; the best ladder met is
// the problem's.
void RunSlsqp(RealFrequencyProblem& problem, const Shape& shape, const std::vector<double>& theta, double worst,
              int evaluations) {
    const auto n = static_cast<unsigned>(theta.size() + 1);
    nlopt::opt opt(nlopt::LD_SLSQP, n);
    std::vector<double> lower(n, -CoefficientBound), upper(n, CoefficientBound);
    lower[n - 1] = 0;
    upper[n - 1] = 1;
    opt.set_lower_bounds(lower);
    opt.set_upper_bounds(upper);
    opt.set_min_objective(Objective, nullptr);
    RunContext context{&problem, &shape};
    const std::size_t m = problem.SampleCount() + 2 * static_cast<std::size_t>(shape.Elements);
    opt.add_inequality_mconstraint(ConstraintsOf, &context, std::vector<double>(m, 0.0));
    opt.set_ftol_rel(1e-6);
    opt.set_xtol_rel(1e-7);
    opt.set_maxeval(evaluations);
    std::vector<double> x = theta;
    for (double& v : x) v = std::clamp(v, -CoefficientBound, CoefficientBound);
    x.push_back(std::clamp(worst, 0.0, 1.0));
    double t = 0;
    try {
        opt.optimize(x, t);
    } catch (const std::exception&) {
        // A stop on rounding, a failed subproblem or a cancel: the best met stands.
    }
}

struct ValueContext {
    RealFrequencyProblem* Problem;
    const NormalisedLadder* Topology;
};

void ValueConstraintsOf(unsigned m, double* result, unsigned n, const double* x, double* grad, void* data) {
    auto& c = *static_cast<ValueContext*>(data);
    c.Problem->ValueConstraints(*c.Topology, m, result, n, x, grad);
}

// One run of SLSQP on the ladder's own values, their logarithms within the
// limits; the best ladder met is the problem's.
void RunValueSlsqp(RealFrequencyProblem& problem, const NormalisedLadder& start, double worst, int evaluations,
                   const NormalisedLimits& limits) {
    const std::size_t branches = start.Branches.size();
    const auto n = static_cast<unsigned>(branches + 1);
    nlopt::opt opt(nlopt::LD_SLSQP, n);
    std::vector<double> lower(n), upper(n), x(n);
    for (std::size_t k = 0; k < branches; ++k) {
        const char kind = start.Branches[k].Kind;
        lower[k] = std::log(limits.Least(kind));
        upper[k] = std::log(limits.Largest(kind));
        x[k] = std::clamp(std::log(start.Branches[k].Value), lower[k], upper[k]);
    }
    lower[branches] = 0;
    upper[branches] = 1;
    x[branches] = std::clamp(worst, 0.0, 1.0);
    opt.set_lower_bounds(lower);
    opt.set_upper_bounds(upper);
    opt.set_min_objective(Objective, nullptr);
    ValueContext context{&problem, &start};
    opt.add_inequality_mconstraint(ValueConstraintsOf, &context, std::vector<double>(problem.SampleCount(), 0.0));
    opt.set_ftol_rel(1e-6);
    opt.set_xtol_abs(1e-6);
    opt.set_maxeval(evaluations);
    double t = 0;
    try {
        opt.optimize(x, t);
    } catch (const std::exception&) {
        // A stop on rounding, a failed subproblem or a cancel: the best met stands.
    }
}

// A repeatable uniform number in [-1, 1] (splitmix64).
class Spread {
public:
    double Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 52) - 1;
    }

private:
    std::uint64_t state_ = 0x5eed;
};

Shape ShapeOf(int elements, std::vector<bool> removalsAtDc, LadderFamily family) {
    const int k = static_cast<int>(std::count(removalsAtDc.begin(), removalsAtDc.end(), true));
    const int held = family == LadderFamily::Lowpass ? 0 : family == LadderFamily::Highpass ? elements : -1;
    return {elements, k, held, std::move(removalsAtDc)};
}

// The shapes random starts are drawn in: the family's, and for band-pass
// ladders every split of the zeros between DC and infinity, since which one
// suits a load depends on where its own reactance puts its zeros.
std::vector<Shape> ShapesOf(LadderFamily family, int elements) {
    switch (family) {
        case LadderFamily::Lowpass: return {ShapeOf(elements, RemovalsAtDc(elements, 0), family)};
        case LadderFamily::Highpass: return {ShapeOf(elements, RemovalsAtDc(elements, elements), family)};
        case LadderFamily::Bandpass: {
            std::vector<Shape> shapes;
            for (int k = 1; k < elements; ++k) shapes.push_back(ShapeOf(elements, RemovalsAtDc(elements, k), family));
            return shapes;
        }
    }
    return {};
}

struct Candidate {
    double Worst = 0;
    Shape Form;
    std::vector<double> Theta;
};

bool Better(const Candidate& a, const Candidate& b) { return a.Worst < b.Worst; }

struct LadderCandidate {
    double Worst = 0;
    NormalisedLadder Ladder;
};

}  // namespace

RealFrequencySearch SearchRealFrequencyStart(std::span<const LoadSample> bandSamples, double sourceOhms,
                                             LadderFamily family, int elements,
                                             const RealFrequencySettings& settings) {
    RealFrequencySearch search;
    if (elements < 1 || elements > 12 || (family == LadderFamily::Bandpass && elements < 2) || bandSamples.empty() ||
        !(sourceOhms > 0) || !std::isfinite(sourceOhms) || !AreUsable(settings.Limits)) {
        return search;
    }
    double fLow = std::numeric_limits<double>::infinity(), fHigh = 0;
    for (const LoadSample& s : bandSamples) {
        if (!(s.FrequencyGHz >= 0) || !std::isfinite(s.FrequencyGHz)) return search;
        fLow = std::min(fLow, s.FrequencyGHz);
        fHigh = std::max(fHigh, s.FrequencyGHz);
    }
    if (!(fHigh > 0)) return search;
    // The band's centre; a band from DC has its centre at half its top.
    const double centreGHz = fLow > 0 ? std::sqrt(fLow * fHigh) : fHigh / 2;
    const double omega0 = AngularFrequency(centreGHz);

    std::vector<NormalisedSample> samples;
    const std::size_t count = std::min(bandSamples.size(), SearchSamples);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = count == 1 ? 0 : i * (bandSamples.size() - 1) / (count - 1);
        const LoadSample& s = bandSamples[at];
        if (!std::isfinite(s.ImpedanceOhms.real()) || !std::isfinite(s.ImpedanceOhms.imag())) return search;
        samples.push_back({s.FrequencyGHz / centreGHz, s.ImpedanceOhms / sourceOhms});
    }
    const ElementLimits& l = settings.Limits;
    const NormalisedLimits limits{l.MinNh * units::HenryPerNanohenry * omega0 / sourceOhms,
                                  l.MaxNh * units::HenryPerNanohenry * omega0 / sourceOhms,
                                  l.MinPf * units::FaradPerPicofarad * omega0 * sourceOhms,
                                  l.MaxPf * units::FaradPerPicofarad * omega0 * sourceOhms};
    RealFrequencyProblem problem(std::move(samples), limits, settings.Cancel);
    Spread spread;

    // Random reflection functions of every shape, screened by the worst
    // reflection of their ladders; the best optimised in h, then in their
    // element values, which the synthesis determines the less well the more
    // elements a ladder has and the wider its values spread.
    std::vector<Candidate> drawn;
    const std::vector<Shape> shapes = ShapesOf(family, elements);
    const int screened = std::max(ScreenedStarts / static_cast<int>(shapes.size()), MinimumScreenedStarts);
    for (const Shape& shape : shapes) {
        for (int start = 0; start < screened && !problem.Cancelled(); ++start) {
            std::vector<double> theta(static_cast<std::size_t>(shape.Free()));
            for (double& v : theta) v = StartSpread * spread.Next();
            const std::optional<NormalisedLadder> ladder = problem.Ladder(shape, theta.data());
            if (!ladder) continue;
            drawn.push_back({problem.ClampedWorst(*ladder), shape, std::move(theta)});
        }
    }
    // The best of each shape first, so that every split of the zeros is
    // tried, then the best of the rest.
    std::sort(drawn.begin(), drawn.end(), Better);
    std::stable_partition(drawn.begin(), drawn.end(), [seen = std::vector<int>()](const Candidate& c) mutable {
        if (std::find(seen.begin(), seen.end(), c.Form.DcZeros) != seen.end()) return false;
        seen.push_back(c.Form.DcZeros);
        return true;
    });
    std::vector<LadderCandidate> candidates;
    const auto runValues = [&](LadderCandidate& c, int evaluations) {
        problem.ResetBest();
        RunValueSlsqp(problem, c.Ladder, c.Worst, evaluations, limits);
        if (problem.BestWorst < c.Worst) {
            c.Worst = problem.BestWorst;
            c.Ladder = problem.Best;
        }
    };
    for (std::size_t i = 0; i < drawn.size() && i < static_cast<std::size_t>(RandomRuns) && !problem.Cancelled(); ++i) {
        problem.ResetBest();
        RunSlsqp(problem, drawn[i].Form, drawn[i].Theta, drawn[i].Worst, RunEvaluations);
        if (problem.BestTheta.empty()) continue;
        LadderCandidate c{problem.BestWorst, problem.Best};
        if (!problem.Cancelled()) runValues(c, RunEvaluations);
        candidates.push_back(std::move(c));
    }
    const auto byWorst = [](const LadderCandidate& a, const LadderCandidate& b) { return a.Worst < b.Worst; };
    std::sort(candidates.begin(), candidates.end(), byWorst);
    for (std::size_t i = 0; i < candidates.size() && i < static_cast<std::size_t>(FinalRuns) && !problem.Cancelled(); ++i) {
        runValues(candidates[i], FinalRunEvaluations);
    }
    std::sort(candidates.begin(), candidates.end(), byWorst);
    std::optional<NormalisedLadder> best;
    if (!candidates.empty()) best = candidates.front().Ladder;
    search.Evaluations = problem.Evaluations;
    if (best) search.Network = DenormalisedNetwork(*best, sourceOhms, omega0, MatchLoadPortOhms);
    return search;
}

std::optional<Network> RealFrequencyStart(std::span<const LoadSample> bandSamples, double sourceOhms,
                                          LadderFamily family, int elements, const RealFrequencySettings& settings) {
    return SearchRealFrequencyStart(bandSamples, sourceOhms, family, elements, settings).Network;
}

}  // namespace zembro
