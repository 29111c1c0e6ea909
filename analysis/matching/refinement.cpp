#include "analysis/matching/refinement.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <exception>
#include <limits>

#include "analysis/matching/active_samples.h"
#include "analysis/matching/ladder_reflection.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

// The values' logarithms in a restart are drawn from a repeatable sequence
// (splitmix64), the same on every machine.
class RestartDraws {
public:
    // Uniform in [-1, 1).
    double Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 4503599627370496.0 - 1;
    }

private:
    std::uint64_t state_ = RefinementRestartSeed;
};

bool IsCancelled(const RefinementSettings& settings) {
    return settings.Cancel && settings.Cancel->load(std::memory_order_relaxed);
}

// A value brought within its limits: a value that is no number or not
// positive goes to the least.
double WithinLimits(double value, double least, double largest) {
    if (!(value >= least)) return least;
    return std::min(value, largest);
}

// The refinement of one ladder: its values' logarithms theta_k = ln(v_k /
// v0_k) from a start v0 within the limits, the limits bounds of theta. The
// search works on the active samples and judges its points by their worst
// there; the best point checked over every sample is the result.
class LadderRefinement {
public:
    // startWorst2: the start's worst |Gamma|^2 over every sample.
    LadderRefinement(const Network& start, double startWorst2, std::span<const LoadSample> samples,
                     const ElementLimits& limits, const RefinementSettings& settings, RefinedMatch& counters)
        : start_(start), settings_(settings), counters_(counters), walk_(start, samples) {
        const std::size_t m = walk_.Branches();
        for (std::size_t k = 0; k < m; ++k) {
            const Branch& b = BranchFromLoad(start, k);
            reference_.push_back(b.Value);
            siPerUnit_.push_back(SiValue(b) / b.Value);
            least_.push_back(LeastValue(limits, b.Kind));
            largest_.push_back(LargestValue(limits, b.Kind));
            lowerLog_.push_back(std::log(least_.back() / b.Value));
            upperLog_.push_back(std::log(largest_.back() / b.Value));
        }
        trial_.resize(m);
        reflection2_.resize(walk_.Samples());
        bestTheta_.assign(m, 0.0);
        bestWorst2_ = startWorst2;
        ChooseFromSurvey();
        activeBestTheta_ = bestTheta_;
        activeBestWorst2_ = WorstActive(activeBestTheta_.data());
    }

    // Settles from the start and restarts from points about the best while
    // a restart gains; then checks the survey and, when it holds, every
    // sample, and while some break through, takes them in and settles again.
    void Refine() {
        Settle(activeBestTheta_);
        Restart();
        while (!IsCancelled(settings_)) {
            std::vector<std::size_t> breaking = BreakingSurveySamples();
            if (breaking.empty()) {
                CheckEverySample(activeBestTheta_);
                breaking = BreakingSamples(reflection2_, active_, activeBestWorst2_ * (1 + RefinementRunGain),
                                           RefinementBreakingSamples);
            }
            if (breaking.empty() || !HasEvaluationsLeft()) return;
            active_.insert(active_.end(), breaking.begin(), breaking.end());
            std::sort(active_.begin(), active_.end());
            // The active samples now hold a worse worst at the best point.
            activeBestWorst2_ = WorstActive(activeBestTheta_.data());
            Settle(activeBestTheta_);
        }
    }

    Network Best() const {
        Network best = start_;
        for (std::size_t k = 0; k < reference_.size(); ++k) BranchFromLoad(best, k).Value = ValueAt(bestTheta_, k);
        return best;
    }
    double BestWorst2() const { return bestWorst2_; }

    // The branch (from the load) that matters least at the best point, when
    // removing it raises the worst |Gamma| over every sample by no more than
    // RefinementIdleChange relative. Each branch is tried on the active
    // samples first: their worst never exceeds every sample's.
    std::optional<std::size_t> IdleBranch() {
        const double allowed = bestWorst2_ * (1 + RefinementIdleChange) * (1 + RefinementIdleChange);
        std::optional<std::size_t> idle;
        double idleWorst2 = allowed;
        for (std::size_t k = 0; k < trial_.size(); ++k) {
            SetTrial(bestTheta_.data(), k);
            if (WorstOf(active_) > idleWorst2) continue;
            double worst = 0;
            for (std::size_t i = 0; i < walk_.Samples(); ++i) worst = std::max(worst, walk_.Reflection2(i, nullptr));
            counters_.SampleEvaluations += static_cast<long long>(walk_.Samples());
            if (worst <= idleWorst2) {
                idleWorst2 = worst;
                idle = k;
            }
        }
        return idle;
    }

private:
    bool HasEvaluationsLeft() const { return evaluations_ < RefinementMaximumEvaluations && !IsCancelled(settings_); }

