#pragma once

// Real polynomials in the normalised complex frequency p, their coefficients
// from the constant term up (c[i] multiplies p^i), and the factorisation the
// real-frequency technique needs: the Hurwitz factor g of an even polynomial
// G(p^2) = g(p) g(-p), held in x = p^2.

#include <complex>
#include <optional>
#include <vector>

namespace zembro {

using Polynomial = std::vector<double>;

// c(p) at a complex p, by Horner's rule.
std::complex<double> EvaluatePolynomial(const Polynomial& c, std::complex<double> p);

// a(p) a(-p), an even polynomial, by its coefficients in x = p^2.
Polynomial ParaProduct(const Polynomial& a);

// The polynomial g of degree n (n + 1 coefficients, leading one above 0) whose
// roots all lie in the left half plane and for which g(p) g(-p) = G(p^2), G
// given by its n + 1 coefficients in x. The roots in x come from the
// eigenvalues of G's companion matrix, each polished by Newton's method; g is
// then polished by Newton steps on the coefficients. Nothing when G has a root
// on the imaginary axis of p (a real root x <= 0) or (-1)^n G_n is not above 0.
std::optional<Polynomial> HurwitzFactor(const Polynomial& evenInX);

// g polished against h h* + f f* (f = p^dcZeros) by Newton steps in long
// double: the Hurwitz factor to long double's precision, for a synthesis whose
// removals magnify any mismatch between g and h.
std::vector<long double> WidePolishedFactor(const Polynomial& h, const Polynomial& g, int dcZeros);

// How g changes with h when g(p) g(-p) = h(p) h(-p) + f(p) f(-p), f fixed:
// column j of the result is dg/dh_j, row i the coefficient of p^i. g and h
// have the same number of coefficients.
std::vector<Polynomial> HurwitzFactorSlopes(const Polynomial& g, const Polynomial& h);

}  // namespace zembro
