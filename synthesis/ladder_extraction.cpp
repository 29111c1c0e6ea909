#include "synthesis/ladder_extraction.h"

#include <utility>

namespace zembro {

namespace {

using Extended = long double;

// The first n partial quotients of numerator / denominator about s = infinity
// into quotients[1..n]: numerator of degree 2n and denominator of degree
// 2n - 1, both ascending by power. Each step divides the leading terms and
// leaves numerator - quotient s denominator, whose two leading terms vanish
// because every transmission zero lies at infinity; the denominator and the
// remainder are the next step's pair.
void ExpandFirstHalf(const std::array<Extended, RootCapacity>& numerator, const std::array<Extended, RootCapacity>& denominator,
                     int n, std::array<Extended, PairCapacity>& quotients) {
    std::array<Extended, RootCapacity> first;
    std::array<Extended, RootCapacity> second;
    for (int i = 0; i <= 2 * n; ++i) {
        first[i] = numerator[i];
        second[i] = denominator[i];
    }
    Extended* upper = first.data();   // degree d
    Extended* lower = second.data();  // degree d - 1
    for (int v = 1, d = 2 * n;; ++v, --d) {
        const Extended q = upper[d] / lower[d - 1];
        quotients[v] = q;
        if (v == n) break;
        for (int i = d - 2; i >= 1; --i) upper[i] = upper[i] - q * lower[i - 1];
        std::swap(upper, lower);
    }
}

}  // namespace

void ExtractLadder(int halfOrder, SynthesisWorkspace& ws) {
    const int n = halfOrder;
    auto& row = ws.ExtractionRow;
    auto& g = ws.ElementValues;
    for (int i = 1; i <= 4 * n + 2; ++i) row[i] = 0;
    for (int i = 1; i <= 2 * n + 1; ++i) {
        row[2 * i - 1] = ws.SumCoef[i];
        row[2 * i] = ws.DifferenceCoef[i];
    }
    // Step v divides a numerator at places v, v+2, ... by a denominator one
    // degree lower at places v+1, v+3, ...; the partial quotient is g_v s.
    for (int v = 1; v <= 2 * n; ++v) {
        g[v] = row[v] / row[v + 1];
        if (v == 2 * n) break;
        // The remainder numerator - g_v s denominator; its two leading
        // coefficients vanish because every transmission zero lies at infinity.
        for (int j = v + 4; j <= 4 * n - v; j += 2) row[j] = row[j] - g[v] * row[j + 1];
        for (int j = v + 4; j <= 4 * n - v + 2; j += 2) row[j - 2] = row[j];
        for (int j = 4 * n - v + 2; j <= 4 * n + 4; j += 2) row[j] = 0;
    }
}

void CompleteAntimetric(int halfOrder, double impedanceRatio, SynthesisWorkspace& ws) {
    const int n = halfOrder;
    auto& g = ws.ElementValues;
    g[0] = 1;
    for (int k = 1; k <= n; ++k) {
        const bool even = 2 * (k / 2) >= k;
        g[2 * n + 1 - k] = even ? g[k] * impedanceRatio : g[k] / impedanceRatio;
    }
    g[2 * n + 1] = impedanceRatio;
}

void ExtractLadderFromBothEnds(int halfOrder, SynthesisWorkspace& ws) {
    const int n = halfOrder;
    ExtendedPassArrays& x = ws.Extended;
    auto& g = ws.ElementValues;
    ExpandFirstHalf(x.Sum, x.Difference, n, x.FromLowEnd);
    ExpandFirstHalf(x.MirroredSum, x.MirroredDifference, n, x.FromHighEnd);
    // The ladder's own high-impedance termination, Z(0): at zero frequency
    // the series branches short and the shunt branches open.
    const Extended termination = x.Sum[0] / x.Difference[0];
    for (int k = 1; k <= n; ++k) {
        g[k] = static_cast<double>(x.FromLowEnd[k]);
        // Quotient k of the mirrored expansion is a shunt branch of the ladder
        // for odd k, a series branch for even k.
        const bool shunt = k % 2 == 1;
        g[2 * n + 1 - k] =
            static_cast<double>(shunt ? x.FromHighEnd[k] / termination : x.FromHighEnd[k] * termination);
    }
}

}  // namespace zembro
