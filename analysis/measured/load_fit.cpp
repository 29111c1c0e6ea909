#include "analysis/measured/load_fit.h"

#include <cmath>
#include <charconv>
#include <limits>
#include <vector>

#include "analysis/network/network_analysis.h"
#include "core/units.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

// A model in the load's own immittance X (Z for a series model, Y for a
// shunt one): X = P + j (Qr omega - Qf / omega), P the real part (R or G),
// Qr the coefficient of the element whose reactance or susceptance rises with
// omega (L in series, C across) and Qf that of the one whose falls with it
// (1 / C in series, 1 / L across). SI units throughout.
struct LinearModel {
    bool Shunt;
    bool Rising;
    bool Falling;
};

LinearModel LinearFormOf(LoadModel model) {
    switch (model) {
    case LoadModel::SRL: return {false, true, false};
    case LoadModel::SRC: return {false, false, true};
    case LoadModel::PRL: return {true, false, true};
    case LoadModel::PRC: return {true, true, false};
    case LoadModel::SRLC: return {false, true, true};
    case LoadModel::PRLC: return {true, true, true};
    }
    return {false, true, false};
}

struct LinearFit {
    double P = 0;
    double Qr = 0;
    double Qf = 0;
};

// The reactive part of X at omega of the fit.
double Reactive(const LinearFit& f, double omega) {
    double q = 0;
    if (f.Qr != 0) q += f.Qr * omega;
    if (f.Qf != 0) q -= f.Qf / omega;
    return q;
}

// The weighted least squares of X = P + j (Qr omega - Qf / omega) over the
// samples: the real parts give P, the imaginary parts Qr and Qf (the two
// normal equations of the two bases, or the one of a single element).
LinearFit SolveWeighted(const LinearModel& m, const std::vector<Complex>& x, const std::vector<double>& omega,
                        const std::vector<double>& weight) {
    double sw = 0, swr = 0;
    double srr = 0, sff = 0, srf = 0, sri = 0, sfi = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = weight[i];
        const double rising = omega[i];
        const double falling = -1 / omega[i];
        sw += w;
        swr += w * x[i].real();
        srr += w * rising * rising;
        sff += w * falling * falling;
        srf += w * rising * falling;
        sri += w * rising * x[i].imag();
        sfi += w * falling * x[i].imag();
    }
    LinearFit f;
    f.P = swr / sw;
    if (m.Rising && m.Falling) {
        const double det = srr * sff - srf * srf;
        f.Qr = (sri * sff - sfi * srf) / det;
        f.Qf = (srr * sfi - srf * sri) / det;
    } else if (m.Rising) {
        f.Qr = sri / srr;
    } else {
        f.Qf = sfi / sff;
    }
    return f;
}

bool Finite(const LinearFit& f) { return std::isfinite(f.P) && std::isfinite(f.Qr) && std::isfinite(f.Qf); }

bool Settled(double next, double last) { return std::abs(next - last) <= 1e-15 * std::abs(last); }

// The fitted P, Qr and Qf as the model's R (ohms), L (nH) and C (pF).
void ToModelUnits(const LinearModel& m, const LinearFit& f, LoadModelFit& fit) {
    fit.ResistanceOhms = m.Shunt ? 1 / f.P : f.P;
    if (m.Shunt) {
        if (m.Falling) fit.InductanceNh = 1 / f.Qf * units::NanohenryPerHenry;
        if (m.Rising) fit.CapacitancePf = f.Qr * units::PicofaradPerFarad;
    } else {
        if (m.Rising) fit.InductanceNh = f.Qr * units::NanohenryPerHenry;
        if (m.Falling) fit.CapacitancePf = 1 / f.Qf * units::PicofaradPerFarad;
    }
}

// Four significant digits, whatever the locale.
std::string Figure(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return error == std::errc{} ? std::string(text, end) : std::string("?");
}

// The most times the weights are renewed; the fit stands still long before.
constexpr int MaximumReweightings = 50;

