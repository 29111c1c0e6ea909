#include "analysis/measured/load_fit.h"

#include <cmath>
#include <charconv>
#include <limits>
#include <vector>

#include "analysis/network/network_analysis.h"
#include "core/enum_names.h"
#include "core/units.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;


// A model in the load's own immittance X (Z for a series model, Y for a
// shunt one): X = P + j Q phi(omega), P the real part (R or G) and Q the
// reactive element's coefficient of the basis phi: omega L and omega C rise
// with omega (phi = omega, Q = L or C), 1 / (j omega C) and 1 / (j omega L)
// fall with it (phi = -1 / omega, Q = 1 / C or 1 / L). SI units throughout.
struct LinearModel {
    bool Shunt;
    bool Rising;
};

LinearModel LinearFormOf(LoadType model) {
    switch (model) {
    case LoadType::SRL: return {false, true};
    case LoadType::SRC: return {false, false};
    case LoadType::PRL: return {true, false};
    case LoadType::PRC: return {true, true};
    }
    return {false, true};
}

double Basis(const LinearModel& m, double omega) { return m.Rising ? omega : -1 / omega; }

// The weighted least squares of X = P + j Q phi over the samples: the real
// parts give P, the imaginary parts Q, each its own one-unknown problem.
struct LinearFit {
    double P = 0;
    double Q = 0;
};

LinearFit SolveWeighted(const std::vector<Complex>& x, const std::vector<double>& phi,
                        const std::vector<double>& weight) {
    double sw = 0, swr = 0, swpp = 0, swpi = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sw += weight[i];
        swr += weight[i] * x[i].real();
        swpp += weight[i] * phi[i] * phi[i];
        swpi += weight[i] * phi[i] * x[i].imag();
    }
    return {swr / sw, swpi / swpp};
}

// The fitted P and Q as the model's R (ohms) and element (nH or pF).
void ToModelUnits(LoadType model, const LinearFit& f, LoadModelFit& fit) {
    const bool inductive = IsInductiveLoad(model);
    const double scale = inductive ? units::NanohenryPerHenry : units::PicofaradPerFarad;
    switch (model) {
    case LoadType::SRL:
    case LoadType::PRC: fit.Element = f.Q * scale; break;
    case LoadType::SRC:
    case LoadType::PRL: fit.Element = 1 / f.Q * scale; break;
    }
    fit.ResistanceOhms = IsSeriesLoad(model) ? f.P : 1 / f.P;
}

// Four significant digits, whatever the locale.
std::string Figure(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return error == std::errc{} ? std::string(text, end) : std::string("?");
}

// The most times the weights are renewed; the fit stands still long before.
constexpr int MaximumReweightings = 50;

LoadModelFit FitModel(LoadType model, std::span<const LoadSample> samples, double sourceOhms) {
    LoadModelFit fit;
    fit.Model = model;
    fit.FitError = std::numeric_limits<double>::infinity();
    const LinearModel form = LinearFormOf(model);
    std::vector<Complex> x;
    std::vector<double> phi;
    x.reserve(samples.size());
    phi.reserve(samples.size());
    for (const LoadSample& s : samples) {
        const double omega = AngularFrequency(s.FrequencyGHz);
        // A falling element has no finite immittance at DC: no fit through it.
        if (!form.Rising && omega == 0) return fit;
        x.push_back(form.Shunt ? 1.0 / s.ImpedanceOhms : s.ImpedanceOhms);
        phi.push_back(Basis(form, omega));
    }
    if (x.empty()) return fit;

    // The first weights make the fit relative to the load's own size.
    std::vector<double> weight(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double size = std::norm(x[i]);
        weight[i] = size > 0 ? 1 / size : 1;
    }
    LinearFit f = SolveWeighted(x, phi, weight);
    for (int round = 0; round < MaximumReweightings; ++round) {
        bool usable = std::isfinite(f.P) && std::isfinite(f.Q);
        for (std::size_t i = 0; usable && i < x.size(); ++i) {
            const double d = std::norm(x[i] + std::conj(Complex{f.P, f.Q * phi[i]}));
            usable = d > 0 && std::isfinite(1 / d);
            weight[i] = usable ? 1 / d : 0;
        }
        if (!usable) break;
        const LinearFit next = SolveWeighted(x, phi, weight);
        const bool still = next.P == f.P && next.Q == f.Q;
        const bool settled = std::abs(next.P - f.P) <= 1e-15 * std::abs(f.P) &&
                             std::abs(next.Q - f.Q) <= 1e-15 * std::abs(f.Q);
        f = next;
        if (still || settled) break;
    }
    if (!std::isfinite(f.P) || !std::isfinite(f.Q)) return fit;

    ToModelUnits(model, f, fit);
    if (!std::isfinite(fit.ResistanceOhms) || !std::isfinite(fit.Element)) return fit;
    fit.FitError = ModelFitError(samples, model, fit.ResistanceOhms, fit.Element);
    if (!(f.P > 0)) {
        fit.Standing = FitStanding::ResistanceNotPositive;
    } else if (!(f.Q > 0)) {
        fit.Standing = FitStanding::ElementNotPositive;
    } else if (IsSeriesLoad(model) ? !(fit.ResistanceOhms < sourceOhms) : !(fit.ResistanceOhms > sourceOhms)) {
        fit.Standing = FitStanding::ResistanceOnWrongSide;
    } else if (!(fit.FitError <= MeaningfulFitError)) {
        fit.Standing = FitStanding::Meaningless;
    } else {
        fit.Standing = FitStanding::Candidate;
    }
    return fit;
}

}  // namespace