    // nH or pF, never beyond the limits (exp may round a bound's value across).
    double ValueAt(std::span<const double> theta, std::size_t k) const {
        return WithinLimits(reference_[k] * std::exp(theta[k]), least_[k], largest_[k]);
    }

    // The trial at theta; the branch `removed` (from the load), if any, taken out.
    void SetTrial(const double* theta, std::size_t removed = std::numeric_limits<std::size_t>::max()) {
        for (std::size_t k = 0; k < trial_.size(); ++k) {
            trial_[k] = ValueAt({theta, trial_.size()}, k) * siPerUnit_[k];
        }
        walk_.SetTrial(trial_, removed);
    }

    // The start's |Gamma|^2 at an even survey of at most
    // RefinementSurveySamples samples, and the active samples chosen from it.
    void ChooseFromSurvey() {
        const std::size_t n = walk_.Samples();
        const std::size_t count = std::min(n, RefinementSurveySamples);
        for (std::size_t j = 0; j < count; ++j) survey_.push_back(count > 1 ? (j * (n - 1) + (count - 1) / 2) / (count - 1) : 0);
        const std::vector<double> surveyed = Survey(bestTheta_);
        for (std::size_t j : ChooseActiveSamples(surveyed, RefinementSpreadSamples, RefinementActiveSamples)) {
            active_.push_back(survey_[j]);
        }
    }

    std::vector<double> Survey(std::span<const double> theta) {
        SetTrial(theta.data());
        std::vector<double> surveyed;
        for (std::size_t i : survey_) surveyed.push_back(walk_.Reflection2(i, nullptr));
        counters_.SampleEvaluations += static_cast<long long>(survey_.size());
        return surveyed;
    }

    // The survey's samples that break through the active samples' worst at
    // the best point, as indices of samples; none when the survey is every sample.
    std::vector<std::size_t> BreakingSurveySamples() {
        if (survey_.size() == walk_.Samples()) return {};
        const std::vector<double> surveyed = Survey(activeBestTheta_);
        std::vector<std::size_t> activeInSurvey;
        for (std::size_t j = 0; j < survey_.size(); ++j) {
            if (std::binary_search(active_.begin(), active_.end(), survey_[j])) activeInSurvey.push_back(j);
        }
        std::vector<std::size_t> breaking = BreakingSamples(
            surveyed, activeInSurvey, activeBestWorst2_ * (1 + RefinementRunGain), RefinementBreakingSamples);
        for (std::size_t& j : breaking) j = survey_[j];
        return breaking;
    }

    // The worst |Gamma|^2 over every sample at theta, each kept in
    // reflection2_; the best point follows.
    double CheckEverySample(std::span<const double> theta) {
        SetTrial(theta.data());
        double worst = 0;
        for (std::size_t i = 0; i < reflection2_.size(); ++i) {
            reflection2_[i] = walk_.Reflection2(i, nullptr);
            worst = WorseLarger(worst, reflection2_[i]);
        }
        counters_.SampleEvaluations += static_cast<long long>(reflection2_.size());
        if (worst < bestWorst2_) {
            bestWorst2_ = worst;
            bestTheta_.assign(theta.begin(), theta.end());
        }
        return worst;
    }

    double WorstOf(std::span<const std::size_t> samples) {
        double worst = 0;
        for (std::size_t i : samples) worst = std::max(worst, walk_.Reflection2(i, nullptr));
        counters_.SampleEvaluations += static_cast<long long>(samples.size());
        return worst;
    }

    double WorstActive(const double* theta) {
        SetTrial(theta);
        return WorstOf(active_);
    }

    // Runs of SLSQP from theta while a run gains: a fresh run drops the
    // quasi-Newton model of the last, which can stall short of a stationary
    // point.
    void Settle(std::vector<double> theta) {
        double settled = std::numeric_limits<double>::infinity();
        while (HasEvaluationsLeft()) {
            if (!RunOnActiveSamples(theta)) return;
            theta = runBestTheta_;
            if (runBestWorst2_ < activeBestWorst2_) {
                activeBestWorst2_ = runBestWorst2_;
                activeBestTheta_ = runBestTheta_;
            }
            const bool gained = runBestWorst2_ < settled * (1 - RefinementRunGain);
            settled = std::min(settled, runBestWorst2_);
            if (!gained) return;
        }
    }

