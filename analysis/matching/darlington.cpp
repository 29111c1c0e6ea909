#include "analysis/matching/darlington.h"

#include "core/units.h"

namespace zembro {

std::optional<NormalisedLadder> SynthesiseLadder(const Polynomial& h, const Polynomial& g, int dcZeros) {
    if (h.size() != g.size() || h.size() < 2) return std::nullopt;
    const std::vector<long double> wideH(h.begin(), h.end());
    const std::vector<long double> wideG = WidePolishedFactor(h, g, dcZeros);
    const std::optional<NormalisedLadderOf<long double>> wide = SynthesiseLadderOf<long double>(wideH, wideG, dcZeros);
    if (!wide) return std::nullopt;
    NormalisedLadder ladder;
    for (const auto& b : wide->Branches) ladder.Branches.push_back({b.Placement, b.Kind, static_cast<double>(b.Value)});
    ladder.Termination = static_cast<double>(wide->Termination);
    return ladder;
}

Network DenormalisedNetwork(const NormalisedLadder& ladder, double sourceOhms, double centreOmega,
                            double loadPortOhms) {
    Network network{{}, sourceOhms, loadPortOhms};
    for (const NormalisedBranchOf<double>& b : ladder.Branches) {
        const double si = b.Kind == 'L' ? b.Value * sourceOhms / centreOmega : b.Value / (sourceOhms * centreOmega);
        const double listed = b.Kind == 'L' ? si / units::HenryPerNanohenry : si / units::FaradPerPicofarad;
        network.Branches.push_back({b.Placement, b.Kind, listed});
    }
    return network;
}

}  // namespace zembro
