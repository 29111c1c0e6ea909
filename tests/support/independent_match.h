#pragma once

// The reflection of a matching network terminated in a measured load, by the
// chain matrices of its branches, written apart from the engine's walk.

#include <algorithm>
#include <complex>
#include <span>

#include "core/network.h"
#include "io/touchstone_reader.h"
#include "support/ladder_analysis.h"
#include "support/load_data.h"

namespace zembro::testing {

// Gamma seen from the source by the chain matrix from the source to the
// load's terminals, the branches in the network's order (the engine walks
// them the other way, from the load): Z_in = (A Zl + B) / (C Zl + D).
inline Complex IndependentGamma(const Network& network, const LoadSample& s) {
    const double w = OmegaOf(s.FrequencyGHz);
    ChainMatrix m;
    for (const Branch& b : network.Branches) {
        const double si = b.Kind == 'L' ? b.Value * 1e-9 : b.Value * 1e-12;
        const Complex reactive = b.Kind == 'L' ? Complex{0, w * si} : 1.0 / Complex{0, w * si};
        // An inductor's impedance j w L, a capacitor's 1 / (j w C); a shunt branch by its admittance.
        m = m.Then(b.Placement == BranchPlacement::Series ? SeriesBranch(reactive) : ShuntBranch(1.0 / reactive));
    }
    const Complex zl = s.ImpedanceOhms;
    const Complex zin = (m.A * zl + m.B) / (m.C * zl + m.D);
    return (zin - network.SourceOhms) / (zin + network.SourceOhms);
}

inline double IndependentReflection(const Network& network, const LoadSample& s) {
    return std::abs(IndependentGamma(network, s));
}

inline double IndependentWorstReflection(const Network& network, std::span<const LoadSample> samples) {
    double worst = 0;
    for (const LoadSample& s : samples) worst = std::max(worst, IndependentReflection(network, s));
    return worst;
}

}  // namespace zembro::testing
