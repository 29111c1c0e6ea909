#include "analysis/build/band_evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/units.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

double PowerRatioDb(double ratio) { return 10 * std::log10(ratio); }

}  // namespace

double BandWorst::ReturnLossLowDb() const { return -PowerRatioDb(ReflectionLowSq); }
double BandWorst::ReturnLossHighDb() const { return -PowerRatioDb(ReflectionHighSq); }
double BandWorst::ReturnLossDb() const { return -PowerRatioDb(WorseLarger(ReflectionLowSq, ReflectionHighSq)); }
double BandWorst::InsertionLossDb() const { return PowerRatioDb(InverseGain); }

// x86-64 with a compiler that compiles a function for an instruction set of its own.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZEMBRO_X86_PATHS 1
#endif

const char* EvaluationPathName(EvaluationPath path) {
    switch (path) {
        case EvaluationPath::Baseline: return "baseline";
        case EvaluationPath::Avx2: return "avx2";
        case EvaluationPath::Avx512: return "avx512";
    }
    return "baseline";
}

bool EvaluationPathSupported(EvaluationPath path) {
    switch (path) {
        case EvaluationPath::Baseline: return true;
#ifdef ZEMBRO_X86_PATHS
        case EvaluationPath::Avx2: return __builtin_cpu_supports("avx2");
        case EvaluationPath::Avx512: return __builtin_cpu_supports("avx512f");
#else
        case EvaluationPath::Avx2:
        case EvaluationPath::Avx512: return false;
#endif
    }
    return false;
}

EvaluationPath FastestEvaluationPath() {
    for (EvaluationPath path : {EvaluationPath::Avx512, EvaluationPath::Avx2}) {
        if (EvaluationPathSupported(path)) return path;
    }
    return EvaluationPath::Baseline;
}

std::vector<EvaluationPath> SupportedEvaluationPaths() {
    std::vector<EvaluationPath> paths;
    for (EvaluationPath path : {EvaluationPath::Baseline, EvaluationPath::Avx2, EvaluationPath::Avx512}) {
        if (EvaluationPathSupported(path)) paths.push_back(path);
    }
    return paths;
}

BandEvaluator::BandEvaluator(const Network& shape, const QualityFactors& q, const BandTermination& band,
                             EvaluationPath path)
    : sourceOhms_(band.SourceOhms),
      lossless_(q.Lossless()),
      path_(EvaluationPathSupported(path) ? path : EvaluationPath::Baseline) {
    const std::size_t count = std::min(band.FrequenciesGHz.size(), band.LoadOhms.size());
    const std::size_t n = shape.Branches.size();
    for (const zembro::Branch& b : shape.Branches) {
        const bool inductor = b.Kind == 'L';
        const bool series = b.Placement == BranchPlacement::Series;
        // A series capacitor's impedance and a shunt inductor's admittance go with 1 / value.
        branches_.push_back({series, inductor != series,
                             inductor ? units::HenryPerNanohenry : units::FaradPerPicofarad});
    }
    blocks_ = (count + Lanes - 1) / Lanes;
    unit_.assign(blocks_ * n * 2 * Lanes, 0);
    load_.assign(blocks_ * 3 * Lanes, 0);
    for (std::size_t block = 0; block < blocks_; ++block) {
        for (std::size_t l = 0; l < Lanes; ++l) {
            // The last block is filled up with the band's last frequency:
            // a repeated frequency leaves every worst figure as it is.
            const std::size_t k = std::min(block * Lanes + l, count - 1);
            const double omega = 2 * Pi * band.FrequenciesGHz[k] * units::HzPerGhz;
            const std::complex<double> z = band.LoadOhms[k];
            double* load = &load_[block * 3 * Lanes];
            load[l] = z.real();
            load[Lanes + l] = z.imag();
            load[2 * Lanes + l] = 1 / (4 * sourceOhms_ * z.real());
            for (std::size_t i = 0; i < n; ++i) {
                const double r = 1 / q.For(shape.Branches[i].Kind);
                double ur = 0;
                double ui = 0;
                if (!branches_[i].Inverse) {
                    // Series L: w (r + j); shunt C: w (r + j) / (1 + r^2).
                    const double w = branches_[i].Series ? omega : omega / (1 + r * r);
                    ur = w * r;
                    ui = w;
                } else if (omega == 0) {
                    blocked_ = true;  // open in series or short across the line at DC
                } else {
                    // Series C: (r - j) / w; shunt L: (r - j) / (w (1 + r^2)).
                    const double w = branches_[i].Series ? 1 / omega : 1 / (omega * (1 + r * r));
                    ur = w * r;
                    ui = -w;
                }
                double* unit = &unit_[(block * n + i) * 2 * Lanes];
                unit[l] = ur;
                unit[Lanes + l] = ui;
            }
        }
    }
}

double BandEvaluator::Scale(std::size_t branch, double value) const {
    const BranchShape& b = branches_[branch];
    const double si = value * b.SiPerUnit;
    return b.Inverse ? 1 / si : si;
}

