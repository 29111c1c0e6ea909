#pragma once

// The reflection a matching ladder shows its source when it is terminated in
// a measured load, and its gradient by the logarithms of the element values:
// the work of a refinement at one sample.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "core/network.h"
#include "io/touchstone_reader.h"

namespace zembro {

// |Gamma|^2 at each sample for trial element values. The branches are counted
// from the load's terminals (as BranchFromLoad counts them); a trial gives
// each branch's value in henry or farad.
class LadderReflection {
public:
    LadderReflection(const Network& shape, std::span<const LoadSample> samples);

    std::size_t Branches() const { return series_.size(); }
    std::size_t Samples() const { return samples_.size(); }

    // The trial's values; the branch `removed`, if in range, taken out of the
    // line (a series branch shorted, a shunt branch opened).
    void SetTrial(std::span<const double> siValues, std::size_t removed = static_cast<std::size_t>(-1));

    // |Gamma|^2 at sample i for the trial; when gradient is given, also
    // d|Gamma|^2 / d ln(value_k) for every branch k. Total reflection (1, no
    // gradient) where a branch opens or shorts the line at 0 Hz.
    double Reflection2(std::size_t i, double* gradient);

private:
    using Complex = std::complex<double>;
    std::span<const LoadSample> samples_;
    double sourceOhms_ = 0;
    std::vector<double> omega_;         // per sample, rad/s
    std::vector<double> inverseOmega_;  // 0 at DC
    std::vector<bool> series_;          // per branch
    std::vector<bool> rising_;          // per branch: X = omega v (rising) or -1 / (omega v)
    std::vector<double> value_, inverseValue_;
    std::vector<double> x_;                 // per branch, its reactance or susceptance at the sample
    std::vector<Complex> beforeV_, beforeI_;  // the wave before each branch
};

}  // namespace zembro
