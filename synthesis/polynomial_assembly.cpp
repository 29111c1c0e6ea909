#include "synthesis/polynomial_assembly.h"

namespace zembro {

namespace {

using Extended = long double;

// The product of the quadratic factors s^2 + linear[k] s + constant[k],
// k = 1..n, ascending by power into product[0..2n]. Each factor's leading 1
// keeps the product monic exactly.
void MultiplyQuadraticFactors(const std::array<Extended, PairCapacity>& linear, const std::array<Extended, PairCapacity>& constant,
                              int n, std::array<Extended, RootCapacity>& product) {
    std::array<Extended, RootCapacity> c;
    c[0] = 1;
    for (int k = 1; k <= n; ++k) {
        const int degree = 2 * k;
        const Extended b = linear[k];
        const Extended a = constant[k];
        c[degree] = 1;
        c[degree - 1] = degree >= 3 ? c[degree - 3] + b : b;
        for (int i = degree - 2; i >= 2; --i) c[i] = c[i - 2] + b * c[i - 1] + a * c[i];
        if (degree >= 3) c[1] = b * c[0] + a * c[1];
        c[0] = a * c[0];
    }
    for (int i = 0; i <= 2 * n; ++i) product[i] = c[i];
}

// Removes a leading coefficient of exactly 0 from a descending sequence.
void DropLeadingZero(std::array<double, CoefficientCapacity>& c, int last) {
    if (c[1] != 0) return;
    for (int i = 1; i < last; ++i) c[i] = c[i + 1];
    c[last] = 0;
}

}  // namespace

void MultiplyRootFactors(std::span<const double> r, std::span<const double> q, int m,
                         std::span<double> cRe, std::span<double> cIm) {
    cRe[1] = 1;
    cRe[2] = 0;
    cIm[1] = 0;
    cIm[2] = 0;
    for (int mm = 1; mm <= m; ++mm) {
        // Multiply by (s - r): the leading coefficient moves up, the others
        // take c[j-1] - r c[j], from the values before this factor.
        cRe[mm + 1] = cRe[mm];
        cIm[mm + 1] = cIm[mm];
        for (int j = mm; j >= 2; --j) {
            const double re = cRe[j - 1] - r[mm] * cRe[j] + q[mm] * cIm[j];
            const double im = cIm[j - 1] - r[mm] * cIm[j] - q[mm] * cRe[j];
            cRe[j] = re;
            cIm[j] = im;
        }
        const double re = -cRe[1] * r[mm] + cIm[1] * q[mm];
        const double im = -cIm[1] * r[mm] - cRe[1] * q[mm];
        cRe[1] = re;
        cIm[1] = im;
    }
}

void FormSumAndDifference(int halfOrder, SynthesisWorkspace& ws) {
    const int last = 2 * halfOrder + 1;
    for (int i = 1; i <= last; ++i) {
        ws.SumCoef[last + 1 - i] = ws.HurwitzCoefRe[i] + ws.ReflCoefRe[i];
        ws.DifferenceCoef[last + 1 - i] = ws.HurwitzCoefRe[i] - ws.ReflCoefRe[i];
    }
    // E and F are monic: the sum keeps its leading 2, the difference loses its leading term.
    DropLeadingZero(ws.SumCoef, last);
    DropLeadingZero(ws.DifferenceCoef, last);
}

void AssemblePolynomials(int halfOrder, SynthesisWorkspace& ws) {
    const int m = 2 * halfOrder;
    MultiplyRootFactors(ws.ZeroRe, ws.ZeroIm, m, ws.ReflCoefRe, ws.ReflCoefIm);
    // The zeros come in pairs, so F is real: its imaginary parts are rounding residue.
    for (int i = 1; i <= m + 1; ++i) ws.ReflCoefIm[i] = 0;
    MultiplyRootFactors(ws.PoleRe, ws.PoleIm, m, ws.HurwitzCoefRe, ws.HurwitzCoefIm);
    FormSumAndDifference(halfOrder, ws);
}

void AssembleOffsetPolynomials(int halfOrder, SynthesisWorkspace& ws) {
    const int n = halfOrder;
    ExtendedPassArrays& x = ws.Extended;
    MultiplyQuadraticFactors(x.PoleLinear, x.PoleConstant, n, x.Hurwitz);
    MultiplyQuadraticFactors(x.ZeroLinear, x.ZeroConstant, n, x.Reflection);
    for (int i = 0; i <= 2 * n; ++i) {
        x.Sum[i] = x.Hurwitz[i] + x.Reflection[i];
        x.Difference[i] = x.Hurwitz[i] - x.Reflection[i];
    }
    for (int i = 0; i <= 2 * n; ++i) {
        const bool odd = i % 2 == 1;
        x.MirroredSum[i] = odd ? x.Difference[i] : x.Sum[i];
        x.MirroredDifference[i] = odd ? x.Sum[i] : x.Difference[i];
    }
}

}  // namespace zembro
