#pragma once

// An analysis of a lossy LC ladder kept apart from the engine's: every part is
// its reactance with a series resistance of the reactance over its Q, every
// branch a chain matrix, and the figures come from the ladder's input and
// output impedances by the textbook formulas. Nothing here shares code with
// analysis/.

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis/network/network_analysis.h"
#include "support/ladder_analysis.h"

namespace zembro::testing {

// The part's impedance R + j X with R = |X| / Q: an inductor's X = w L, a
// capacitor's X = -1 / (w C). Q may be infinite.
inline Complex PartImpedance(const Branch& b, double qL, double qC, double omega) {
    if (b.Kind == 'L') {
        const double x = omega * b.Value * 1e-9;
        return {x / qL, x};
    }
    const double x = 1 / (omega * b.Value * 1e-12);
    return {x / qC, -x};
}

// The ladder's chain matrix at fGHz (above 0): series parts in the line, shunt parts across it.
inline ChainMatrix LossyChain(const Network& n, double qL, double qC, double fGHz) {
    const double omega = 2 * std::numbers::pi * fGHz * 1e9;
    ChainMatrix m;
    for (const Branch& b : n.Branches) {
        const Complex z = PartImpedance(b, qL, qC, omega);
        m = m.Then(b.Placement == BranchPlacement::Series ? SeriesBranch(z) : ShuntBranch(1.0 / z));
    }
    return m;
}

struct TerminatedFigures {
    double Gain;            // 4 Rs Re(Zl) / |A Zl + B + C Rs Zl + D Rs|^2
    Complex GammaLow;       // (Zin - Rs) / (Zin + Rs), Zin = (A Zl + B) / (C Zl + D)
    Complex GammaHigh;      // (Zout - conj Zl) / (Zout + Zl), Zout = (D Rs + B) / (C Rs + A)
    double Dissipated;      // 1 - |GammaLow|^2 - Gain: what neither reaches the load nor returns

    double InsertionLossDb() const { return -10 * std::log10(Gain); }
    double ReturnLossLowDb() const { return -20 * std::log10(std::abs(GammaLow)); }
    double ReturnLossHighDb() const { return -20 * std::log10(std::abs(GammaHigh)); }
};

inline TerminatedFigures TerminateLossy(const ChainMatrix& m, double rs, Complex zl) {
    const Complex zin = (m.A * zl + m.B) / (m.C * zl + m.D);
    const Complex zout = (m.D * rs + m.B) / (m.C * rs + m.A);
    const double gain = 4 * rs * zl.real() / std::norm(m.A * zl + m.B + m.C * rs * zl + m.D * rs);
    const Complex gammaLow = (zin - rs) / (zin + rs);
    const Complex gammaHigh = (zout - std::conj(zl)) / (zout + zl);
    return {gain, gammaLow, gammaHigh, 1 - std::norm(gammaLow) - gain};
}

inline TerminatedFigures LossyFigures(const Network& n, double qL, double qC, double fGHz, double rs,
                                      Complex zl) {
    return TerminateLossy(LossyChain(n, qL, qC, fGHz), rs, zl);
}

// The worst figures over frequencies f with the load zl[k] at f[k].
struct WorstFigures {
    double ReturnLossLowDb = std::numeric_limits<double>::infinity();
    double ReturnLossHighDb = std::numeric_limits<double>::infinity();
    double InsertionLossDb = -std::numeric_limits<double>::infinity();
    double WorstReflectionSq = 0;  // the largest |GammaLow|^2

    double ReturnLossDb() const { return std::min(ReturnLossLowDb, ReturnLossHighDb); }
};

inline WorstFigures WorstOver(const Network& n, double qL, double qC, double rs, const std::vector<double>& f,
                              const std::vector<Complex>& zl) {
    WorstFigures w;
    for (std::size_t k = 0; k < f.size(); ++k) {
        const TerminatedFigures t = LossyFigures(n, qL, qC, f[k], rs, zl[k]);
        w.ReturnLossLowDb = std::min(w.ReturnLossLowDb, t.ReturnLossLowDb());
        w.ReturnLossHighDb = std::min(w.ReturnLossHighDb, t.ReturnLossHighDb());
        w.InsertionLossDb = std::max(w.InsertionLossDb, t.InsertionLossDb());
        w.WorstReflectionSq = std::max(w.WorstReflectionSq, std::norm(t.GammaLow));
    }
    return w;
}

// count frequencies from f1 to f2, evenly spaced, both ends included.
inline std::vector<double> EvenFrequencies(double f1, double f2, int count) {
    std::vector<double> f;
    for (int k = 0; k < count; ++k) f.push_back(f1 + (f2 - f1) * k / (count - 1));
    return f;
}

}  // namespace zembro::testing