BandWorst BandEvaluator::EvaluateHere(std::span<const double> values) const {
    const std::size_t n = branches_.size();
    std::array<double, 64> fixedScales;
    std::vector<double> moreScales;
    double* scales = fixedScales.data();
    if (n > fixedScales.size()) {
        moreScales.resize(n);
        scales = moreScales.data();
    }
    for (std::size_t i = 0; i < n; ++i) scales[i] = Scale(i, values[i]);

    alignas(64) double worstLow[Lanes] = {};
    alignas(64) double worstHigh[Lanes] = {};
    alignas(64) double worstInverseGain[Lanes] = {};
    BandWaves w;
    const double rs = sourceOhms_;
    for (std::size_t block = 0; block < blocks_; ++block) {
        const double* load = Load(block);
        const double* zr = load;
        const double* zi = load + Lanes;
        const double* gainScale = load + 2 * Lanes;
        // From the load towards the source, a unit current into the load.
        for (std::size_t l = 0; l < Lanes; ++l) {
            w.Vr[l] = zr[l];
            w.Vi[l] = zi[l];
            w.Ir[l] = 1;
            w.Ii[l] = 0;
        }
        for (std::size_t i = n; i-- > 0;) {
            if (branches_[i].Series) {
                StepThroughSeries(w, w, scales[i], UnitImmittance(block, i));
            } else {
                StepThroughShunt(w, w, scales[i], UnitImmittance(block, i));
            }
        }
        // The source's emf V + Rs I and the reflected wave's V - Rs I.
        for (std::size_t l = 0; l < Lanes; ++l) {
            const double er = w.Vr[l] + rs * w.Ir[l];
            const double ei = w.Vi[l] + rs * w.Ii[l];
            const double rr = w.Vr[l] - rs * w.Ir[l];
            const double ri = w.Vi[l] - rs * w.Ii[l];
            const double emf = er * er + ei * ei;
            const double reflected = rr * rr + ri * ri;
            worstLow[l] = WorseLarger(worstLow[l], reflected / emf);
            worstInverseGain[l] = WorseLarger(worstInverseGain[l], emf * gainScale[l]);
        }
        if (lossless_) continue;
        // From the source towards the load, a unit current into the source
        // resistance; port 2 reflects (V - conj(Zload) I) / (V + Zload I).
        for (std::size_t l = 0; l < Lanes; ++l) {
            w.Vr[l] = rs;
            w.Vi[l] = 0;
            w.Ir[l] = 1;
            w.Ii[l] = 0;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (branches_[i].Series) {
                StepThroughSeries(w, w, scales[i], UnitImmittance(block, i));
            } else {
                StepThroughShunt(w, w, scales[i], UnitImmittance(block, i));
            }
        }
        for (std::size_t l = 0; l < Lanes; ++l) {
            const double zir = zr[l] * w.Ir[l];
            const double zii = zi[l] * w.Ii[l];
            const double zri = zr[l] * w.Ii[l];
            const double ziR = zi[l] * w.Ir[l];
            const double ar = w.Vr[l] - (zir + zii);
            const double ai = w.Vi[l] - (zri - ziR);
            const double dr = w.Vr[l] + (zir - zii);
            const double di = w.Vi[l] + (zri + ziR);
            worstHigh[l] = WorseLarger(worstHigh[l], (ar * ar + ai * ai) / (dr * dr + di * di));
        }
    }
    BandWorst worst;
    worst.InverseGain = 0;
    for (std::size_t l = 0; l < Lanes; ++l) {
        worst.ReflectionLowSq = WorseLarger(worst.ReflectionLowSq, worstLow[l]);
        worst.ReflectionHighSq = WorseLarger(worst.ReflectionHighSq, worstHigh[l]);
        worst.InverseGain = WorseLarger(worst.InverseGain, worstInverseGain[l]);
    }
    // A lossless ladder takes in what it does not reflect and passes all it
    // takes in: the same power is reflected at both ports.
    if (lossless_) worst.ReflectionHighSq = worst.ReflectionLowSq;
    if (blocked_) {
        worst.ReflectionLowSq = worst.ReflectionHighSq = 1;
        worst.InverseGain = Infinity;
    }
    return worst;
}

// The evaluation compiled once for each instruction set: the same source,
// so the same operations in the same order, in registers of other widths.
struct BandEvaluatorPaths {
    static BandWorst Baseline(const BandEvaluator& e, std::span<const double> values) {
        return e.EvaluateHere(values);
    }
#ifdef ZEMBRO_X86_PATHS
    [[gnu::target("avx2")]] static BandWorst Avx2(const BandEvaluator& e, std::span<const double> values) {
        return e.EvaluateHere(values);
    }
    [[gnu::target("avx512f")]] static BandWorst Avx512(const BandEvaluator& e, std::span<const double> values) {
        return e.EvaluateHere(values);
    }
#endif
};

BandWorst BandEvaluator::Evaluate(std::span<const double> values) const {
    switch (path_) {
        case EvaluationPath::Baseline: break;
#ifdef ZEMBRO_X86_PATHS
        case EvaluationPath::Avx2: return BandEvaluatorPaths::Avx2(*this, values);
        case EvaluationPath::Avx512: return BandEvaluatorPaths::Avx512(*this, values);
#else
        case EvaluationPath::Avx2:
        case EvaluationPath::Avx512: break;
#endif
    }
    return BandEvaluatorPaths::Baseline(*this, values);
}

}  // namespace zembro
