#include "analysis/matching/refinement.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <exception>
#include <limits>

#include "core/units.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

// --- the refinement

// The problem NLopt works on: variables theta_k = ln(value_k / start_k) and
// t. Every branch's immittance is imaginary, j X, which the walk below uses
// in place of complex products: j X (a + j b) = -X b + j X a.
struct RefinementProblem {
    const Network* Start = nullptr;
    std::span<const LoadSample> Samples;
    std::vector<double> Omega;         // per sample, rad/s
    std::vector<double> InverseOmega;  // 0 at DC
    std::vector<bool> Series;          // per branch
    std::vector<bool> Rising;          // per branch: X = omega v (rising) or -1 / (omega v)
    std::vector<double> Value;         // per branch, henry or farad, of the trial
    std::vector<double> InverseValue;
    std::vector<double> X;             // per branch, at the current sample
    std::vector<Complex> BeforeV, BeforeI;  // the wave before each branch
    int Evaluations = 0;
    double BestWorst = std::numeric_limits<double>::infinity();  // the largest |Gamma|^2 at BestTheta
    std::vector<double> BestTheta;

    RefinementProblem(const Network& start, std::span<const LoadSample> samples)
        : Start(&start), Samples(samples) {
        for (const LoadSample& s : samples) {
            Omega.push_back(AngularFrequency(s.FrequencyGHz));
            InverseOmega.push_back(Omega.back() > 0 ? 1 / Omega.back() : 0);
        }
        for (std::size_t k = 0; k < start.Branches.size(); ++k) {
            const Branch& b = BranchFromLoad(start, k);
            const bool inductor = b.Kind == 'L';
            Series.push_back(b.Placement == BranchPlacement::Series);
            Rising.push_back(inductor == Series.back());
        }
        const std::size_t m = start.Branches.size();
        Value.resize(m);
        InverseValue.resize(m);
        X.resize(m);
        BeforeV.resize(m);
        BeforeI.resize(m);
    }

    void SetTrial(const double* theta) {
        for (std::size_t k = 0; k < Value.size(); ++k) {
            const Branch& b = BranchFromLoad(*Start, k);
            Value[k] = SiValue(b) * std::exp(theta[k]);
            InverseValue[k] = 1 / Value[k];
        }
    }
};

// The objective: t, the last variable.
double Objective(unsigned n, const double* x, double* grad, void*) {
    if (grad) {
        for (unsigned k = 0; k + 1 < n; ++k) grad[k] = 0;
        grad[n - 1] = 1;
    }
    return x[n - 1];
}

// The constraints |Gamma_i|^2 - t <= 0 and their gradients (row i, n entries).
void Constraints(unsigned m, double* result, unsigned n, const double* x, double* grad, void* data) {
    auto& p = *static_cast<RefinementProblem*>(data);
    ++p.Evaluations;
    p.SetTrial(x);
    const std::size_t branches = p.Value.size();
    const double rs = p.Start->SourceOhms;
    const double t = x[n - 1];
    double worst = 0;
    for (unsigned i = 0; i < m; ++i) {
        const double omega = p.Omega[i];
        double* row = grad ? grad + static_cast<std::size_t>(i) * n : nullptr;
        if (row) row[n - 1] = -1;
        // From the load (V, I) = (Zl, 1) towards the source.
        double vr = p.Samples[i].ImpedanceOhms.real(), vi = p.Samples[i].ImpedanceOhms.imag();
        double ir = 1, ii = 0;
        bool blocked = false;
        for (std::size_t k = 0; k < branches; ++k) {
            if (!p.Rising[k] && omega == 0) {
                blocked = true;
                break;
            }
            const double xk = p.Rising[k] ? omega * p.Value[k] : -(p.InverseOmega[i] * p.InverseValue[k]);
            p.X[k] = xk;
            p.BeforeV[k] = {vr, vi};
            p.BeforeI[k] = {ir, ii};
            if (p.Series[k]) {
                const double nr = vr - xk * ii;
                vi = vi + xk * ir;
                vr = nr;
            } else {
                const double nr = ir - xk * vi;
                ii = ii + xk * vr;
                ir = nr;
            }
        }
        if (blocked) {
            // Nothing passes: total reflection, which no value changes.
            worst = std::max(worst, 1.0);
            result[i] = 1 - t;
            if (row) {
                for (std::size_t k = 0; k < branches; ++k) row[k] = 0;
            }
            continue;
        }
        const Complex num{vr - rs * ir, vi - rs * ii};
        const Complex den{vr + rs * ir, vi + rs * ii};
        const Complex inverseDen = std::conj(den) / std::norm(den);
        const Complex gamma = num * inverseDen;
        const double g2 = std::norm(gamma);
        worst = std::max(worst, g2);
        result[i] = g2 - t;
        if (!row) continue;
        // Backwards from the source: the rows (1, -Rs) and (1, Rs) times the
        // chain matrices of the branches between branch k and the source give
        // Gamma's numerator and denominator as linear in the wave after branch
        // k; branch k's derivative, j X' with X' = +X (rising) or -X by the
        // logarithm of its value, acts on the wave before it.
        Complex lowV{1, 0}, lowI{-rs, 0}, highV{1, 0}, highI{rs, 0};
        const Complex conjGammaOverDen = std::conj(gamma) * inverseDen;
        for (std::size_t k = branches; k-- > 0;) {
            const double xk = p.X[k];
            const double slope = p.Rising[k] ? xk : -xk;
            Complex dNum, dDen;
            if (p.Series[k]) {
                // The derivative's wave: (j X' I, 0); row times [1 jX; 0 1]: (a, b) -> (a, b + a jX).
                const Complex w = p.BeforeI[k];
                const Complex jw{-slope * w.imag(), slope * w.real()};
                dNum = lowV * jw;
                dDen = highV * jw;
                lowI += Complex{-xk * lowV.imag(), xk * lowV.real()};
                highI += Complex{-xk * highV.imag(), xk * highV.real()};
            } else {
                // The derivative's wave: (0, j X' V); row times [1 0; jX 1]: (a, b) -> (a + b jX, b).
                const Complex w = p.BeforeV[k];
                const Complex jw{-slope * w.imag(), slope * w.real()};
                dNum = lowI * jw;
                dDen = highI * jw;
                lowV += Complex{-xk * lowI.imag(), xk * lowI.real()};
                highV += Complex{-xk * highI.imag(), xk * highI.real()};
            }
            // d|Gamma|^2 = 2 Re(conj(Gamma) dGamma), dGamma = (dNum - Gamma dDen) / den.
            row[k] = 2 * std::real(conjGammaOverDen * (dNum - gamma * dDen));
        }
    }
    if (worst < p.BestWorst) {
        p.BestWorst = worst;
        p.BestTheta.assign(x, x + branches);
    }
}