LoadModelFit FitModel(LoadModel model, std::span<const LoadSample> samples, double sourceOhms) {
    LoadModelFit fit;
    fit.Model = model;
    const LinearModel form = LinearFormOf(model);
    std::vector<Complex> x;
    std::vector<double> omega;
    x.reserve(samples.size());
    omega.reserve(samples.size());
    for (const LoadSample& s : samples) {
        const double w = AngularFrequency(s.FrequencyGHz);
        // A falling element has no finite immittance at DC: the sample counts
        // only in the fit error.
        if (form.Falling && w == 0) continue;
        x.push_back(form.Shunt ? 1.0 / s.ImpedanceOhms : s.ImpedanceOhms);
        omega.push_back(w);
    }
    if (x.empty()) return fit;

    // The first weights make the fit relative to the load's own size.
    std::vector<double> weight(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double size = std::norm(x[i]);
        weight[i] = size > 0 ? 1 / size : 1;
    }
    LinearFit f = SolveWeighted(form, x, omega, weight);
    for (int round = 0; round < MaximumReweightings; ++round) {
        bool usable = Finite(f);
        for (std::size_t i = 0; usable && i < x.size(); ++i) {
            const double d = std::norm(x[i] + std::conj(Complex{f.P, Reactive(f, omega[i])}));
            usable = d > 0 && std::isfinite(1 / d);
            weight[i] = usable ? 1 / d : 0;
        }
        if (!usable) break;
        const LinearFit next = SolveWeighted(form, x, omega, weight);
        const bool still = next.P == f.P && next.Qr == f.Qr && next.Qf == f.Qf;
        const bool settled = Settled(next.P, f.P) && Settled(next.Qr, f.Qr) && Settled(next.Qf, f.Qf);
        f = next;
        if (still || settled) break;
    }
    if (!Finite(f)) return fit;

    LoadModelFit values = fit;
    ToModelUnits(form, f, values);
    if (!std::isfinite(values.ResistanceOhms) || !std::isfinite(values.InductanceNh) ||
        !std::isfinite(values.CapacitancePf)) {
        return fit;
    }
    fit = values;
    fit.FitError = ModelFitError(samples, model, fit.ResistanceOhms, fit.InductanceNh, fit.CapacitancePf);
    const bool elementsPositive = (!form.Rising || f.Qr > 0) && (!form.Falling || f.Qf > 0);
    const std::optional<LoadType> absorbable = AbsorbableLoad(model);
    if (!(f.P > 0)) {
        fit.Standing = FitStanding::ResistanceNotPositive;
    } else if (!elementsPositive) {
        fit.Standing = FitStanding::ElementNotPositive;
    } else if (absorbable && (IsSeriesModel(model) ? !(fit.ResistanceOhms < sourceOhms)
                                                   : !(fit.ResistanceOhms > sourceOhms))) {
        fit.Standing = FitStanding::ResistanceOnWrongSide;
    } else if (!(fit.FitError <= MeaningfulFitError)) {
        fit.Standing = FitStanding::Meaningless;
    } else {
        fit.Standing = absorbable ? FitStanding::Candidate : FitStanding::NotAbsorbable;
    }
    return fit;
}

struct ModelName {
    LoadModel Model;
    const char* Name;
};
constexpr std::array<ModelName, 6> ModelNames = {{{LoadModel::SRL, "SRL"},
                                                  {LoadModel::SRC, "SRC"},
                                                  {LoadModel::PRL, "PRL"},
                                                  {LoadModel::PRC, "PRC"},
                                                  {LoadModel::SRLC, "SRLC"},
                                                  {LoadModel::PRLC, "PRLC"}}};

}  // namespace

std::optional<LoadType> AbsorbableLoad(LoadModel model) {
    switch (model) {
    case LoadModel::SRL: return LoadType::SRL;
    case LoadModel::SRC: return LoadType::SRC;
    case LoadModel::PRL: return LoadType::PRL;
    case LoadModel::PRC: return LoadType::PRC;
    case LoadModel::SRLC:
    case LoadModel::PRLC: return std::nullopt;
    }
    return std::nullopt;
}

LoadModel ModelOfLoad(LoadType load) {
    switch (load) {
    case LoadType::SRL: return LoadModel::SRL;
    case LoadType::SRC: return LoadModel::SRC;
    case LoadType::PRL: return LoadModel::PRL;
    case LoadType::PRC: return LoadModel::PRC;
    }
    return LoadModel::SRL;
}

bool IsSeriesModel(LoadModel model) { return !LinearFormOf(model).Shunt; }

bool HasInductance(LoadModel model) {
    const LinearModel m = LinearFormOf(model);
    return m.Shunt ? m.Falling : m.Rising;
}

bool HasCapacitance(LoadModel model) {
    const LinearModel m = LinearFormOf(model);
    return m.Shunt ? m.Rising : m.Falling;
}

double LoadModelFit::Element() const {
    if (!AbsorbableLoad(Model)) return 0;
    return HasInductance(Model) ? InductanceNh : CapacitancePf;
}

std::complex<double> ModelImpedance(LoadModel model, double resistanceOhms, double inductanceNh,
                                    double capacitancePf, double fGHz) {
    const double omega = AngularFrequency(fGHz);
    const double inf = std::numeric_limits<double>::infinity();
    const double l = inductanceNh * units::HenryPerNanohenry;
    const double c = capacitancePf * units::FaradPerPicofarad;
    const bool withL = HasInductance(model);
    const bool withC = HasCapacitance(model);
    if (IsSeriesModel(model)) {
        if (withC && omega == 0) return {inf, 0};
        double x = 0;
        if (withL) x += omega * l;
        if (withC) x -= 1 / (omega * c);
        return {resistanceOhms, x};
    }
    if (withL && omega == 0) return {0, 0};
    double b = 0;
    if (withC) b += omega * c;
    if (withL) b -= 1 / (omega * l);
    return 1.0 / Complex{1 / resistanceOhms, b};
}

