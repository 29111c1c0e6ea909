#pragma once

// Tuning a network by hand, as on the bench: each element moved away from
// the value designed for it, finely within TuningSpan either side or from one
// standard value of its series to the next, and what the network so tuned
// does with what it works into, seen from the source: its reflection over a
// sweep for the curves, and its worst in-band figures.
//
// The network is lossless: the power the source delivers into it reaches the
// load, so that the transducer gain is 1 - |Gamma|^2 with Gamma the
// reflection at the source, referred to the source's resistance.

#include <complex>
#include <optional>
#include <span>
#include <vector>

#include "analysis/build/build_analysis.h"
#include "analysis/build/standard_values.h"
#include "analysis/measured/measured_match.h"
#include "core/network.h"
#include "io/touchstone_reader.h"

namespace zembro {

// How far an element may be tuned from its designed value, either way, as a
// fraction of it: 20 %.
inline constexpr double TuningSpan = 0.2;

// The load an automatic absorption took into its ladder, as the network to
// build works into it at any frequency: a resistance with the load's own
// reactive element, in series (SRL, SRC) or across it (PRL, PRC).
struct AbsorbedLoadModel {
    LoadType Load = LoadType::SRL;
    double ResistanceOhms = 0;
    double OwnValue = 0;  // nH (R-L) or pF (R-C)
};

// What is tuned and what it works into. Designed runs from port 1, the
// source's side (Designed.SourceOhms the source's resistance); port 2 sees
// - the resistance Designed.LoadOhms: a designed ladder between its terminations;
// - Absorbed: an automatic absorption's network to build, against the absorbed load;
// - MeasuredSamples: a measured load's network, against the load as measured
//   over the band, known at those frequencies only.
struct TuningSubject {
    Network Designed;
    CountedFrom Counting = CountedFrom::LowImpedanceEnd;
    std::optional<AbsorbedLoadModel> Absorbed;
    std::vector<LoadSample> MeasuredSamples;
    double F1GHz = 0;  // the band the worst figures are taken over
    double F2GHz = 0;

    bool Resistive() const { return !Absorbed && MeasuredSamples.empty(); }
    bool Measured() const { return !MeasuredSamples.empty(); }
};

// A completed design's: its listed ladder between its terminations, or for an
// automatic absorption the network to build against the absorbed load (as the
// Build window builds it, DesignBuildSubject).
TuningSubject DesignTuningSubject(const Network& listed, const DesignedBuild& design);

// A measured load's network (from the source) against the load's band samples.
TuningSubject MeasuredTuningSubject(const Network& network, std::span<const LoadSample> bandSamples);

// What port 2 of the subject sees at a frequency (GHz), and the frequency it
// is known at: the resistance of a ladder between terminations, the absorbed
// load there; a measured load at its band sample nearest to the frequency,
// whose own frequency it gives.
struct PortLoad {
    double FrequencyGHz = 0;
    std::complex<double> ImpedanceOhms;
};
PortLoad SubjectLoadAt(const TuningSubject& subject, double frequencyGHz);

// The element at a position counted as the subject counts them (1 = the
// low-impedance end, or the load's terminals), as its branch index from port 1.
std::size_t BranchOfPosition(const TuningSubject& subject, std::size_t position);

// The span an element is tuned over: its designed value less and more TuningSpan of it.
struct TuningRange {
    double Lowest = 0;
    double Highest = 0;
};
TuningRange TuningRangeOf(double designed);

// The standard value of the series steps away from value: steps > 0 up,
// steps < 0 down, 0 the nearest (NearestStandardValue). From a value between
// two standard values the first step up is the one above it, the first step
// down the one below. A value that is not positive and finite stays as it is.
double StepStandardValue(double value, ESeries series, int steps);

// The standard values an element is tuned through: every one within its
// TuningRange and the nearest one outside it on either side, rising.
std::vector<double> StandardValuesToTune(double designed, ESeries series);

// The network with values (nH or pF, one per branch from port 1) in place of
// its own; the terminations as they are.
Network TunedNetwork(const Network& designed, std::span<const double> values);

// The designed ladder's normalised element values (g_0..g_N+1, the
// terminations included) for tuned element values: an element's normalised
// value is proportional to its value, the terminations' stay.
std::vector<double> TunedNormalisedValues(std::span<const double> normalised, const Network& designed,
                                          std::span<const double> tunedValues);

// What the tuned network does at one frequency, seen from the source.
struct TunedPoint {
    double FrequencyGHz = 0;
    std::complex<double> Gamma;  // the reflection at the source, referred to its resistance
    double Reflection = 1;       // |Gamma|
    double ReturnLossDb = 0;     // -20 log10 |Gamma|
    double Vswr = 1;             // (1 + |Gamma|) / (1 - |Gamma|)
    double InsertionLossDb = 0;  // -10 log10 (1 - |Gamma|^2)
};

// The worst over the band: the largest |Gamma| (a figure that is not a number
// counts as the worst), its return loss and VSWR, and where it lies.
struct TunedFigures {
    double GammaMax = 0;
    double ReturnLossDbMin = 0;
    double VswrMax = 1;
    double WorstFrequencyGHz = 0;
};

struct TunedResponse {
    std::vector<TunedPoint> Sweep;
    TunedFigures Band;
};

// The response of a subject's network with any element values, fast enough
// to follow a slider: what port 2 sees is worked out once, at every frequency
// of the sweep and of the band, and each evaluation walks the ladder's chain
// (ABCD) relations from the load to the source at each of them.
class TuningEvaluator {
public:
    // sweepGHz: the frequencies of the curves. A measured load is known only
    // at its samples: its curves are taken there, whatever the sweep. The
    // band is the subject's F1 to F2 at InBandPoints frequencies, or the
    // measured samples.
    TuningEvaluator(TuningSubject subject, std::span<const double> sweepGHz);

    const TuningSubject& Subject() const { return subject_; }
    std::size_t BranchCount() const { return subject_.Designed.Branches.size(); }
    // The subject's own values, one per branch from port 1.
    std::vector<double> DesignedValues() const;
    const std::vector<double>& SweepFrequencies() const { return sweepGHz_; }

    // With values (one per branch from port 1); into keeps its storage from one call to the next.
    void Evaluate(std::span<const double> values, TunedResponse& into) const;
    TunedResponse Evaluate(std::span<const double> values) const;

private:
    TuningSubject subject_;
    std::vector<double> sweepGHz_;
    std::vector<std::complex<double>> sweepLoads_;  // ohm, what port 2 sees at each sweep frequency
    std::vector<double> bandGHz_;
    std::vector<std::complex<double>> bandLoads_;
};

}  // namespace zembro
