#pragma once

// The ladder built from real components: each inductor and capacitor with a
// quality factor Q of its kind, constant over frequency. An inductor L is the
// impedance j w L + w L / Q, a capacitor C the impedance 1 / (j w C) +
// 1 / (w C Q): each a lossless reactance with a series resistance of its
// reactance over Q. What such a ladder passes, reflects at each port and
// dissipates, at one frequency and over its band.

#include <complex>
#include <limits>
#include <span>
#include <vector>

#include "analysis/network/network_analysis.h"
#include "core/design_state.h"

namespace zembro {

// The quality factor of each kind; infinity is a lossless component.
struct QualityFactors {
    double Inductor = std::numeric_limits<double>::infinity();
    double Capacitor = std::numeric_limits<double>::infinity();

    double For(char kind) const { return kind == 'L' ? Inductor : Capacitor; }
    bool Lossless() const { return Inductor == Capacitor && Capacitor == std::numeric_limits<double>::infinity(); }
    bool operator==(const QualityFactors&) const = default;
};

// The branch's impedance (series) or admittance (shunt), ohms or siemens, at
// omega rad/s with the quality factors. Infinite at omega = 0 for a series
// capacitor or a shunt inductor, which block the ladder there.
std::complex<double> LossyImmittance(const Branch& branch, const QualityFactors& q, double omega);

// The in-band figures are taken on this many evenly spaced frequencies.
inline constexpr int InBandPoints = 1001;

// points frequencies from f1GHz to f2GHz inclusive, evenly spaced: the first
// exactly f1GHz, the last exactly f2GHz (one point: f1GHz).
std::vector<double> InBandFrequenciesGHz(double f1GHz, double f2GHz, int points = InBandPoints);

// What the ladder works between over its band: a resistive source at port 1
// (the low-impedance end) and, at each in-band frequency, the load at port 2.
// For the design that load is its high-impedance termination at every
// frequency; a measured load gives its own frequencies and complex impedances,
// each with a resistance above 0, as a passive load has.
struct BandTermination {
    double SourceOhms = 0;
    std::vector<double> FrequenciesGHz;
    std::vector<std::complex<double>> LoadOhms;  // one per frequency
};

// A resistive load of loadOhms at points frequencies from f1GHz to f2GHz.
BandTermination ResistiveBandTermination(double sourceOhms, double loadOhms, double f1GHz, double f2GHz,
                                         int points = InBandPoints);

// The design's band F1 to F2 of the state and the network's own terminations.
BandTermination DesignBandTermination(const Network& network, const DesignState& state);

// What the lossy ladder does at one frequency, driven at port 1 from the
// source resistance and loaded at port 2. The port-2 reflection is that of
// the power wave towards the load, (Zout - conj(Zload)) / (Zout + Zload),
// with Zout seen into port 2 with the source at port 1; for a resistive load
// it is the usual S22.
struct LossyResponse {
    double FrequencyGHz = 0;
    double TransducerGain = 0;      // power into the load over the source's available power
    double InsertionLossDb = 0;     // -10 log10 of the gain
    double ReflectionLow = 0;       // |Gamma| at port 1, referred to the source
    double ReflectionHigh = 0;      // |Gamma| at port 2, referred to the load
    double ReturnLossLowDb = 0;     // -20 log10 |Gamma| at port 1
    double ReturnLossHighDb = 0;    // -20 log10 |Gamma| at port 2
    double DissipatedFraction = 0;  // power lost in the components over the source's available power
};

// Between the network's own terminations (SourceOhms at port 1, LoadOhms at port 2).
LossyResponse AnalyseLossyNetwork(const Network& network, const QualityFactors& q, double frequencyGHz);

// Between a source of sourceOhms and a load of loadOhms.
LossyResponse AnalyseLossyNetwork(const Network& network, const QualityFactors& q, double frequencyGHz,
                                  double sourceOhms, std::complex<double> loadOhms);

// The worst figures over the band: the smallest return loss at each port and
// the smaller of the two, the largest insertion loss and dissipated fraction.
// A band without frequencies has infinite return losses and an insertion loss
// of minus infinity.
struct InBandFigures {
    double WorstReturnLossDb = 0;      // min(WorstReturnLossLowDb, WorstReturnLossHighDb)
    double WorstReturnLossLowDb = 0;
    double WorstReturnLossHighDb = 0;
    double MaxInsertionLossDb = 0;
    double MaxDissipatedFraction = 0;
};
InBandFigures AnalyseInBand(const Network& network, const QualityFactors& q, const BandTermination& band);

}  // namespace zembro
