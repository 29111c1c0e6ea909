#include "synthesis/listed_ladder.h"

#include <cmath>

#include "core/units.h"

namespace zembro {

Network ListElements(Topology topology, double lowZOhms, double highZOhms, const DesignState& state,
                     std::span<const double> g) {
    using units::NanohenryPerOhmPerMhz;
    using units::PicofaradPerSiemensPerMhz;
    const int n = 2 * state.HalfOrder;
    const double pi = Pi;
    const double f0 = state.CenterFreqMHz;
    const double f1 = state.LowerFreqMHz;
    const double f2 = state.UpperFreqMHz;
    const double z = lowZOhms;  // the impedance level of every element
    Network ladder;
    ladder.SourceOhms = lowZOhms;
    ladder.LoadOhms = highZOhms;
    ladder.Branches.reserve(static_cast<std::size_t>(n));
    auto add = [&ladder](char kind, double value) {
        const BranchPlacement placement = ladder.Branches.size() % 2 == 0 ? BranchPlacement::Series
                                                                          : BranchPlacement::Shunt;
        ladder.Branches.push_back({placement, kind, value});
    };
    if (topology == Topology::QuasiHighpass) {
        const double rangeProduct = ((4 * (pi * pi)) * f1) * f2;
        for (int k = 2; k <= n; k += 2) {
            add('C', (((PicofaradPerSiemensPerMhz / ((rangeProduct * g[k - 1]) * z)) * 2) * pi) * f0);
            add('L', ((((NanohenryPerOhmPerMhz / (rangeProduct * g[k])) * z) * 2) * pi) * f0);
        }
    } else {
        for (int k = 2; k <= n; k += 2) {
            add('L', ((NanohenryPerOhmPerMhz * g[k - 1]) * z) / ((2 * pi) * f0));
            add('C', (PicofaradPerSiemensPerMhz * g[k]) / (((2 * z) * pi) * f0));
        }
    }
    return ladder;
}

bool IsPrintableLadder(const ElementArray& g, int halfOrder, const Network& listed) {
    for (int k = 1; k <= 2 * halfOrder + 1; ++k) {
        if (!std::isfinite(g[k]) || g[k] <= 0) return false;
    }
    for (const Branch& element : listed.Branches) {
        if (!std::isfinite(element.Value) || element.Value <= 0) return false;
    }
    return true;
}

}  // namespace zembro
