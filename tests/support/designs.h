#pragma once

#include <initializer_list>
#include <string>

#include "support/test_doubles.h"

namespace zembro::testing {

// A band and a pair of terminations as typed, for tables of designs.
struct Band {
    const char* f1;
    const char* f2;
};
struct Terminations {
    const char* high;
    const char* low;
};

// The 2 to 4 GHz, 50 to 12.5 ohm design of order N in the automatic mode with a load.
inline DesignRequest AutomaticRequest(LoadType load, std::string element, int order = 4,
                                      std::string f1 = "2", std::string f2 = "4", std::string high = "50",
                                      std::string low = "12.5", Topology topology = Topology::QuasiLowpass) {
    DesignRequest r = Request(std::move(f1), std::move(f2), std::move(high), std::move(low), order, topology);
    r.Absorb = true;
    r.AbsorbAutomatic = true;
    r.LoadType = load;
    r.LoadElementText = std::move(element);
    return r;
}

// The same band and terminations in the manual mode, with the zero pairs
// named in right placed in the right half plane.
inline DesignRequest ManualRequest(std::string offset, int order = 4, std::initializer_list<int> right = {},
                                   OffsetUnit unit = OffsetUnit::Decibel, std::string f1 = "2",
                                   std::string f2 = "4", std::string high = "50", std::string low = "12.5") {
    DesignRequest r = Request(std::move(f1), std::move(f2), std::move(high), std::move(low), order);
    r.Absorb = true;
    r.AbsorbAutomatic = false;
    r.OffsetText = std::move(offset);
    r.OffsetUnit = unit;
    for (int k : right) r.ZeroRight[static_cast<std::size_t>(k)] = true;
    return r;
}

}  // namespace zembro::testing
