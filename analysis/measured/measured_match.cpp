#include "analysis/measured/measured_match.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "core/number_parsing.h"
#include "core/option_numbers.h"
#include "core/units.h"
#include "analysis/matching/refinement.h"
#include "synthesis/absorption_search.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;


// A branch's immittance at omega: a series branch's impedance, a shunt
// branch's admittance. Series L and shunt C rise with omega (j omega X),
// series C and shunt L fall with it (1 / (j omega X)).
struct BranchImmittance {
    Complex Value;
    bool Blocks;  // infinite at omega = 0
};

BranchImmittance ImmittanceOf(const Branch& b, double omega) {
    const bool inductor = b.Kind == 'L';
    const double si = SiValue(b);
    const bool rising = inductor == (b.Placement == BranchPlacement::Series);
    if (rising) return {Complex{0, omega * si}, false};
    if (omega == 0) return {Complex{0, 0}, true};
    return {Complex{0, -1 / (omega * si)}, false};
}

// The voltage and current at a place in the network, for a current of 1 into
// the load: from (Zl, 1) at the load's terminals towards the source, a series
// branch adds z I to the voltage, a shunt branch y V to the current.
struct Wave {
    Complex V;
    Complex I;
};

// What the terminated network does at one sample, seen from the source.
struct SampleWalk {
    Complex Gamma;
    Complex Denominator;  // V + Rs I: the source's voltage
    bool Blocked = false;
};

SampleWalk Walk(const Network& network, const LoadSample& sample) {
    const double omega = AngularFrequency(sample.FrequencyGHz);
    Wave w{sample.ImpedanceOhms, Complex{1, 0}};
    SampleWalk walk;
    for (auto it = network.Branches.rbegin(); it != network.Branches.rend(); ++it) {
        const Branch& b = *it;
        const BranchImmittance x = ImmittanceOf(b, omega);
        if (x.Blocks) {
            walk.Blocked = true;
            walk.Gamma = Complex{1, 0};
            return walk;
        }
        if (b.Placement == BranchPlacement::Series) {
            w.V += x.Value * w.I;
        } else {
            w.I += x.Value * w.V;
        }
    }
    const double rs = network.SourceOhms;
    walk.Denominator = w.V + rs * w.I;
    walk.Gamma = (w.V - rs * w.I) / walk.Denominator;
    return walk;
}

MatchPoint PointOf(const Network& network, const LoadSample& sample) {
    const SampleWalk walk = Walk(network, sample);
    MatchPoint p;
    p.FrequencyGHz = sample.FrequencyGHz;
    p.Reflection = std::abs(walk.Gamma);
    p.Vswr = VswrOfReflection(p.Reflection);
    p.ReturnLossDb = -20 * std::log10(p.Reflection);
    // The load takes Re(Zl) |1|^2 of the source's available power |V + Rs I|^2 / (4 Rs),
    // V + Rs I the source's open-circuit voltage.
    p.TransducerGain = walk.Blocked ? 0
                                    : 4 * network.SourceOhms * sample.ImpedanceOhms.real() /
                                          std::norm(walk.Denominator);
    return p;
}

}  // namespace

std::string TypedNumberText(double value) {
    constexpr int TypedDigits = 10;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, TypedDigits);
    return error == std::errc{} ? std::string(text, end) : std::string("0");
}

std::string TypedElementText(double value) {
    constexpr std::size_t BoxCharacters = 6;
    std::string text;
    for (int digits = 5; digits >= 3; --digits) {
        char buffer[64];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        if (error != std::errc{}) return "0";
        text.assign(buffer, end);
        if (text.size() <= BoxCharacters) break;
    }
    return text;
}

Topology FamilyOfModel(LoadType model) {
    return model == LoadType::SRL || model == LoadType::PRC ? Topology::QuasiLowpass : Topology::QuasiHighpass;
}

DesignRequest AbsorptionRequest(const LoadModelFit& fit, const MeasuredLoadInputs& inputs) {
    DesignRequest r;
    r.LowerFreqText = inputs.LowerFreqText;
    r.UpperFreqText = inputs.UpperFreqText;
    const std::string resistance = TypedNumberText(fit.ResistanceOhms);
    const LoadType load = AbsorbableLoad(fit.Model).value_or(LoadType::SRL);
    r.HighZText = IsSeriesLoad(load) ? inputs.SourceText : resistance;
    r.LowZText = IsSeriesLoad(load) ? resistance : inputs.SourceText;
    r.Order = inputs.Order;
    r.Topology = FamilyOfModel(load);
    r.Absorb = true;
    r.AbsorbAutomatic = true;
    r.LoadType = load;
    r.LoadElementText = TypedElementText(fit.Element());
    return r;
}

