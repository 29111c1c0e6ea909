#pragma once

// Matching a measured load: the analytic design's request for the fitted
// model (the automatic absorption, as a user would type it), the network to
// build from the designed ladder, what that network does with the measured
// load, and its refinement against the data.

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/network/absorption_limit.h"
#include "analysis/measured/load_fit.h"
#include "analysis/build/lossy_analysis.h"
#include "analysis/network/network_analysis.h"
#include "io/touchstone_reader.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"

namespace zembro {

// What the user gives beside the file: the band (GHz) and the source's
// resistance (ohms) as texts, read as the input boxes read them, the order,
// and the load model when the user picks one.
struct MeasuredLoadInputs {
    std::string LowerFreqText;
    std::string UpperFreqText;
    std::string SourceText = "50";
    int Order = 2;
    std::optional<LoadModel> Model;
};

// A fitted value as a user would type it: ten significant digits, trailing
// zeros dropped ("12.5", "6.666513241", "1.5e-05"), whatever the locale. Ten
// digits are far finer than any measurement, and the value of a load that is
// exactly a model reads as the model's own.
std::string TypedNumberText(double value);
// The fitted load element as a user would type it into the load's value box,
// which holds six characters: the most significant digits, from five down
// to three, that six characters take ("1.2052", "120.52", "0.0123",
// "1e-05"), three where not even they fit ("1.23e-05"). Five digits lie far
// inside a part's tolerance, and a number seen whole is one a user can check.
std::string TypedElementText(double value);

// The family that absorbs a model: series R-L and shunt R-C the
// quasi-lowpass ladder, series R-C and shunt R-L the quasi-highpass one.
Topology FamilyOfModel(LoadType model);

// The automatic absorption of the fitted model (one of the four absorbable
// ones), as if typed: the source's
// resistance and the fitted R as the two terminations (a series model's R the
// low-impedance one, a shunt model's the high-impedance one), the model's
// family, and the fitted element in nH or pF, the resistance in
// TypedNumberText and the element in TypedElementText.
DesignRequest AbsorptionRequest(const LoadModelFit& fit, const MeasuredLoadInputs& inputs);

// Which band edge texts are empty (nothing but blanks), in words: "F1 and F2
// are empty", "F1 is empty", "F2 is empty"; empty when both hold a text.
std::string MissingBandEdges(std::string_view lowerText, std::string_view upperText);

// Everything before the analytic design: the file's samples in the band, the
// six fits, the model chosen and the design's request. The model is the
// user's when it is absorbable, with a positive R and element on its side of
// the source (a poor fit included), else the best candidate; an R-L-C model
// cannot be designed analytically and is refused. Error says why no design can
// start (the source's resistance, the band, a model picked that cannot be
// designed); nothing is then designed. A refusal of the model keeps the
// band's samples and the six fits. Where no model suits the load and none is
// picked, ModelFits is false and there is no request: the load can only be
// matched from its data.
struct MeasuredLoadStart {
    std::vector<LoadSample> BandSamples;
    double SourceOhms = 0;
    LoadFit Fit;
    LoadModel Model = LoadModel::SRL;
    bool ModelFits = true;
    DesignRequest Request;
    std::optional<LoadDataError> Error;
    bool Ok() const { return !Error; }
};
MeasuredLoadStart StartMeasuredDesign(const MeasuredLoad& load, const MeasuredLoadInputs& inputs);

// Why no model suits a load for a source, in a sentence naming each model's
// standing: "no load model suits a source of 50 ohm: SRL, ...; PRC, ...".
std::string NoModelSuitsText(const LoadFit& fit, double sourceOhms);

// The network to build between a source and the load's terminals is a
// Network from the source's side (port 1, SourceOhms the source's resistance)
// to the load's terminals (port 2, LoadOhms = MatchLoadPortOhms, the
// resistance port 2 is referred to); its branches counted from the load are
// BranchFromLoad's.
inline constexpr double MatchLoadPortOhms = 50;

// The branch at position k (from 0) counted from the load's terminals.
inline const Branch& BranchFromLoad(const Network& network, std::size_t k) {
    return network.Branches[network.Branches.size() - 1 - k];
}
inline Branch& BranchFromLoad(Network& network, std::size_t k) {
    return network.Branches[network.Branches.size() - 1 - k];
}

// What the network works between over the band: the source's resistance and
// the measured load at each of the band's samples, for the analysis of the
// network built from real parts (AnalyseBuild of the network).
BandTermination MeasuredBandTermination(double sourceOhms, std::span<const LoadSample> bandSamples);

// How far the ladder's end element may exceed the load's own and still be
// the load's: the search aims at AbsorptionSearch::TargetScale times the
// load's Q and stops within its Tolerance of that aim.
double AbsorbedElementTolerance();

// What became of the ladder's end element on the load's side, which absorbed
// the load's own element.
enum class EndElementFate {
    Remains,      // it exceeds the load's: the difference is an element of the network
    Absorbed,     // it equals the load's within AbsorbedElementTolerance: it goes
    ShortOfLoad,  // the load's exceeds it (a minimum-Q design): it goes, and the
                  // load's surplus reactance stays in the load, unmatched
};

// The load an automatic absorption takes into the ladder's end element: the
// load's circuit and its own reactive element, nH (R-L) or pF (R-C).
struct AbsorbedLoad {
    LoadType Load = LoadType::SRL;
    double OwnValue = 0;
};

// The absorbed load of a request of automatic absorption; none in the other modes.
std::optional<AbsorbedLoad> AbsorbedLoadOf(const DesignRequest& request, const DesignState& state);

// The designed ladder of a completed automatic absorption without the load's
// own reactance, and what became of its end element. EndExcess is how much
// the end element's reactance (series) or susceptance (shunt) exceeds the
// load's, relative to the load's: the realised Q over the load's Q, less 1.
// In series inductances add, and so do elastances (1 / C); across,
// capacitances and inverse inductances. Nothing when no load was absorbed
// or the ladder is not one of its loads.
struct BuiltNetwork {
    zembro::Network Network;
    EndElementFate EndElement = EndElementFate::Absorbed;
    double EndExcess = 0;
};
std::optional<BuiltNetwork> NetworkToBuild(const Network& ladder, const std::optional<AbsorbedLoad>& absorbed);

// The network terminated in the measured load at one frequency, seen from the
// source: |Gamma|, the VSWR, the return loss and the transducer gain (the
// power into the load over the source's available power).
struct MatchPoint {
    double FrequencyGHz = 0;
    double Reflection = 0;
    double Vswr = 1;
    double ReturnLossDb = 0;
    double TransducerGain = 0;
};
struct MatchEvaluation {
    std::vector<MatchPoint> Points;
    double GammaMax = 0;        // the largest |Gamma| over the samples
    double VswrMax = 1;         // its VSWR
    double ReturnLossDbMin = 0; // its return loss
    double WorstFrequencyGHz = 0;
};
MatchEvaluation EvaluateMatch(const Network& network, std::span<const LoadSample> samples);

// The reflection seen from the source at one sample, the network terminated
// in the measured load, referred to the source's resistance: the complex
// Gamma whose magnitude EvaluateMatch reports. Total reflection (1) where a
// branch opens or shorts the line at 0 Hz.
std::complex<double> MatchInputReflection(const Network& network, const LoadSample& sample);

// The measured load's own reflection referred to a resistance, as a Smith
// chart normalised to the source shows it: (Z - R) / (Z + R); 1 for an open
// circuit.
std::complex<double> LoadReflection(const LoadSample& sample, double referenceOhms);

// A network and what it does with the measured load.
struct MatchedNetwork {
    zembro::Network Network;
    MatchEvaluation Evaluation;
};

// After the analytic design of the listed ladder: its network to build, evaluated, and refined
// when asked, beside the gain-bandwidth limit of the fitted model (the
// automatic design's limit, ComputeAbsorptionLimit of the design's request). The networks are there when the design
// was completed.
struct MeasuredMatch {
    std::optional<MatchedNetwork> Analytic;
    EndElementFate EndElement = EndElementFate::Absorbed;
    double EndExcess = 0;
    // The analytic network's own values refined, branch for branch.
    std::optional<MatchedNetwork> Refined;
    int RefinementEvaluations = 0;
    std::optional<AbsorptionLimit> Limit;
    // The network a search over ladder families and orders chose, where one
    // ran: the one handed on to be built and exported.
    std::optional<MatchedNetwork> Chosen;
};
MeasuredMatch MatchMeasuredLoad(std::span<const LoadSample> bandSamples, const Network& ladder,
                                const DesignRequest& request, const DesignInputs& inputs, const DesignState& state,
                                Outcome outcome, bool refine);

}  // namespace zembro
