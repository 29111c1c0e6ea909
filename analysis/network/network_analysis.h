#pragma once

// The designed ladder as a circuit: what the lumped LC network that the listing
// names passes and reflects between its two resistive terminations, at any
// frequency, by the exact product of its branches' chain (ABCD) matrices.

#include <complex>
#include <span>
#include <vector>

#include "core/design_inputs.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/network.h"

namespace zembro {

// 2 pi f: a frequency in GHz in radians per second, as the analysis uses it.
double AngularFrequency(double frequencyGHz);

// An element value as the listing prints it, read back as a number.
double PrintedElementValue(double value);

// The same ladder with each element's value as the listing prints it and a
// builder reads it; the terminations as they are.
Network PrintedNetwork(const Network& network);

// The scattering matrix of the bare ladder with real reference resistances at
// its two ports (power waves; for real references the pseudo-wave matrix is the same).
struct ScatteringMatrix {
    std::complex<double> S11, S21, S12, S22;
    bool Blocked = false;  // a branch opens or shorts the line: S taken as that of an open ladder
};
ScatteringMatrix ScatteringParameters(const Network& network, double frequencyGHz, double referenceLow,
                                      double referenceHigh);

// How the ladder's chain matrix is formed. The analysis takes the update of
// each series or shunt branch, under half the work of the general 2x2 product
// with derivatives and the same figures to the last bit: where a figure could
// tell the two apart (a 0, whose sign the general product may carry
// otherwise, or a part beyond a double) it takes the general product.
enum class ChainProduct { LadderUpdate, General };
ScatteringMatrix ScatteringParameters(const Network& network, double frequencyGHz, double referenceLow,
                                      double referenceHigh, ChainProduct how);

// What the terminated ladder does at one frequency. Port 1 is driven from the
// low-impedance termination and port 2 loaded by the high one, and the other
// way round for the port-2 figures.
struct NetworkResponse {
    double FrequencyGHz = 0;
    // A branch opens the line or shorts it (see AnalyseNetwork): nothing
    // passes, the loss and the VSWR are unbounded, phase and delay undefined.
    bool Blocked = false;
    double TransducerGain = 0;    // |S21|^2: power into the load over the source's available power
    double LossFunction = 0;      // |S11|^2 / |S21|^2 = 1 / gain - 1, kept precise near a match
    double InsertionLossDb = 0;   // -10 log10 |S21|^2
    double ReflectionLow = 0;     // |S11|, looking into port 1, referred to the low termination
    double ReflectionHigh = 0;    // |S22|, looking into port 2, referred to the high termination
    double ReturnLossLowDb = 0;   // -20 log10 |S11|
    double ReturnLossHighDb = 0;  // -20 log10 |S22|
    double VswrLow = 0;           // (1 + |S11|) / (1 - |S11|)
    double VswrHigh = 0;          // (1 + |S22|) / (1 - |S22|)
    double PhaseS21Deg = 0;       // arg S21, degrees in (-180, 180]
    double GroupDelayNs = 0;      // -d(arg S21)/d(omega), ns
};

// The response at frequencyGHz >= 0. A branch whose immittance is unbounded
// blocks the ladder: a series capacitor or a shunt inductor at 0, or with a
// value of 0 (an open series branch, a shorted shunt one), or any branch
// beyond a double's range. Blocked, the ladder gives no gain and total
// reflection: loss and VSWR infinite, return loss 0, phase and delay 0.
NetworkResponse AnalyseNetwork(const Network& network, double frequencyGHz);
NetworkResponse AnalyseNetwork(const Network& network, double frequencyGHz, ChainProduct how);

// The response at each frequency of a sweep.
std::vector<NetworkResponse> SweepNetwork(const Network& network, std::span<const double> frequenciesGHz);

// Evenly spaced frequencies, GHz, from well below F1 to well above F2: one
// bandwidth beyond each band edge, but not below a quarter of F1, and never at
// 0 (a point count below 2 gives 2 points).
std::vector<double> ResponseSweepGHz(const DesignState& state, int points = 401);

// What the design promises across frequency: its order, its ripple and
// minimum loss, and where its band lies on the normalised axis of the
// quasi-lowpass ladder (the quasi-highpass one maps onto it by w -> w1 w2 / w).
struct DesignedPassband {
    zembro::Topology Topology = zembro::Topology::QuasiLowpass;
    int HalfOrder = 1;
    double OffsetFactor = 0;   // the minimum passband loss as a power ratio less one
    double EpsilonSq = 0;      // the ripple factor squared
    double CenterFreqMHz = 1;  // the frequency the normalised axis is referred to, MHz
    double LowerEdgeNorm = 1;  // the band edges, normalised
    double UpperEdgeNorm = 1;
    double MidNorm = 1;        // the band's middle and half width squared on the w^2 axis
    double HalfSpanSq = 1;
};
DesignedPassband PassbandOf(const DesignRequest& request, const DesignState& state);

// The loss function the passband promises at frequencyGHz (see DesignedLossFunction).
double DesignedLossFunction(const DesignedPassband& passband, double frequencyGHz);

// The minimum passband loss of the design as a power ratio less one: the
// state's OffsetFactor in the absorbing modes, 0 with no absorption (a plain
// match leaves OffsetFactor as an earlier design wrote it).
double DesignedOffsetFactor(const DesignRequest& request, const DesignState& state);

// The loss function the design promises, OffsetFactor + EpsilonSq T_n(x)^2, at
// frequencyGHz, with x = (MidNorm^2 - w^2) / HalfSpanSq at the normalised
// frequency w of the quasi-lowpass ladder, or at its image F1 F2 / f of the
// quasi-highpass one (infinite at 0).
double DesignedLossFunction(const DesignRequest& request, const DesignState& state, double frequencyGHz);

// The designed transducer gain 1 / (1 + loss function).
double DesignedTransducerGain(const DesignRequest& request, const DesignState& state, double frequencyGHz);

// The largest in-band reflection of the design, at its ripple peaks:
// |Gamma|^2 = (offset + EpsilonSq) / (1 + offset + EpsilonSq).
double DesignedWorstReflection(const DesignRequest& request, const DesignState& state);

// (1 + |Gamma|) / (1 - |Gamma|); infinite for total reflection.
double VswrOfReflection(double gamma);

}  // namespace zembro
