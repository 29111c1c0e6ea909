#include "synthesis/ladder_extraction.h"

namespace zembro {

void ExtractLadder(int halfOrder, SynthesisWorkspace& ws) {
    const int n = halfOrder;
    auto& row = ws.ExtractionRow;
    auto& g = ws.ElementValues;
    for (int i = 1; i <= 4 * n + 2; ++i) row[i] = 0;
    for (int i = 1; i <= 2 * n + 1; ++i) {
        row[2 * i - 1] = ws.ReflCoefRe[i];
        row[2 * i] = ws.HurwitzCoefRe[i];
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

}  // namespace zembro