std::complex<double> ModelImpedance(LoadType model, double resistanceOhms, double element, double fGHz) {
    const LoadModel m = ModelOfLoad(model);
    return ModelImpedance(m, resistanceOhms, element, element, fGHz);
}

std::vector<LoadSample> ModelSamples(LoadModel model, double resistanceOhms, double inductanceNh,
                                     double capacitancePf, double f1GHz, double f2GHz, int points) {
    std::vector<LoadSample> samples;
    if (points < 1) return samples;
    samples.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double f = points == 1 ? f1GHz : f1GHz + (f2GHz - f1GHz) * i / (points - 1);
        samples.push_back({f, ModelImpedance(model, resistanceOhms, inductanceNh, capacitancePf, f), 0});
    }
    return samples;
}

double ModelFitError(std::span<const LoadSample> samples, LoadModel model, double resistanceOhms,
                     double inductanceNh, double capacitancePf) {
    double worst = 0;
    for (const LoadSample& s : samples) {
        const Complex zm = s.ImpedanceOhms;
        const Complex z = ModelImpedance(model, resistanceOhms, inductanceNh, capacitancePf, s.FrequencyGHz);
        double reflection = std::abs(zm - z) / std::abs(zm + std::conj(z));
        // An open model against a load that is not open reflects all.
        if (std::isinf(std::abs(z)) && std::isfinite(std::abs(zm))) reflection = 1;
        if (!(reflection <= worst)) worst = reflection;  // a NaN makes it NaN
    }
    return worst;
}

double ModelFitError(std::span<const LoadSample> samples, LoadType model, double resistanceOhms, double element) {
    return ModelFitError(samples, ModelOfLoad(model), resistanceOhms, element, element);
}

LoadFit FitLoadModels(std::span<const LoadSample> samples, double sourceOhms) {
    LoadFit result;
    for (LoadModel model : AllLoadModels) {
        LoadModelFit& fit = result.Models[static_cast<std::size_t>(model)];
        fit = FitModel(model, samples, sourceOhms);
        if (fit.Standing != FitStanding::Candidate) continue;
        if (!result.Best || fit.FitError < result.Of(*result.Best).FitError) result.Best = model;
    }
    return result;
}

std::string FitStandingText(const LoadModelFit& fit, double sourceOhms) {
    switch (fit.Standing) {
    case FitStanding::Candidate: return "";
    case FitStanding::ResistanceOnWrongSide:
        return "R " + Figure(fit.ResistanceOhms) + " ohm is not " + (IsSeriesModel(fit.Model) ? "below" : "above") +
               " the source's " + Figure(sourceOhms) + " ohm";
    case FitStanding::ResistanceNotPositive: return "the fitted R is not positive";
    case FitStanding::ElementNotPositive: {
        const bool inductance = HasInductance(fit.Model) && !(fit.InductanceNh > 0);
        return std::string("the fitted ") + (inductance ? "inductance" : "capacitance") + " is not positive";
    }
    case FitStanding::Meaningless:
        return "the fit error " + Figure(fit.FitError) + " says the model does not describe the load";
    case FitStanding::NotFitted: return "no fit: the model leaves no finite solution over the band";
    case FitStanding::NotAbsorbable:
        return std::string("no analytic design absorbs a ") + (IsSeriesModel(fit.Model) ? "series" : "shunt") +
               " R-L-C load";
    }
    return "";
}

const char* FitStandingName(FitStanding standing) {
    switch (standing) {
    case FitStanding::Candidate: return "candidate";
    case FitStanding::ResistanceOnWrongSide: return "resistance_on_wrong_side";
    case FitStanding::ResistanceNotPositive: return "resistance_not_positive";
    case FitStanding::ElementNotPositive: return "element_not_positive";
    case FitStanding::Meaningless: return "meaningless";
    case FitStanding::NotFitted: return "not_fitted";
    case FitStanding::NotAbsorbable: return "not_absorbable";
    }
    return "";
}

std::string FitValuesText(const LoadModelFit& fit) {
    if (fit.Standing == FitStanding::NotFitted) return "not fitted";
    std::string text = "R " + Figure(fit.ResistanceOhms) + " ohm";
    if (HasInductance(fit.Model)) text += ", L " + Figure(fit.InductanceNh) + " nH";
    if (HasCapacitance(fit.Model)) text += ", C " + Figure(fit.CapacitancePf) + " pF";
    return text + ", fit error " + Figure(fit.FitError);
}

const char* LoadModelName(LoadModel model) {
    for (const ModelName& n : ModelNames) {
        if (n.Model == model) return n.Name;
    }
    return "";
}

const char* LoadModelName(LoadType load) { return LoadModelName(ModelOfLoad(load)); }

std::optional<LoadModel> LoadModelFromName(std::string_view name) {
    for (const ModelName& n : ModelNames) {
        if (name == n.Name) return n.Model;
    }
    return std::nullopt;
}

}  // namespace zembro
