#pragma once

// The path a matching engineer draws on the Smith chart: the impedance seen
// looking towards the load, from the load's termination at port 2 back through
// each branch of the ladder in turn to port 1. A series branch adds its
// reactance (the point moves along a circle of constant resistance), a shunt
// branch adds its susceptance (along a circle of constant conductance).

#include <complex>
#include <cstddef>
#include <vector>

#include "core/network.h"

namespace zembro {

struct PathStep {
    // The branch just passed, as an index into Network::Branches (port 1
    // first); the load's own point has none.
    static constexpr std::size_t LoadPoint = static_cast<std::size_t>(-1);
    std::size_t Branch = LoadPoint;
    BranchPlacement Placement = BranchPlacement::Series;
    // What the branch adds: its reactance in ohms (series) or its
    // susceptance in siemens (shunt); 0 for the load's point.
    double Immittance = 0;
    std::complex<double> ImpedanceOhms;  // looking towards the load, after the branch
};

// The load's point and one step per branch, from port 2 towards port 1, at a
// frequency above 0 GHz; the last step's impedance is the ladder's input
// impedance at port 1 with port 2 terminated by LoadOhms. The path stops
// short (fewer steps) where a branch opens or shorts the line there or an
// impedance leaves a double's range: a series capacitor of 0 pF, a shunt
// inductor of 0 nH, a shunt branch resonating the line to an open circuit.
std::vector<PathStep> ElementPath(const Network& network, double frequencyGHz);

// The same with port 2 facing a load of impedance loadOhms at that frequency
// (a load with its own reactance, or a measured one) in place of LoadOhms;
// nothing for a load whose resistance is not above 0 or that is not finite.
std::vector<PathStep> ElementPath(const Network& network, double frequencyGHz, std::complex<double> loadOhms);

}  // namespace zembro
