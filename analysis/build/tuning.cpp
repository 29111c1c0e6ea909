#include "analysis/build/tuning.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/measured/load_fit.h"

namespace zembro {

TuningSubject DesignTuningSubject(const Network& listed, const DesignedBuild& design) {
    TuningSubject subject;
    subject.F1GHz = design.F1GHz;
    subject.F2GHz = design.F2GHz;
    const std::optional<BuiltNetwork> built = NetworkToBuild(listed, design.Absorbed);
    if (!built) {
        subject.Designed = listed;
        subject.Counting = CountedFrom::LowImpedanceEnd;
        return subject;
    }
    // The load's resistance is the termination at the end that absorbed it:
    // the low-impedance one for a series load, the high one for a shunt load.
    const LoadType load = design.Absorbed->Load;
    subject.Designed = built->Network;
    subject.Counting = CountedFrom::Load;
    subject.Absorbed = AbsorbedLoadModel{load, IsSeriesLoad(load) ? listed.SourceOhms : listed.LoadOhms,
                                         design.Absorbed->OwnValue};
    return subject;
}

TuningSubject MeasuredTuningSubject(const Network& network, std::span<const LoadSample> bandSamples) {
    TuningSubject subject;
    subject.Designed = network;
    subject.Designed.LoadOhms = MatchLoadPortOhms;  // port 2 faces the load; its reference only names the port
    subject.Counting = CountedFrom::Load;
    subject.MeasuredSamples.assign(bandSamples.begin(), bandSamples.end());
    if (!bandSamples.empty()) {
        subject.F1GHz = bandSamples.front().FrequencyGHz;
        subject.F2GHz = bandSamples.back().FrequencyGHz;
    }
    return subject;
}

std::size_t BranchOfPosition(const TuningSubject& subject, std::size_t position) {
    const std::size_t n = subject.Designed.Branches.size();
    return subject.Counting == CountedFrom::Load ? n - position : position - 1;
}

PortLoad SubjectLoadAt(const TuningSubject& subject, double frequencyGHz) {
    if (subject.Measured()) {
        const std::vector<LoadSample>& samples = subject.MeasuredSamples;
        const auto nearest = std::min_element(samples.begin(), samples.end(), [&](const LoadSample& a, const LoadSample& b) {
            return std::abs(a.FrequencyGHz - frequencyGHz) < std::abs(b.FrequencyGHz - frequencyGHz);
        });
        return PortLoad{nearest->FrequencyGHz, nearest->ImpedanceOhms};
    }
    if (subject.Absorbed) {
        const AbsorbedLoadModel& m = *subject.Absorbed;
        return PortLoad{frequencyGHz, ModelImpedance(m.Load, m.ResistanceOhms, m.OwnValue, frequencyGHz)};
    }
    return PortLoad{frequencyGHz, {subject.Designed.LoadOhms, 0}};
}

TuningRange TuningRangeOf(double designed) { return {designed * (1 - TuningSpan), designed * (1 + TuningSpan)}; }

double StepStandardValue(double value, ESeries series, int steps) {
    if (!(value > 0) || !std::isfinite(value)) return value;
    if (steps == 0) return NearestStandardValue(value, series);
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Just past the value, its neighbour on that side is the next standard value.
    double v = value;
    for (int k = 0; k < steps; ++k) v = NeighbouringStandardValues(std::nextafter(v, inf), series).Upper;
    for (int k = 0; k > steps; --k) v = NeighbouringStandardValues(std::nextafter(v, 0.0), series).Lower;
    return v;
}

std::vector<double> StandardValuesToTune(double designed, ESeries series) {
    std::vector<double> values;
    if (!(designed > 0) || !std::isfinite(designed)) return values;
    const TuningRange range = TuningRangeOf(designed);
    double v = StepStandardValue(range.Lowest, series, -1);
    values.push_back(v);
    while (v <= range.Highest) {
        v = StepStandardValue(v, series, 1);
        values.push_back(v);
    }
    return values;
}

Network TunedNetwork(const Network& designed, std::span<const double> values) {
    Network tuned = designed;
    for (std::size_t i = 0; i < tuned.Branches.size() && i < values.size(); ++i) tuned.Branches[i].Value = values[i];
    return tuned;
}

std::vector<double> TunedNormalisedValues(std::span<const double> normalised, const Network& designed,
                                          std::span<const double> tunedValues) {
    std::vector<double> tuned(normalised.begin(), normalised.end());
    for (std::size_t i = 0; i < designed.Branches.size() && i < tunedValues.size() && i + 1 < tuned.size(); ++i) {
        const double value = designed.Branches[i].Value;
        // An unchanged element keeps its normalised value to the last digit.
        if (tunedValues[i] != value) tuned[i + 1] = normalised[i + 1] * (tunedValues[i] / value);
    }
    return tuned;
}

namespace {

// What port 2 sees at a frequency: the resistance of a ladder between
// terminations, or the absorbed load.
std::complex<double> LoadAt(const TuningSubject& subject, double frequencyGHz) {
    if (subject.Absorbed) {
        const AbsorbedLoadModel& m = *subject.Absorbed;
        return ModelImpedance(m.Load, m.ResistanceOhms, m.OwnValue, frequencyGHz);
    }
    return {subject.Designed.LoadOhms, 0};
}

TunedPoint PointAt(const Network& network, double frequencyGHz, std::complex<double> load) {
    TunedPoint p;
    p.FrequencyGHz = frequencyGHz;
    p.Gamma = MatchInputReflection(network, LoadSample{frequencyGHz, load, 0});
    p.Reflection = std::abs(p.Gamma);
    p.ReturnLossDb = -20 * std::log10(p.Reflection);
    p.Vswr = VswrOfReflection(p.Reflection);
    p.InsertionLossDb = -10 * std::log10(1 - std::norm(p.Gamma));
    return p;
}

}  // namespace

TuningEvaluator::TuningEvaluator(TuningSubject subject, std::span<const double> sweepGHz)
    : subject_(std::move(subject)) {
    if (subject_.Measured()) {
        for (const LoadSample& s : subject_.MeasuredSamples) {
            sweepGHz_.push_back(s.FrequencyGHz);
            sweepLoads_.push_back(s.ImpedanceOhms);
        }
        bandGHz_ = sweepGHz_;
        bandLoads_ = sweepLoads_;
        return;
    }
    sweepGHz_.assign(sweepGHz.begin(), sweepGHz.end());
    for (double f : sweepGHz_) sweepLoads_.push_back(LoadAt(subject_, f));
    bandGHz_ = InBandFrequenciesGHz(subject_.F1GHz, subject_.F2GHz);
    for (double f : bandGHz_) bandLoads_.push_back(LoadAt(subject_, f));
}

std::vector<double> TuningEvaluator::DesignedValues() const {
    std::vector<double> values;
    for (const Branch& b : subject_.Designed.Branches) values.push_back(b.Value);
    return values;
}

void TuningEvaluator::Evaluate(std::span<const double> values, TunedResponse& into) const {
    const Network network = TunedNetwork(subject_.Designed, values);
    into.Sweep.resize(sweepGHz_.size());
    for (std::size_t k = 0; k < sweepGHz_.size(); ++k) into.Sweep[k] = PointAt(network, sweepGHz_[k], sweepLoads_[k]);
    TunedFigures worst;
    for (std::size_t k = 0; k < bandGHz_.size(); ++k) {
        const double gamma = std::abs(MatchInputReflection(network, LoadSample{bandGHz_[k], bandLoads_[k], 0}));
        // Larger, or not a number: once a figure is not a number, it stays the worst.
        if (k == 0 || (!std::isnan(worst.GammaMax) && !(gamma <= worst.GammaMax))) {
            worst.GammaMax = gamma;
            worst.WorstFrequencyGHz = bandGHz_[k];
        }
    }
    worst.ReturnLossDbMin = -20 * std::log10(worst.GammaMax);
    worst.VswrMax = VswrOfReflection(worst.GammaMax);
    into.Band = worst;
}

TunedResponse TuningEvaluator::Evaluate(std::span<const double> values) const {
    TunedResponse response;
    Evaluate(values, response);
    return response;
}

}  // namespace zembro
