#pragma once

// Darlington's synthesis of a lossless ladder from its reflection function:
// the input impedance Z1 = (g + h) / (g - h) of the ladder terminated in a
// resistance, normalised to the source's resistance and frequency to the
// band's centre, is realised by full removals of poles at infinity (a series
// L from Z, a shunt C from Y) and at DC (a series C from Z, a shunt L from
// Y), as many at DC as the transmission has zeros there, the rest at
// infinity. What remains is the termination r.

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/matching/dual_number.h"
#include "analysis/matching/polynomial.h"
#include "core/network.h"

namespace zembro {

// A ladder in normalised units: a series L or shunt C of value v has the
// immittance v p, a series C or shunt L 1 / (v p); an inductance v is
// v Rs / omega0 henry, a capacitance v / (Rs omega0) farad.
template <class T>
struct NormalisedBranchOf {
    BranchPlacement Placement = BranchPlacement::Series;
    char Kind = 'L';
    T Value{};
};
template <class T>
struct NormalisedLadderOf {
    std::vector<NormalisedBranchOf<T>> Branches;  // from port 1 (the source) to port 2
    T Termination{};                              // r, in units of the source's resistance
};
using NormalisedLadder = NormalisedLadderOf<double>;

// Where each removal of a ladder of `elements` with `dcZeros` transmission
// zeros at DC takes place, from port 1: true at DC, false at infinity. The DC
// removals are spread evenly among the others, so that a band-pass ladder
// alternates series and shunt resonators as far as the counts allow.
inline std::vector<bool> RemovalsAtDc(int elements, int dcZeros) {
    std::vector<bool> atDc;
    for (int j = 0; j < elements; ++j) atDc.push_back((j + 1) * dcZeros / elements > j * dcZeros / elements);
    return atDc;
}

// The ladder whose input reflection, terminated in r, is h / g, with
// transmission p^dcZeros / g: h and g of the same degree n (the number of
// elements), g the Hurwitz factor of h h* + f f*. The zeros the
// transmission puts at DC and infinity make Z1 or 1 / Z1 vanish there, by
// the signs of h_0 and h_n; those coefficients are set to exactly 0 so that
// each removal leaves exactly the polynomials of the rest of the ladder.
// Nothing when h_0 (a zero at DC) or h_n (one at infinity) is 0, or a value
// comes out not above 0.
// The removals take place where atDc says, from port 1 (one per element).
template <class T>
std::optional<NormalisedLadderOf<T>> SynthesiseLadderOf(const std::vector<T>& h, const std::vector<T>& g,
                                                        const std::vector<bool>& removalsAtDc) {
    const int n = static_cast<int>(h.size()) - 1;
    if (n < 1 || g.size() != h.size() || removalsAtDc.size() != h.size() - 1) return std::nullopt;
    const int dcZeros = static_cast<int>(std::count(removalsAtDc.begin(), removalsAtDc.end(), true));
    std::vector<T> num(h.size()), den(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) {
        num[i] = g[i] + h[i];
        den[i] = g[i] - h[i];
    }
    int dcLeft = dcZeros;
    int infinityLeft = n - dcZeros;
    const auto top = static_cast<std::size_t>(n);
    // With a zero at infinity |h_n| = g_n: Z1 has a pole there (h_n > 0) or a zero.
    if (infinityLeft > 0) {
        if (ValueOf(h[top]) == 0) return std::nullopt;
        (ValueOf(h[top]) > 0 ? den : num)[top] = T(0);
    }
    // With a zero at DC |h_0| = g_0: Z1 has a pole at DC (h_0 > 0) or a zero.
    if (dcLeft > 0) {
        if (ValueOf(h[0]) == 0) return std::nullopt;
        (ValueOf(h[0]) > 0 ? den : num)[0] = T(0);
    }
    bool impedance = true;  // num / den is Z, else Y
    NormalisedLadderOf<T> ladder;
    for (const bool atDc : removalsAtDc) {
        const std::size_t m = num.size() - 1;  // the degree of what remains
        NormalisedBranchOf<T> branch;
        if (atDc) {
            // The pole at DC is Z's when den(0) = 0, else Y's.
            if (ValueOf(den[0]) != 0) {
                std::swap(num, den);
                impedance = !impedance;
            }
            if (ValueOf(den[1]) == 0) return std::nullopt;
            // num / den - residue / p = next / shifted, den = p shifted.
            const T residue = num[0] / den[1];
            std::vector<T> shifted(den.begin() + 1, den.end());
            std::vector<T> next(m);
            for (std::size_t i = 0; i < m; ++i) next[i] = i + 1 < m ? num[i + 1] - residue * shifted[i + 1] : num[i + 1];
            if (--dcLeft > 0) next[0] = T(0);
            num = std::move(next);
            den = std::move(shifted);
            branch = {impedance ? BranchPlacement::Series : BranchPlacement::Shunt, impedance ? 'C' : 'L',
                      T(1) / residue};
        } else {
            // The pole at infinity is Z's when den is of the lower degree, else Y's.
            if (ValueOf(den[m]) != 0) {
                std::swap(num, den);
                impedance = !impedance;
            }
            if (ValueOf(den[m - 1]) == 0) return std::nullopt;
            // num / den - v p = (num - v p den) / den.
            const T v = num[m] / den[m - 1];
            for (std::size_t i = 1; i < m; ++i) num[i] = num[i] - v * den[i - 1];
            num.resize(m);
            den.resize(m);
            if (--infinityLeft > 0) num[m - 1] = T(0);
            branch = {impedance ? BranchPlacement::Series : BranchPlacement::Shunt, impedance ? 'L' : 'C', v};
        }
        if (!(ValueOf(branch.Value) > 0) || !std::isfinite(ValueOf(branch.Value))) return std::nullopt;
        ladder.Branches.push_back(branch);
    }
    ladder.Termination = impedance ? num[0] / den[0] : den[0] / num[0];
    if (!(ValueOf(ladder.Termination) > 0) || !std::isfinite(ValueOf(ladder.Termination))) return std::nullopt;
    return ladder;
}

template <class T>
std::optional<NormalisedLadderOf<T>> SynthesiseLadderOf(const std::vector<T>& h, const std::vector<T>& g,
                                                        int dcZeros) {
    const int n = static_cast<int>(h.size()) - 1;
    if (n < 1 || dcZeros < 0 || dcZeros > n) return std::nullopt;
    return SynthesiseLadderOf<T>(h, g, RemovalsAtDc(n, dcZeros));
}

// The ladder of h and g, g first polished against h in long double and the
// removals run in long double: each removal subtracts nearly equal
// polynomials and so magnifies any mismatch between g and h, and the rounding
// of double alone would cost a dozen removals digits the ladder needs.
std::optional<NormalisedLadder> SynthesiseLadder(const Polynomial& h, const Polynomial& g, int dcZeros);
std::optional<NormalisedLadder> SynthesiseLadder(const Polynomial& h, const Polynomial& g,
                                                 const std::vector<bool>& removalsAtDc);

// The other way: the reflection function of a normalised ladder terminated
// in its Termination, h and g of degree n with transmission p^k / g, k its
// series C and shunt L, from the product of its chain matrices; and where its
// removals take place.
struct ReflectionFunction {
    Polynomial H, G;
    std::vector<bool> RemovalsAtDc;
};
ReflectionFunction ReflectionOfLadder(const NormalisedLadder& ladder);

// The normalised ladder in nH and pF, between a source of sourceOhms (port 1)
// and port 2 referred to loadPortOhms, omega0 the band's centre in rad/s.
Network DenormalisedNetwork(const NormalisedLadder& ladder, double sourceOhms, double centreOmega,
                            double loadPortOhms);

}  // namespace zembro
