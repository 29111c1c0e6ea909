#pragma once

// The worst in-band figures of many ladders of one shape, fast: the same
// branches (kinds and placements) with the same quality factors over the same
// band, each time with other element values, as a tolerance analysis or a
// search over standard values asks for them.
//
// A branch's immittance is its element value (or its inverse) times a
// complex factor that depends only on the frequency, the kind, the placement
// and the Q (r = 1 / Q): w (r + j) times a series inductor's L, (r - j) / w
// times a series capacitor's 1 / C, w (r + j) / (1 + r^2) times a shunt
// capacitor's C, (r - j) / (w (1 + r^2)) times a shunt inductor's 1 / L.
// Those factors are computed once,
// in blocks of Lanes frequencies, so that an evaluation is a pass over the
// blocks of one real product and one complex multiply-add per branch and
// frequency and port, without allocation; an evaluation only reads the
// evaluator, so that any number of threads may share one.
//
// The evaluation is compiled for several instruction sets of x86-64 (the
// baseline of SSE2, AVX2, AVX-512), each evaluator taking the widest its
// processor has; every path performs the same operations in the same order
// on each frequency, without fused multiply-adds, so that every path gives
// the same figures to the last bit.

#include <cstddef>
#include <span>
#include <vector>

#include "analysis/build/lossy_analysis.h"
#include "analysis/network/network_analysis.h"

namespace zembro {

// The instruction sets an evaluation is compiled for.
enum class EvaluationPath { Baseline, Avx2, Avx512 };

const char* EvaluationPathName(EvaluationPath path);  // "baseline", "avx2", "avx512"
// Whether this build has the path and this processor runs it; the baseline always.
bool EvaluationPathSupported(EvaluationPath path);
// The widest path supported here.
EvaluationPath FastestEvaluationPath();
// Every path supported here, the baseline first.
std::vector<EvaluationPath> SupportedEvaluationPaths();

// The worst in-band figures as power ratios: the largest |Gamma|^2 at each
// port and the largest inverse transducer gain (1 / |S21|^2 for a resistive load).
struct BandWorst {
    double ReflectionLowSq = 0;
    double ReflectionHighSq = 0;
    double InverseGain = 1;

    double ReturnLossLowDb() const;
    double ReturnLossHighDb() const;
    double ReturnLossDb() const;  // the smaller of the two ports'
    double InsertionLossDb() const;
};

// Voltages and currents at one point of a ladder, per frequency of a block.
struct alignas(64) BandWaves {
    static constexpr std::size_t Lanes = 64;
    double Vr[Lanes], Vi[Lanes], Ir[Lanes], Ii[Lanes];
};

// Through a series branch of unit immittance x (Lanes real parts, then Lanes
// imaginary parts) times s, towards the source: V += s x I, I unchanged.
[[gnu::always_inline]] inline void StepThroughSeries(const BandWaves& from, BandWaves& to, double s, const double* unit) {
    const double* xr = unit;
    const double* xi = unit + BandWaves::Lanes;
    for (std::size_t l = 0; l < BandWaves::Lanes; ++l) {
        const double zr = s * xr[l];
        const double zi = s * xi[l];
        const double ir = from.Ir[l];
        const double ii = from.Ii[l];
        to.Vr[l] = from.Vr[l] + (zr * ir - zi * ii);
        to.Vi[l] = from.Vi[l] + (zr * ii + zi * ir);
        to.Ir[l] = ir;
        to.Ii[l] = ii;
    }
}

// Through a shunt branch of unit immittance y times s: I += s y V, V unchanged.
[[gnu::always_inline]] inline void StepThroughShunt(const BandWaves& from, BandWaves& to, double s, const double* unit) {
    const double* yr = unit;
    const double* yi = unit + BandWaves::Lanes;
    for (std::size_t l = 0; l < BandWaves::Lanes; ++l) {
        const double ar = s * yr[l];
        const double ai = s * yi[l];
        const double vr = from.Vr[l];
        const double vi = from.Vi[l];
        to.Ir[l] = from.Ir[l] + (ar * vr - ai * vi);
        to.Ii[l] = from.Ii[l] + (ar * vi + ai * vr);
        to.Vr[l] = vr;
        to.Vi[l] = vi;
    }
}

class BandEvaluator {
public:
    static constexpr std::size_t Lanes = BandWaves::Lanes;  // frequencies per block

    // The shape's kinds and placements (its values are not used), the Q of
    // each kind, the source and load over the band (at least one frequency);
    // the path of its evaluations (one not supported here is the baseline).
    BandEvaluator(const Network& shape, const QualityFactors& q, const BandTermination& band,
                  EvaluationPath path = FastestEvaluationPath());

    EvaluationPath Path() const { return path_; }

    std::size_t BranchCount() const { return branches_.size(); }

    // The worst figures with these element values, nH and pF, one per branch.
    BandWorst Evaluate(std::span<const double> values) const;

    // --- the parts of an evaluation, for searches that share work between ladders

    std::size_t BlockCount() const { return blocks_; }
    double SourceOhms() const { return sourceOhms_; }
    bool Lossless() const { return lossless_; }
    // True when a frequency of the band is DC and a branch blocks it there:
    // total reflection whatever the values.
    bool BlocksInBand() const { return blocked_; }
    bool IsSeries(std::size_t branch) const { return branches_[branch].Series; }
    // The factor that multiplies the branch's unit immittance for a value in nH or pF.
    double Scale(std::size_t branch, double value) const;
    // The branch's unit immittances in a block: Lanes real parts, then Lanes imaginary parts.
    const double* UnitImmittance(std::size_t block, std::size_t branch) const {
        return &unit_[(block * branches_.size() + branch) * 2 * Lanes];
    }
    // The load in a block: Lanes real parts, Lanes imaginary parts, then
    // Lanes factors 1 / (4 Rsource Re Zload) that turn |emf|^2 into the inverse gain.
    const double* Load(std::size_t block) const { return &load_[block * 3 * Lanes]; }

private:
    friend struct BandEvaluatorPaths;
    // The evaluation as compiled for the instruction set of its caller.
    [[gnu::always_inline]] inline BandWorst EvaluateHere(std::span<const double> values) const;

    struct BranchShape {
        bool Series = true;
        bool Inverse = false;  // the immittance goes with 1 / value
        double SiPerUnit = 1;  // henry per nH or farad per pF
    };
    std::vector<BranchShape> branches_;
    std::size_t blocks_ = 0;
    std::vector<double> unit_;
    std::vector<double> load_;
    double sourceOhms_ = 0;
    bool lossless_ = true;
    bool blocked_ = false;
    EvaluationPath path_ = EvaluationPath::Baseline;
};

}  // namespace zembro