std::string MissingBandEdges(std::string_view lowerText, std::string_view upperText) {
    const auto blank = [](std::string_view text) {
        return text.find_first_not_of(" \t") == std::string_view::npos;
    };
    const bool lower = blank(lowerText);
    const bool upper = blank(upperText);
    if (lower && upper) return "F1 and F2 are empty";
    if (lower) return "F1 is empty";
    if (upper) return "F2 is empty";
    return {};
}

MeasuredLoadStart StartMeasuredDesign(const MeasuredLoad& load, const MeasuredLoadInputs& inputs) {
    MeasuredLoadStart start;
    auto refuse = [&](LoadDataError error) {
        start.BandSamples.clear();
        start.Error = std::move(error);
        return start;
    };
    // The source's resistance is a setting of the match, read strictly; the
    // band's edges are the design's texts.
    const std::optional<double> source = ReadOptionNumber(inputs.SourceText);
    if (!source) return refuse({0, "the source's resistance \"" + inputs.SourceText + "\" is not a number"});
    start.SourceOhms = *source;
    if (!(start.SourceOhms > 0) || !std::isfinite(start.SourceOhms)) {
        return refuse({0, "the source's resistance \"" + inputs.SourceText + "\" is not a finite number of ohms above 0"});
    }
    // An empty edge is no band edge at all: say which is missing, not what
    // the empty text would read as.
    if (const std::string missing = MissingBandEdges(inputs.LowerFreqText, inputs.UpperFreqText); !missing.empty()) {
        return refuse({0, "no band: " + missing + " (the band's edges in GHz)"});
    }
    BandSamples band =
        SamplesInBand(load, ParseLeadingNumber(inputs.LowerFreqText), ParseLeadingNumber(inputs.UpperFreqText));
    if (!band.Ok()) return refuse(*band.Error);
    start.BandSamples = std::move(band.Samples);
    start.Fit = FitLoadModels(start.BandSamples, start.SourceOhms);
    // No model to design: the band's samples and every fit stay to be shown.
    auto refuseModel = [&](std::string message) {
        start.Error = LoadDataError{0, std::move(message)};
        return start;
    };

    if (inputs.Model) {
        const LoadModelFit& picked = start.Fit.Of(*inputs.Model);
        // A picked model may describe the load poorly; it must still be a load to absorb.
        if (!AbsorbableLoad(picked.Model)) {
            return refuseModel(std::string("the ") + LoadModelName(*inputs.Model) + " model cannot be designed: " +
                               "no analytic design absorbs an R-L-C load (" + FitValuesText(picked) + ")");
        }
        if (picked.Standing != FitStanding::Candidate && picked.Standing != FitStanding::Meaningless) {
            return refuseModel(std::string("the ") + LoadModelName(*inputs.Model) + " model cannot be designed: " +
                               FitStandingText(picked, start.SourceOhms));
        }
        start.Model = *inputs.Model;
    } else if (start.Fit.Best) {
        start.Model = *start.Fit.Best;
    } else {
        // No model to design for: the load is matched from its data alone.
        start.ModelFits = false;
        return start;
    }
    start.Request = AbsorptionRequest(start.Fit.Of(start.Model), inputs);
    return start;
}

std::string NoModelSuitsText(const LoadFit& fit, double sourceOhms) {
    std::string why = "no load model suits a source of " + TypedNumberText(sourceOhms) + " ohm:";
    for (const LoadModelFit& f : fit.Models) {
        why += std::string(" ") + LoadModelName(f.Model) + ", " + FitStandingText(f, sourceOhms) + " (" +
               FitValuesText(f) + ");";
    }
    why.back() = '.';
    return why;
}

double AbsorbedElementTolerance() {
    return AbsorptionSearch::TargetScale * (1 + AbsorptionSearch::Tolerance) - 1;
}

std::optional<AbsorbedLoad> AbsorbedLoadOf(const DesignRequest& request, const DesignState& state) {
    if (DecideMode(request) != DesignMode::AutomaticAbsorption) return std::nullopt;
    return AbsorbedLoad{request.LoadType, IsInductiveLoad(request.LoadType) ? state.AbsorbL : state.AbsorbC};
}