// One run of SLSQP from theta (with t) until it stands still or the
// evaluations run out.
void RunSlsqp(RefinementProblem& problem, std::vector<double>& x, int evaluations) {
    const auto n = static_cast<unsigned>(x.size());
    nlopt::opt opt(nlopt::LD_SLSQP, n);
    const double range = std::log(RefinementValueRange);
    std::vector<double> lower(n, -range), upper(n, range);
    lower[n - 1] = 0;
    upper[n - 1] = 1;
    opt.set_lower_bounds(lower);
    opt.set_upper_bounds(upper);
    opt.set_min_objective(Objective, nullptr);
    opt.add_inequality_mconstraint(Constraints, &problem, std::vector<double>(problem.Samples.size(), 0.0));
    opt.set_ftol_rel(RefinementRunTolerance);
    opt.set_xtol_abs(RefinementRunTolerance);
    opt.set_maxeval(evaluations);
    double t = 0;
    try {
        opt.optimize(x, t);
    } catch (const std::exception&) {
        // A stop on rounding, or a subproblem that failed: the best point met stands.
    }
}

}  // namespace

RefinedMatch RefineMatch(const Network& start, std::span<const LoadSample> samples, const RefinementSettings&) {
    RefinedMatch refined;
    refined.Network = start;
    refined.Evaluation = EvaluateMatch(start, samples);
    const std::size_t branches = start.Branches.size();
    if (branches == 0 || samples.empty()) return refined;

    RefinementProblem problem(start, samples);
    // From the analytic values (theta = 0), t their worst |Gamma|^2.
    std::vector<double> x(branches + 1, 0.0);
    x[branches] = std::min(1.0, refined.Evaluation.GammaMax * refined.Evaluation.GammaMax);
    // SLSQP's quasi-Newton model of the minimax problem can stall far from a
    // stationary point; a fresh run from the best point found starts a new
    // model. The runs go on while one gains.
    for (int run = 0; run < RefinementMaximumRuns && problem.Evaluations < RefinementMaximumEvaluations; ++run) {
        const double before = problem.BestWorst;
        if (run > 0 && problem.BestTheta.empty()) break;  // the first run met no point
        if (run > 0) {
            // From the best point, inside the bounds as NLopt wants its start.
            const double range = std::log(RefinementValueRange);
            for (std::size_t k = 0; k < branches; ++k) x[k] = std::clamp(problem.BestTheta[k], -range, range);
            x[branches] = std::min(1.0, problem.BestWorst);
        }
        RunSlsqp(problem, x, RefinementMaximumEvaluations - problem.Evaluations);
        if (run > 0 && !(problem.BestWorst < before * (1 - RefinementRunGain))) break;
    }
    refined.Evaluations = problem.Evaluations;
    if (problem.BestTheta.empty()) return refined;
    Network best = start;
    for (std::size_t k = 0; k < branches; ++k) {
        BranchFromLoad(best, k).Value = BranchFromLoad(start, k).Value * std::exp(problem.BestTheta[k]);
    }
    MatchEvaluation evaluation = EvaluateMatch(best, samples);
    if (evaluation.GammaMax < refined.Evaluation.GammaMax) {
        refined.Network = std::move(best);
        refined.Evaluation = std::move(evaluation);
        refined.Improved = true;
    }
    return refined;
}


}  // namespace zembro
