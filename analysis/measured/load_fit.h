#pragma once

// The load models of measured data: the four loads the automatic absorption
// takes (series R-L and R-C, Z = R + j w L and R + 1 / (j w C); shunt R-L and
// R-C, Y = 1 / R + 1 / (j w L) and 1 / R + j w C) and the two resonant ones
// (series R-L-C, Z = R + j w L + 1 / (j w C); shunt R-L-C,
// Y = 1 / R + 1 / (j w L) + j w C), each fitted to the in-band samples by
// least squares, and the one of the four that suits a source of a given
// resistance.

#include <array>
#include <complex>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/touchstone_reader.h"
#include "core/design_request.h"

namespace zembro {

// A model of a measured load. The first four are the loads an analytic
// design absorbs (LoadType's, in its order); the two R-L-C ones no analytic
// design takes.
enum class LoadModel { SRL, SRC, PRL, PRC, SRLC, PRLC };

inline constexpr std::array<LoadModel, 6> AllLoadModels = {LoadModel::SRL, LoadModel::SRC,  LoadModel::PRL,
                                                           LoadModel::PRC, LoadModel::SRLC, LoadModel::PRLC};

// The absorbed load a model is, for the four; none for an R-L-C model.
std::optional<LoadType> AbsorbableLoad(LoadModel model);

// The model of an absorbed load.
LoadModel ModelOfLoad(LoadType load);

// A series model is R, L and C in series (its immittance Z); a shunt model
// the same across (its immittance Y).
bool IsSeriesModel(LoadModel model);
bool HasInductance(LoadModel model);
bool HasCapacitance(LoadModel model);

// The impedance of a load model at fGHz: R in ohms, L in nH, C in pF (the
// elements the model lacks are ignored). At 0 Hz a series C is an open and a
// shunt L a short.
std::complex<double> ModelImpedance(LoadModel model, double resistanceOhms, double inductanceNh,
                                    double capacitancePf, double fGHz);

// The same for an absorbed load: its one element in nH (SRL, PRL) or pF (SRC, PRC).
std::complex<double> ModelImpedance(LoadType model, double resistanceOhms, double element, double fGHz);

// The band's samples of a model: points frequencies from f1GHz to f2GHz,
// evenly spaced (one at f1GHz when points is 1, none when below 1), each the
// model's impedance, for a load typed as a circuit rather than measured.
std::vector<LoadSample> ModelSamples(LoadModel model, double resistanceOhms, double inductanceNh,
                                     double capacitancePf, double f1GHz, double f2GHz, int points);

// How far a model is from the measured load: the largest reflection between
// the two over the samples, |Zm - Zmodel| / |Zm + conj(Zmodel)|, what a
// perfect match to the model leaves of the load. A model open (or shorted)
// where the load is not reflects all: 1.
double ModelFitError(std::span<const LoadSample> samples, LoadModel model, double resistanceOhms,
                     double inductanceNh, double capacitancePf);
double ModelFitError(std::span<const LoadSample> samples, LoadType model, double resistanceOhms, double element);

// What a fitted model can be used for, given the source's resistance.
enum class FitStanding {
    Candidate,              // absorbable: it can be the analytic design's load
    ResistanceOnWrongSide,  // a series model's R not below the source's, a shunt model's not above it
    ResistanceNotPositive,
    ElementNotPositive,
    Meaningless,            // a fit error beyond MeaningfulFitError
    NotFitted,              // no samples, or no finite solution
    NotAbsorbable,          // an R-L-C model of positive elements that describes the load: no analytic design takes it
};

// Beyond a reflection of 0.5 between the load and the model (a VSWR of 3), a
// match designed for the model tells nothing of the load.
inline constexpr double MeaningfulFitError = 0.5;

// One model's fit. The values are there whatever the standing, a poor or an
// unsuitable fit included; only NotFitted leaves them 0 and the error infinite.
struct LoadModelFit {
    LoadModel Model = LoadModel::SRL;
    double ResistanceOhms = 0;  // R of the model
    double InductanceNh = 0;    // L of a model with one, else 0
    double CapacitancePf = 0;   // C of a model with one, else 0
    double FitError = std::numeric_limits<double>::infinity();  // ModelFitError over the band's samples
    FitStanding Standing = FitStanding::NotFitted;

    // The one reactive element of the four absorbable models, nH (SRL, PRL)
    // or pF (SRC, PRC); 0 for an R-L-C model.
    double Element() const;
};

// The six fits, in AllLoadModels' order, and the candidate (one of the four)
// with the smallest fit error.
struct LoadFit {
    std::array<LoadModelFit, 6> Models{};
    std::optional<LoadModel> Best;

    const LoadModelFit& Of(LoadModel model) const { return Models[static_cast<std::size_t>(model)]; }
    const LoadModelFit& Of(LoadType load) const { return Of(ModelOfLoad(load)); }
};

// The fits over the samples (those of the band). Each model is linear in the
// load's own immittance (Z for a series model, Y for a shunt one), real part
// and reactive coefficients apart; the least squares weight each sample by
// 1 / |Zm + conj(Zmodel)|^2 (in Y, 1 / |Ym + conj(Ymodel)|^2), so that what
// is least is the sum of the squared reflections between load and model. The
// weights follow from the model, so the fit repeats with the weights of the
// last fit (from weights 1 / |Zm|^2) until it stands still. A sample at 0 Hz
// takes no part in the fit of a model open or shorted there, but counts in
// its fit error.
LoadFit FitLoadModels(std::span<const LoadSample> samples, double sourceOhms);

// The standing of a fit in plain words, e.g. "R 62.3 ohm is not below the
// source's 50 ohm"; empty for a candidate.
std::string FitStandingText(const LoadModelFit& fit, double sourceOhms);

// The standing's name as the command line's JSON gives it: "candidate",
// "resistance_on_wrong_side", "resistance_not_positive",
// "element_not_positive", "meaningless", "not_fitted", "not_absorbable".
const char* FitStandingName(FitStanding standing);

// A fit's values in plain words: "R 12.5 ohm, L 1.5 nH, fit error 0.01";
// "not fitted" when it has none.
std::string FitValuesText(const LoadModelFit& fit);

// The model's name as the user picks it: "SRL", "SRC", "PRL", "PRC", "SRLC", "PRLC".
const char* LoadModelName(LoadModel model);
const char* LoadModelName(LoadType load);

// The model of a name, as LoadModelName gives it.
std::optional<LoadModel> LoadModelFromName(std::string_view name);

}  // namespace zembro