    // Restarts from the best point with every logarithm moved at random, while
    // one gains.
    void Restart() {
        RestartDraws draws;
        int fruitless = 0;
        while (fruitless < RefinementFruitlessRestarts && HasEvaluationsLeft()) {
            const double before = activeBestWorst2_;
            std::vector<double> theta = activeBestTheta_;
            for (std::size_t k = 0; k < theta.size(); ++k) {
                theta[k] = std::clamp(theta[k] + RefinementRestartSpread * draws.Next(), lowerLog_[k], upperLog_[k]);
            }
            Settle(theta);
            fruitless = activeBestWorst2_ < before * (1 - RefinementRunGain) ? 0 : fruitless + 1;
        }
    }

    static double Objective(unsigned n, const double* x, double* grad, void*) {
        if (grad) {
            for (unsigned k = 0; k + 1 < n; ++k) grad[k] = 0;
            grad[n - 1] = 1;
        }
        return x[n - 1];
    }

    // The constraints s |Gamma_i|^2 - t <= 0 at the active samples and their
    // gradients (row i, n entries), s the run's scale.
    static void Constraints(unsigned m, double* result, unsigned n, const double* x, double* grad, void* data) {
        auto& r = *static_cast<LadderRefinement*>(data);
        if (IsCancelled(r.settings_)) throw nlopt::forced_stop();
        ++r.evaluations_;
        ++r.counters_.Evaluations;
        r.counters_.SampleEvaluations += m;
        r.SetTrial(x);
        const double t = x[n - 1];
        double worst = 0;
        for (unsigned i = 0; i < m; ++i) {
            double* row = grad ? grad + static_cast<std::size_t>(i) * n : nullptr;
            const double g2 = r.walk_.Reflection2(r.active_[i], row);
            if (row) {
                for (unsigned k = 0; k + 1 < n; ++k) row[k] *= r.scale_;
                row[n - 1] = -1;
            }
            result[i] = g2 * r.scale_ - t;
            worst = WorseLarger(worst, g2);
        }
        if (worst < r.runBestWorst2_) {
            r.runBestWorst2_ = worst;
            r.runBestTheta_.assign(x, x + (n - 1));
        }
    }

    // One run of SLSQP from theta until it stands still or the evaluations
    // run out; false when it met no point. t is scaled to 1 at the run's
    // start: SLSQP's steps and its tolerance on t then see a worst |Gamma|^2
    // of any size alike, where unscaled runs crawl.
    bool RunOnActiveSamples(const std::vector<double>& theta) {
        const std::size_t m = theta.size();
        const auto n = static_cast<unsigned>(m + 1);
        const double worst = WorstActive(theta.data());
        scale_ = worst > 0 ? 1 / worst : 1;
        std::vector<double> x(theta);
        x.push_back(worst * scale_);
        std::vector<double> lower(lowerLog_), upper(upperLog_);
        lower.push_back(0);
        upper.push_back(std::max(1.0, worst) * 2 * scale_);
        nlopt::opt opt(nlopt::LD_SLSQP, n);
        opt.set_lower_bounds(lower);
        opt.set_upper_bounds(upper);
        opt.set_min_objective(Objective, nullptr);
        opt.add_inequality_mconstraint(Constraints, this, std::vector<double>(active_.size(), 0.0));
        opt.set_ftol_rel(RefinementRunTolerance);
        // The logarithms stand still within a relative step; t is judged by ftol.
        std::vector<double> xtol(m, RefinementRunTolerance);
        xtol.push_back(0);
        opt.set_xtol_abs(xtol);
        opt.set_maxeval(RefinementMaximumEvaluations - evaluations_);
        runBestWorst2_ = std::numeric_limits<double>::infinity();
        runBestTheta_.clear();
        double t = 0;
        try {
            opt.optimize(x, t);
        } catch (const std::exception&) {
            // A stop on rounding, a subproblem that failed or a cancel: the best point met stands.
        }
        return !runBestTheta_.empty();
    }

