#include "synthesis/offset_pass.h"

#include <cmath>

#include "core/hyperbolic.h"
#include "synthesis/ladder_extraction.h"
#include "synthesis/polynomial_assembly.h"
#include "synthesis/prototype_roots.h"

namespace zembro {

std::optional<Outcome> RunOffsetPass(const DesignState& state, SynthesisWorkspace& ws) {
    const int n = state.HalfOrder;
    PlaceOffsetRoots(state, ws);
    AssembleOffsetPolynomials(n, ws);
    ExtractLadderFromBothEnds(n, ws);
    ws.ElementValues[0] = 1;
    ws.ElementValues[2 * n + 1] = state.ImpedanceRatio;
    if (FirstElementOutOfRange(ws.ElementValues, n) != 0) return Outcome::SolutionOutOfRange;
    return std::nullopt;
}

int FirstElementOutOfRange(const ElementArray& elementValues, int halfOrder) {
    for (int k = 1; k <= 2 * halfOrder; ++k) {
        // Written so that a value that is not a number, or beyond a double's
        // range, fails too: such a ladder is out of range with double precision.
        const double g = elementValues[k];
        if (!(g >= SmallestElementValue) || std::isinf(g)) return k;
    }
    return 0;
}

double RealizedQ(const ElementArray& g, int halfOrder, int absorbSign) {
    const int n = halfOrder;
    return absorbSign < 0 ? g[1] : g[2 * n] * g[2 * n + 1];
}

double ComputeOffsetFigures(DesignState& state) {
    const double decibelFactor = DecibelFactor();
    const double gamma = std::sqrt((state.OffsetFactor + state.EpsilonSq) /
                                   (1 + state.OffsetFactor + state.EpsilonSq));
    state.RippleVswr = (gamma + 1) / (1 - gamma);
    state.RippleLossDb = decibelFactor * std::log((1 + state.OffsetFactor + state.EpsilonSq) / (1 + state.OffsetFactor));
    return decibelFactor * std::log(1 + state.OffsetFactor);
}

}  // namespace zembro