std::complex<double> ModelImpedance(LoadType model, double resistanceOhms, double element, double fGHz) {
    const double omega = AngularFrequency(fGHz);
    const double inf = std::numeric_limits<double>::infinity();
    switch (model) {
    case LoadType::SRL: return {resistanceOhms, omega * element * units::HenryPerNanohenry};
    case LoadType::SRC:
        if (omega == 0) return {inf, 0};
        return {resistanceOhms, -1 / (omega * element * units::FaradPerPicofarad)};
    case LoadType::PRL:
        if (omega == 0) return {0, 0};
        return 1.0 / Complex{1 / resistanceOhms, -1 / (omega * element * units::HenryPerNanohenry)};
    case LoadType::PRC: return 1.0 / Complex{1 / resistanceOhms, omega * element * units::FaradPerPicofarad};
    }
    return {0, 0};
}

double ModelFitError(std::span<const LoadSample> samples, LoadType model, double resistanceOhms, double element) {
    double worst = 0;
    for (const LoadSample& s : samples) {
        const Complex zm = s.ImpedanceOhms;
        const Complex z = ModelImpedance(model, resistanceOhms, element, s.FrequencyGHz);
        const double reflection = std::abs(zm - z) / std::abs(zm + std::conj(z));
        if (!(reflection <= worst)) worst = reflection;  // a NaN makes it NaN
    }
    return worst;
}

LoadFit FitLoadModels(std::span<const LoadSample> samples, double sourceOhms) {
    LoadFit result;
    for (LoadType model : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
        LoadModelFit& fit = result.Models[static_cast<std::size_t>(model)];
        fit = FitModel(model, samples, sourceOhms);
        if (fit.Standing != FitStanding::Candidate) continue;
        if (!result.Best || fit.FitError < result.Of(*result.Best).FitError) result.Best = model;
    }
    return result;
}

std::string FitStandingText(const LoadModelFit& fit, double sourceOhms) {
    const bool inductive = IsInductiveLoad(fit.Model);
    switch (fit.Standing) {
    case FitStanding::Candidate: return "";
    case FitStanding::ResistanceOnWrongSide:
        return "R " + Figure(fit.ResistanceOhms) + " ohm is not " + (IsSeriesLoad(fit.Model) ? "below" : "above") +
               " the source's " + Figure(sourceOhms) + " ohm";
    case FitStanding::ResistanceNotPositive: return "the fitted R is not positive";
    case FitStanding::ElementNotPositive:
        return std::string("the fitted ") + (inductive ? "inductance" : "capacitance") + " is not positive";
    case FitStanding::Meaningless:
        return "the fit error " + Figure(fit.FitError) + " says the model does not describe the load";
    case FitStanding::NotFitted:
        return std::string("no fit: the ") + (inductive ? "inductance" : "capacitance") +
               " leaves no finite solution over the band";
    }
    return "";
}

const char* LoadModelName(LoadType model) {
    // The table's texts are literals, each ended by its NUL.
    const std::string_view name = ToText(LoadTypeNames, model);
    return name.empty() ? "" : name.data();
}

}  // namespace zembro
