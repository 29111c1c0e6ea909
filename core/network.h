#pragma once

// A two-port lumped LC ladder: its branches in order from port 1 to port 2 and
// the resistances it works between. The designed ladder, the network built for
// a measured load and the ladder of real parts are all this one type; the
// response, the exports, the limits and the build analysis take it.

#include <vector>

#include "core/units.h"

namespace zembro {

// How a branch sits in the line: a series branch carries the line from one
// node to the next, a shunt branch joins the present node to ground.
enum class BranchPlacement { Series, Shunt };

// One element of a ladder. Kind 'L' is an inductor with Value in nH, 'C' a
// capacitor with Value in pF: the units of the listing, whose digits the
// exports scale to henry and farad without a rounding (SiValue gives the SI
// value the analysis works with).
struct Branch {
    BranchPlacement Placement = BranchPlacement::Series;
    char Kind = 'L';
    double Value = 0;  // nH (L) or pF (C)
};

// The elements by name, each with its value in the listing's unit.
inline Branch SeriesInductor(double nanohenry) { return {BranchPlacement::Series, 'L', nanohenry}; }
inline Branch SeriesCapacitor(double picofarad) { return {BranchPlacement::Series, 'C', picofarad}; }
inline Branch ShuntInductor(double nanohenry) { return {BranchPlacement::Shunt, 'L', nanohenry}; }
inline Branch ShuntCapacitor(double picofarad) { return {BranchPlacement::Shunt, 'C', picofarad}; }

// A branch's element in SI units: henry for an inductor, farad for a capacitor.
inline double SiValue(const Branch& b) {
    return b.Kind == 'L' ? b.Value * units::HenryPerNanohenry : b.Value * units::FaradPerPicofarad;
}

// The unit of a branch's Value as the listing and the element tables write it.
inline const char* ValueUnit(char kind) { return kind == 'L' ? "nH" : "pF"; }

// A ladder between two resistive terminations. Port 1 is driven from a source
// of SourceOhms behind it, port 2 is loaded by LoadOhms; for the designed
// ladder they are the low- and the high-impedance terminations, for the network
// matched to a measured load the source and the reference of the load's port.
struct Network {
    std::vector<Branch> Branches;  // from port 1 to port 2
    double SourceOhms = 0;         // ohm, the termination at port 1
    double LoadOhms = 0;           // ohm, the termination at port 2
};

// The same ladder seen from the other end: its branches from port 2 to port 1
// and the terminations exchanged.
inline Network Reversed(const Network& network) {
    Network reversed{{network.Branches.rbegin(), network.Branches.rend()}, network.LoadOhms, network.SourceOhms};
    return reversed;
}

}  // namespace zembro
