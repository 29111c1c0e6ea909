#include "analysis/matching/darlington.h"

#include <algorithm>
#include <cmath>

#include "core/units.h"

namespace zembro {

std::optional<NormalisedLadder> SynthesiseLadder(const Polynomial& h, const Polynomial& g, int dcZeros) {
    const int n = static_cast<int>(h.size()) - 1;
    if (n < 1 || dcZeros < 0 || dcZeros > n) return std::nullopt;
    return SynthesiseLadder(h, g, RemovalsAtDc(n, dcZeros));
}

std::optional<NormalisedLadder> SynthesiseLadder(const Polynomial& h, const Polynomial& g,
                                                 const std::vector<bool>& removalsAtDc) {
    if (h.size() != g.size() || h.size() < 2 || removalsAtDc.size() + 1 != h.size()) return std::nullopt;
    const int dcZeros = static_cast<int>(std::count(removalsAtDc.begin(), removalsAtDc.end(), true));
    const std::vector<long double> wideH(h.begin(), h.end());
    const std::vector<long double> wideG = WidePolishedFactor(h, g, dcZeros);
    const std::optional<NormalisedLadderOf<long double>> wide =
        SynthesiseLadderOf<long double>(wideH, wideG, removalsAtDc);
    if (!wide) return std::nullopt;
    NormalisedLadder ladder;
    for (const auto& b : wide->Branches) ladder.Branches.push_back({b.Placement, b.Kind, static_cast<double>(b.Value)});
    ladder.Termination = static_cast<double>(wide->Termination);
    return ladder;
}

namespace {

Polynomial Sum(const Polynomial& a, const Polynomial& b) {
    Polynomial c(std::max(a.size(), b.size()), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) c[i] += a[i];
    for (std::size_t i = 0; i < b.size(); ++i) c[i] += b[i];
    return c;
}

Polynomial Product(const Polynomial& a, const Polynomial& b) {
    Polynomial c(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
    }
    return c;
}

Polynomial Scaled(Polynomial a, double s) {
    for (double& v : a) v *= s;
    return a;
}

}  // namespace

ReflectionFunction ReflectionOfLadder(const NormalisedLadder& ladder) {
    // The chain matrix times p^k, k the branches of falling immittance: a
    // series C is [p 1/C; 0 p] / p, a shunt L [p 0; 1/L p] / p.
    Polynomial a{1}, b{0}, c{0}, d{1};
    ReflectionFunction reflection;
    for (const NormalisedBranchOf<double>& branch : ladder.Branches) {
        const bool series = branch.Placement == BranchPlacement::Series;
        const bool falling = (branch.Kind == 'C') == series;
        reflection.RemovalsAtDc.push_back(falling);
        Polynomial diagonal{1}, across{0, branch.Value};
        if (falling) {
            diagonal = {0, 1};
            across = {1 / branch.Value};
        }
        // [a b; c d] [diagonal x; y diagonal], x or y the branch's immittance.
        if (series) {
            const Polynomial na = Product(a, diagonal), nb = Sum(Product(a, across), Product(b, diagonal));
            const Polynomial nc = Product(c, diagonal), nd = Sum(Product(c, across), Product(d, diagonal));
            a = na, b = nb, c = nc, d = nd;
        } else {
            const Polynomial na = Sum(Product(a, diagonal), Product(b, across)), nb = Product(b, diagonal);
            const Polynomial nc = Sum(Product(c, diagonal), Product(d, across)), nd = Product(d, diagonal);
            a = na, b = nb, c = nc, d = nd;
        }
    }
    // S11 = (A r + B - C r - D) / (A r + B + C r + D), S21 = 2 sqrt(r) p^k / (the same denominator).
    const double r = ladder.Termination;
    const double norm = 1 / (2 * std::sqrt(r));
    const Polynomial forward = Sum(Scaled(a, r), b), backward = Sum(Scaled(c, r), d);
    reflection.H = Scaled(Sum(forward, Scaled(backward, -1)), norm);
    reflection.G = Scaled(Sum(forward, backward), norm);
    const std::size_t size = ladder.Branches.size() + 1;
    reflection.H.resize(size, 0.0);
    reflection.G.resize(size, 0.0);
    return reflection;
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
