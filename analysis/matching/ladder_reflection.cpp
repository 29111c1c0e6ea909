#include "analysis/matching/ladder_reflection.h"

#include "analysis/measured/measured_match.h"
#include "analysis/network/network_analysis.h"

namespace zembro {

LadderReflection::LadderReflection(const Network& shape, std::span<const LoadSample> samples)
    : samples_(samples), sourceOhms_(shape.SourceOhms) {
    for (const LoadSample& s : samples) {
        omega_.push_back(AngularFrequency(s.FrequencyGHz));
        inverseOmega_.push_back(omega_.back() > 0 ? 1 / omega_.back() : 0);
    }
    for (std::size_t k = 0; k < shape.Branches.size(); ++k) {
        const Branch& b = BranchFromLoad(shape, k);
        series_.push_back(b.Placement == BranchPlacement::Series);
        rising_.push_back((b.Kind == 'L') == series_.back());
    }
    const std::size_t m = series_.size();
    value_.resize(m);
    inverseValue_.resize(m);
    x_.resize(m);
    beforeV_.resize(m);
    beforeI_.resize(m);
}

void LadderReflection::SetTrial(std::span<const double> siValues, std::size_t removed) {
    for (std::size_t k = 0; k < value_.size(); ++k) {
        value_[k] = siValues[k];
        inverseValue_[k] = 1 / siValues[k];
    }
    // No reactance (series) or susceptance (shunt) at any frequency: v = 0
    // for a rising one, 1 / v = 0 for the other.
    if (removed < value_.size()) value_[removed] = inverseValue_[removed] = 0;
}

// Every branch's immittance is imaginary, j X, which the walk uses in place
// of complex products: j X (a + j b) = -X b + j X a.
double LadderReflection::Reflection2(std::size_t i, double* gradient) {
    const std::size_t branches = value_.size();
    const double omega = omega_[i];
    const double rs = sourceOhms_;
    // From the load (V, I) = (Zl, 1) towards the source.
    double vr = samples_[i].ImpedanceOhms.real(), vi = samples_[i].ImpedanceOhms.imag();
    double ir = 1, ii = 0;
    for (std::size_t k = 0; k < branches; ++k) {
        if (!rising_[k] && omega == 0 && inverseValue_[k] != 0) {
            // Nothing passes: total reflection, which no value changes.
            if (gradient) {
                for (std::size_t j = 0; j < branches; ++j) gradient[j] = 0;
            }
            return 1;
        }
        const double xk = rising_[k] ? omega * value_[k] : -(inverseOmega_[i] * inverseValue_[k]);
        x_[k] = xk;
        beforeV_[k] = {vr, vi};
        beforeI_[k] = {ir, ii};
        if (series_[k]) {
            const double nr = vr - xk * ii;
            vi = vi + xk * ir;
            vr = nr;
        } else {
            const double nr = ir - xk * vi;
            ii = ii + xk * vr;
            ir = nr;
        }
    }
    const Complex num{vr - rs * ir, vi - rs * ii};
    const Complex den{vr + rs * ir, vi + rs * ii};
    const Complex inverseDen = std::conj(den) / std::norm(den);
    const Complex gamma = num * inverseDen;
    const double g2 = std::norm(gamma);
    if (!gradient) return g2;
    // Backwards from the source: the rows (1, -Rs) and (1, Rs) times the
    // chain matrices of the branches between branch k and the source give
    // Gamma's numerator and denominator as linear in the wave after branch
    // k; branch k's derivative, j X' with X' = +X (rising) or -X by the
    // logarithm of its value, acts on the wave before it.
    Complex lowV{1, 0}, lowI{-rs, 0}, highV{1, 0}, highI{rs, 0};
    const Complex conjGammaOverDen = std::conj(gamma) * inverseDen;
    for (std::size_t k = branches; k-- > 0;) {
        const double xk = x_[k];
        const double slope = rising_[k] ? xk : -xk;
        Complex dNum, dDen;
        if (series_[k]) {
            // The derivative's wave: (j X' I, 0); row times [1 jX; 0 1]: (a, b) -> (a, b + a jX).
            const Complex w = beforeI_[k];
            const Complex jw{-slope * w.imag(), slope * w.real()};
            dNum = lowV * jw;
            dDen = highV * jw;
            lowI += Complex{-xk * lowV.imag(), xk * lowV.real()};
            highI += Complex{-xk * highV.imag(), xk * highV.real()};
        } else {
            // The derivative's wave: (0, j X' V); row times [1 0; jX 1]: (a, b) -> (a + b jX, b).
            const Complex w = beforeV_[k];
            const Complex jw{-slope * w.imag(), slope * w.real()};
            dNum = lowI * jw;
            dDen = highI * jw;
            lowV += Complex{-xk * lowI.imag(), xk * lowI.real()};
            highV += Complex{-xk * highI.imag(), xk * highI.real()};
        }
        // d|Gamma|^2 = 2 Re(conj(Gamma) dGamma), dGamma = (dNum - Gamma dDen) / den.
        gradient[k] = 2 * std::real(conjGammaOverDen * (dNum - gamma * dDen));
    }
    return g2;
}

}  // namespace zembro