std::optional<BuiltNetwork> NetworkToBuild(const Network& ladder, const std::optional<AbsorbedLoad>& absorbed) {
    if (!absorbed || ladder.Branches.empty()) return std::nullopt;
    const LoadType load = absorbed->Load;
    const bool series = IsSeriesLoad(load);
    const bool inductive = IsInductiveLoad(load);
    // The end element on the load's side: the first (series) branch at the
    // low-impedance end, or the last (shunt) branch at the high-impedance end.
    const Branch& end = series ? ladder.Branches.front() : ladder.Branches.back();
    if (end.Kind != (inductive ? 'L' : 'C')) return std::nullopt;
    const double own = absorbed->OwnValue;
    // A series L and a shunt C exceed the load's by their values, a series C
    // and a shunt L by the inverse.
    const bool byValue = load == LoadType::SRL || load == LoadType::PRC;
    BuiltNetwork built;
    built.EndExcess = (byValue ? end.Value / own : own / end.Value) - 1;
    if (!std::isfinite(built.EndExcess)) return std::nullopt;
    const double tolerance = AbsorbedElementTolerance();
    built.EndElement = built.EndExcess > tolerance    ? EndElementFate::Remains
                       : built.EndExcess < -tolerance ? EndElementFate::ShortOfLoad
                                                      : EndElementFate::Absorbed;
    // From the source towards the load: the ladder without its end element,
    // then what remains of that element next to the load.
    Network& network = built.Network;
    network.SourceOhms = series ? ladder.LoadOhms : ladder.SourceOhms;
    network.LoadOhms = MatchLoadPortOhms;
    if (series) {
        network.Branches.assign(ladder.Branches.rbegin(), ladder.Branches.rend() - 1);
    } else {
        network.Branches.assign(ladder.Branches.begin(), ladder.Branches.end() - 1);
    }
    if (built.EndElement == EndElementFate::Remains) {
        const double rest = byValue ? end.Value - own : 1 / (1 / end.Value - 1 / own);
        network.Branches.push_back({end.Placement, end.Kind, rest});
    }
    return built;
}

BandTermination MeasuredBandTermination(double sourceOhms, std::span<const LoadSample> bandSamples) {
    BandTermination band;
    band.SourceOhms = sourceOhms;
    for (const LoadSample& s : bandSamples) {
        band.FrequenciesGHz.push_back(s.FrequencyGHz);
        band.LoadOhms.push_back(s.ImpedanceOhms);
    }
    return band;
}

MatchEvaluation EvaluateMatch(const Network& network, std::span<const LoadSample> samples) {
    MatchEvaluation e;
    e.Points.reserve(samples.size());
    for (const LoadSample& s : samples) {
        e.Points.push_back(PointOf(network, s));
        const MatchPoint& p = e.Points.back();
        if (e.Points.size() == 1 || !(p.Reflection <= e.GammaMax)) {
            e.GammaMax = p.Reflection;
            e.WorstFrequencyGHz = p.FrequencyGHz;
        }
    }
    e.VswrMax = VswrOfReflection(e.GammaMax);
    e.ReturnLossDbMin = -20 * std::log10(e.GammaMax);
    return e;
}

std::complex<double> MatchInputReflection(const Network& network, const LoadSample& sample) {
    return Walk(network, sample).Gamma;
}

std::complex<double> LoadReflection(const LoadSample& sample, double referenceOhms) {
    const Complex z = sample.ImpedanceOhms;
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return Complex{1, 0};
    return (z - referenceOhms) / (z + referenceOhms);
}

MeasuredMatch MatchMeasuredLoad(std::span<const LoadSample> bandSamples, const Network& ladder,
                                const DesignRequest& request, const DesignInputs& inputs, const DesignState& state,
                                Outcome outcome, bool refine) {
    MeasuredMatch match;
    match.Limit = ComputeAbsorptionLimit(request, inputs, state, outcome);
    if (DecideMode(request) != DesignMode::AutomaticAbsorption || !IsCompleted(outcome)) return match;
    const std::optional<BuiltNetwork> built = NetworkToBuild(ladder, AbsorbedLoadOf(request, state));
    if (!built) return match;
    match.Analytic = MatchedNetwork{built->Network, EvaluateMatch(built->Network, bandSamples)};
    match.EndElement = built->EndElement;
    match.EndExcess = built->EndExcess;
    if (refine) {
        // The measured design lists the refined values beside the analytic
        // ones branch by branch: every branch is kept.
        RefinementSettings settings;
        settings.DropIdle = false;
        RefinedMatch refined = RefineMatch(built->Network, bandSamples, settings);
        match.RefinementEvaluations = refined.Evaluations;
        match.Refined = MatchedNetwork{std::move(refined.Network), std::move(refined.Evaluation)};
    }
    return match;
}

}  // namespace zembro
