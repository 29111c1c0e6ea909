#include "analysis/matching/polynomial.h"

#include <Eigen/Dense>

#include <cmath>

namespace zembro {

namespace {

using Complex = std::complex<double>;

double Sign(std::size_t power) { return power % 2 == 0 ? 1.0 : -1.0; }

// The linear map d -> a(p) d(-p) + d(p) a(-p), in x = p^2: the change of
// a(p) a(-p) when a changes by d, to first order. Entry (j, i) is the
// coefficient of x^j that d_i gives: 2 (-1)^i a_(2j-i).
Eigen::MatrixXd ParaProductSlope(const Polynomial& a) {
    const auto n = static_cast<Eigen::Index>(a.size());
    Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n, n);
    for (Eigen::Index j = 0; j < n; ++j) {
        for (Eigen::Index i = 0; i < n; ++i) {
            const Eigen::Index other = 2 * j - i;
            if (other >= 0 && other < n) m(j, i) = 2 * Sign(static_cast<std::size_t>(i)) * a[static_cast<std::size_t>(other)];
        }
    }
    return m;
}

double ResidualNorm(const Polynomial& evenInX, const Polynomial& g) {
    const Polynomial product = ParaProduct(g);
    double sum = 0;
    for (std::size_t j = 0; j < evenInX.size(); ++j) sum += std::pow(evenInX[j] - product[j], 2);
    return std::sqrt(sum);
}

// x - G(x) / G'(x) while it brings G(x) closer to 0.
Complex PolishedRoot(const Polynomial& c, Complex x) {
    for (int step = 0; step < 3; ++step) {
        Complex value{0, 0}, slope{0, 0};
        for (std::size_t i = c.size(); i-- > 0;) {
            slope = slope * x + value;
            value = value * x + c[i];
        }
        if (slope == Complex{0, 0}) break;
        const Complex next = x - value / slope;
        if (!(std::abs(EvaluatePolynomial(c, next)) < std::abs(value))) break;
        x = next;
    }
    return x;
}

}  // namespace

Complex EvaluatePolynomial(const Polynomial& c, Complex p) {
    Complex value{0, 0};
    for (std::size_t i = c.size(); i-- > 0;) value = value * p + c[i];
    return value;
}

Polynomial ParaProduct(const Polynomial& a) {
    Polynomial even(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t l = i % 2; l < a.size(); l += 2) {
            const std::size_t j = (i + l) / 2;
            if (j < even.size()) even[j] += Sign(l) * a[i] * a[l];
        }
    }
    return even;
}

