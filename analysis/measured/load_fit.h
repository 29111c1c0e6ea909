#pragma once

// The nearest absorbable load to measured data: each of the four loads the
// automatic absorption takes (series R-L and R-C, Z = R + j w L and
// R + 1 / (j w C); shunt R-L and R-C, Y = 1 / R + 1 / (j w L) and 1 / R + j w C)
// fitted to the in-band samples by least squares, and the one that suits a
// source of a given resistance.

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>

#include "io/touchstone_reader.h"
#include "core/design_request.h"

namespace zembro {

// The impedance of a load model at fGHz: R in ohms, the element in nH (SRL,
// PRL) or pF (SRC, PRC). At 0 Hz a series C or a shunt L is an open or a short.
std::complex<double> ModelImpedance(LoadType model, double resistanceOhms, double element, double fGHz);

// How far a model is from the measured load: the largest reflection between
// the two over the samples, |Zm - Zmodel| / |Zm + conj(Zmodel)|, what a
// perfect match to the model leaves of the load.
double ModelFitError(std::span<const LoadSample> samples, LoadType model, double resistanceOhms, double element);

// What a fitted model can be used for, given the source's resistance.
enum class FitStanding {
    Candidate,              // absorbable: it can be the analytic design's load
    ResistanceOnWrongSide,  // a series model's R not below the source's, a shunt model's not above it
    ResistanceNotPositive,
    ElementNotPositive,
    Meaningless,            // a fit error beyond MeaningfulFitError
    NotFitted,              // a series C or a shunt L with a sample at 0 Hz, or no finite solution
};

// Beyond a reflection of 0.5 between the load and the model (a VSWR of 3), a
// match designed for the model tells nothing of the load.
inline constexpr double MeaningfulFitError = 0.5;

struct LoadModelFit {
    LoadType Model = LoadType::SRL;
    double ResistanceOhms = 0;  // R of the model
    double Element = 0;         // nH (SRL, PRL) or pF (SRC, PRC)
    double FitError = 0;        // ModelFitError over the band's samples; infinite when not fitted
    FitStanding Standing = FitStanding::NotFitted;
};

// The four fits, in the order SRL, SRC, PRL, PRC, and the candidate with the
// smallest fit error.
struct LoadFit {
    std::array<LoadModelFit, 4> Models{};
    std::optional<LoadType> Best;

    const LoadModelFit& Of(LoadType model) const { return Models[static_cast<std::size_t>(model)]; }
};

// The fits over the samples (those of the band). Each model is linear in the
// load's own immittance (Z for a series model, Y for a shunt one), real part
// and reactive element apart; the least squares weight each sample by
// 1 / |Zm + conj(Zmodel)|^2 (in Y, 1 / |Ym + conj(Ymodel)|^2), so that what
// is least is the sum of the squared reflections between load and model. The
// weights follow from the model, so the fit repeats with the weights of the
// last fit (from weights 1 / |Zm|^2) until it stands still.
LoadFit FitLoadModels(std::span<const LoadSample> samples, double sourceOhms);

// The standing of a fit in plain words, e.g. "R 62.3 ohm is not below the
// source's 50 ohm"; empty for a candidate.
std::string FitStandingText(const LoadModelFit& fit, double sourceOhms);

// The load's name as the user picks it: "SRL", "SRC", "PRL", "PRC".
const char* LoadModelName(LoadType model);

}  // namespace zembro