    Network start_;
    const RefinementSettings& settings_;
    RefinedMatch& counters_;
    LadderReflection walk_;
    std::vector<double> reference_, siPerUnit_, least_, largest_, lowerLog_, upperLog_;
    std::vector<double> trial_;        // henry or farad, per branch from the load
    std::vector<double> reflection2_;  // per sample, at the last check of every sample
    std::vector<std::size_t> survey_;  // an even choice of samples, ascending
    std::vector<std::size_t> active_;  // ascending
    int evaluations_ = 0;
    double scale_ = 1;
    // The best point checked over every sample, and the best over the active samples.
    std::vector<double> bestTheta_;
    double bestWorst2_ = std::numeric_limits<double>::infinity();
    std::vector<double> activeBestTheta_;
    double activeBestWorst2_ = std::numeric_limits<double>::infinity();
    std::vector<double> runBestTheta_;
    double runBestWorst2_ = std::numeric_limits<double>::infinity();
};

Network WithinLimits(const Network& network, const ElementLimits& limits) {
    Network within = network;
    for (Branch& b : within.Branches) b.Value = WithinLimits(b.Value, LeastValue(limits, b.Kind), LargestValue(limits, b.Kind));
    return within;
}

LimitStanding StandingOf(const Branch& b, const ElementLimits& limits) {
    if (b.Value <= LeastValue(limits, b.Kind) * (1 + RefinementLimitTolerance)) return LimitStanding::AtLeast;
    if (b.Value >= LargestValue(limits, b.Kind) * (1 - RefinementLimitTolerance)) return LimitStanding::AtLargest;
    return LimitStanding::Inside;
}

// The ladder without its branch at index (from port 1): a series branch
// shorted, a shunt branch opened.
Network Without(const Network& network, std::size_t index) {
    Network without = network;
    without.Branches.erase(without.Branches.begin() + static_cast<std::ptrdiff_t>(index));
    return without;
}

}  // namespace

std::vector<LoadSample> EvenlyChosenSamples(std::span<const LoadSample> samples, std::size_t most) {
    if (samples.size() <= most || most < 2) return {samples.begin(), samples.end()};
    std::vector<LoadSample> chosen;
    chosen.reserve(most);
    for (std::size_t i = 0; i < most; ++i) chosen.push_back(samples[i * (samples.size() - 1) / (most - 1)]);
    return chosen;
}

RefinedMatch RefineMatch(const Network& start, std::span<const LoadSample> samples, const RefinementSettings& settings) {
    const ElementLimits limits = AreUsable(settings.Limits) ? settings.Limits : ElementLimits{};
    const Network within = WithinLimits(start, limits);
    RefinedMatch refined;
    refined.Network = within;
    refined.Evaluation = EvaluateMatch(within, samples);
    const double startWorst = refined.Evaluation.GammaMax;
    if (!within.Branches.empty() && !samples.empty()) {
        // The search's samples; the result is judged over every one.
        std::vector<LoadSample> thinned;
        if (samples.size() > RefinementWorkingSamples) thinned = EvenlyChosenSamples(samples, RefinementWorkingSamples);
        const std::span<const LoadSample> working = thinned.empty() ? samples : std::span<const LoadSample>(thinned);
        Network current = within;
        double currentWorst2 = thinned.empty() ? startWorst * startWorst : std::pow(EvaluateMatch(within, working).GammaMax, 2);
        for (;;) {
            LadderRefinement ladder(current, currentWorst2, working, limits, settings, refined);
            ladder.Refine();
            current = ladder.Best();
            currentWorst2 = ladder.BestWorst2();
            if (!settings.DropIdle || IsCancelled(settings) || current.Branches.size() <= 1) break;
            const std::optional<std::size_t> idle = ladder.IdleBranch();
            if (!idle) break;
            const std::size_t index = current.Branches.size() - 1 - *idle;
            refined.Dropped.push_back(current.Branches[index]);
            current = Without(current, index);
            currentWorst2 = std::pow(EvaluateMatch(current, working).GammaMax, 2);
        }
        MatchEvaluation evaluation = EvaluateMatch(current, samples);
        if (evaluation.GammaMax < startWorst || (!refined.Dropped.empty() && evaluation.GammaMax <= startWorst)) {
            refined.Network = std::move(current);
            refined.Evaluation = std::move(evaluation);
            refined.Improved = true;
        } else {
            refined.Dropped.clear();
        }
    }
    for (const Branch& b : refined.Network.Branches) refined.Standing.push_back(StandingOf(b, limits));
    return refined;
}

}  // namespace zembro