std::optional<Polynomial> HurwitzFactor(const Polynomial& evenInX) {
    if (evenInX.empty()) return std::nullopt;
    const std::size_t n = evenInX.size() - 1;
    const double lead = Sign(n) * evenInX[n];
    if (!(lead > 0) || !std::isfinite(lead)) return std::nullopt;
    if (n == 0) return Polynomial{std::sqrt(lead)};

    // The companion matrix of G in y = x / scale, scale the geometric mean of
    // the roots' magnitudes, which balances the coefficients: its eigenvalues
    // are the roots in y.
    const double scale = evenInX[0] != 0 ? std::pow(std::abs(evenInX[0] / evenInX[n]), 1.0 / static_cast<double>(n)) : 1;
    const auto size = static_cast<Eigen::Index>(n);
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(size, size);
    for (Eigen::Index i = 1; i < size; ++i) companion(i, i - 1) = 1;
    for (Eigen::Index i = 0; i < size; ++i) {
        companion(i, size - 1) = -evenInX[static_cast<std::size_t>(i)] / evenInX[n] * std::pow(scale, static_cast<double>(i) - static_cast<double>(n));
    }
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(companion, false);
    if (solver.info() != Eigen::Success) return std::nullopt;
    std::vector<Complex> product{Complex{std::sqrt(lead), 0}};
    for (Eigen::Index r = 0; r < size; ++r) {
        const Complex x = PolishedRoot(evenInX, scale * solver.eigenvalues()(r));
        const Complex p = -std::sqrt(x);
        if (!(p.real() < 0)) return std::nullopt;
        product.push_back(Complex{0, 0});
        for (std::size_t i = product.size() - 1; i > 0; --i) product[i] = product[i - 1] - p * product[i];
        product[0] = -p * product[0];
    }
    Polynomial g(n + 1);
    for (std::size_t i = 0; i <= n; ++i) g[i] = product[i].real();

    // Newton's method on g(p) g(-p) = G: the roots' rounding, spread over
    // the products, is taken out of the coefficients.
    double residual = ResidualNorm(evenInX, g);
    for (int step = 0; step < 3 && residual > 0; ++step) {
        const Polynomial product2 = ParaProduct(g);
        Eigen::VectorXd rhs(static_cast<Eigen::Index>(n + 1));
        for (std::size_t j = 0; j <= n; ++j) rhs(static_cast<Eigen::Index>(j)) = evenInX[j] - product2[j];
        const Eigen::VectorXd delta = ParaProductSlope(g).partialPivLu().solve(rhs);
        Polynomial next = g;
        for (std::size_t i = 0; i <= n; ++i) next[i] += delta(static_cast<Eigen::Index>(i));
        const double nextResidual = ResidualNorm(evenInX, next);
        if (!(nextResidual < residual)) break;
        g = std::move(next);
        residual = nextResidual;
    }
    for (double c : g) {
        if (!std::isfinite(c)) return std::nullopt;
    }
    return g;
}

std::vector<long double> WidePolishedFactor(const Polynomial& h, const Polynomial& g, int dcZeros) {
    using Wide = long double;
    const std::size_t n = g.size();
    const auto even = [n](const std::vector<Wide>& a) {
        std::vector<Wide> e(n, 0.0L);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t l = i % 2; l < n; l += 2) {
                if ((i + l) / 2 < n) e[(i + l) / 2] += (l % 2 == 0 ? 1 : -1) * a[i] * a[l];
            }
        }
        return e;
    };
    std::vector<Wide> target = even(std::vector<Wide>(h.begin(), h.end()));
    if (dcZeros >= 0 && static_cast<std::size_t>(dcZeros) < n) target[static_cast<std::size_t>(dcZeros)] += dcZeros % 2 == 0 ? 1 : -1;
    std::vector<Wide> wide(g.begin(), g.end());
    Eigen::Matrix<Wide, Eigen::Dynamic, Eigen::Dynamic> slope(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
    Eigen::Matrix<Wide, Eigen::Dynamic, 1> rhs(static_cast<Eigen::Index>(n));
    for (int step = 0; step < 2; ++step) {
        const std::vector<Wide> product = even(wide);
        slope.setZero();
        for (std::size_t j = 0; j < n; ++j) {
            rhs(static_cast<Eigen::Index>(j)) = target[j] - product[j];
            for (std::size_t i = 0; i < n; ++i) {
                if (2 * j >= i && 2 * j - i < n) {
                    slope(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(i)) = 2 * (i % 2 == 0 ? 1 : -1) * wide[2 * j - i];
                }
            }
        }
        const Eigen::Matrix<Wide, Eigen::Dynamic, 1> delta = slope.partialPivLu().solve(rhs);
        for (std::size_t i = 0; i < n; ++i) wide[i] += delta(static_cast<Eigen::Index>(i));
    }
    return wide;
}

std::vector<Polynomial> HurwitzFactorSlopes(const Polynomial& g, const Polynomial& h) {
    // g g* = h h* + f f*: to first order M_g dg = M_h dh.
    const Eigen::MatrixXd slopes = ParaProductSlope(g).partialPivLu().solve(ParaProductSlope(h));
    std::vector<Polynomial> columns(h.size(), Polynomial(g.size()));
    for (std::size_t j = 0; j < h.size(); ++j) {
        for (std::size_t i = 0; i < g.size(); ++i) {
            columns[j][i] = slopes(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
        }
    }
    return columns;
}

}  // namespace zembro
