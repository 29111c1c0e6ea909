// Darlington's synthesis and the Hurwitz factor behind it: the ladder built
// from h and g, analysed by chain matrices written here, shows the reflection
// h / g it was built for, and g is the factor of h h* + f f*.

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/matching/darlington.h"
#include "analysis/matching/polynomial.h"
#include "support/ladder_analysis.h"

namespace zembro {
namespace {

using testing::ChainMatrix;
using testing::Complex;

// Repeatable coefficients in [-spread, spread] kept away from 0 by a tenth of
// it, so that h_0 and h_n never vanish (linear congruential, the same on
// every machine).
struct Coefficients {
    std::uint64_t state;
    double Next(double spread) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);  // [0, 1)
        const double magnitude = spread * (0.1 + 0.9 * u);
        return (state >> 7) % 2 == 0 ? magnitude : -magnitude;
    }
};

// g g* = h h* + f f* with f = p^k, in x = p^2.
Polynomial EvenProduct(const Polynomial& h, int k) {
    Polynomial even(h.size(), 0.0);
    for (std::size_t j = 0; j < h.size(); ++j) {
        for (std::size_t i = 0; i <= 2 * j; ++i) {
            const std::size_t l = 2 * j - i;
            if (i < h.size() && l < h.size()) even[j] += (l % 2 == 0 ? 1 : -1) * h[i] * h[l];
        }
    }
    even[static_cast<std::size_t>(k)] += k % 2 == 0 ? 1 : -1;
    return even;
}

// The normalised ladder at p = j w, terminated in r, seen from port 1.
Complex LadderReflection(const NormalisedLadder& ladder, double w) {
    ChainMatrix m;
    for (const auto& b : ladder.Branches) {
        const bool rising = (b.Kind == 'L') == (b.Placement == BranchPlacement::Series);
        const Complex immittance = rising ? Complex{0, w * b.Value} : 1.0 / Complex{0, w * b.Value};
        m = m.Then(b.Placement == BranchPlacement::Series ? testing::SeriesBranch(immittance)
                                                          : testing::ShuntBranch(immittance));
    }
    const double r = ladder.Termination;
    const Complex z = (m.A * r + m.B) / (m.C * r + m.D);
    return (z - 1.0) / (z + 1.0);
}

struct Case {
    const char* family;
    int elements;
    int dcZeros;
};

const Case Cases[] = {
    {"lowpass", 1, 0},  {"lowpass", 2, 0},  {"lowpass", 5, 0},  {"lowpass", 10, 0},  {"highpass", 1, 1},
    {"highpass", 3, 3}, {"highpass", 6, 6}, {"highpass", 9, 9}, {"bandpass", 2, 1},  {"bandpass", 4, 1},
    {"bandpass", 5, 2}, {"bandpass", 8, 4}, {"bandpass", 10, 3}, {"bandpass", 10, 7}, {"bandpass", 12, 6},
};

// Each case with several h, of both signs at DC and infinity (the ladder
// then starts with a series or a shunt element).
TEST(Darlington, TheLadderTerminatedInRReflectsHOverG) {
    Coefficients random{11};
    for (const Case& c : Cases) {
        for (int draw = 0; draw < 6; ++draw) {
            SCOPED_TRACE(std::string(c.family) + ", n=" + std::to_string(c.elements) + ", k=" +
                         std::to_string(c.dcZeros) + ", draw " + std::to_string(draw));
            Polynomial h(static_cast<std::size_t>(c.elements) + 1);
            for (double& v : h) v = random.Next(1.5);
            const std::optional<Polynomial> g = HurwitzFactor(EvenProduct(h, c.dcZeros));
            ASSERT_TRUE(g);
            const std::optional<NormalisedLadder> ladder = SynthesiseLadder(h, *g, c.dcZeros);
            ASSERT_TRUE(ladder);
            ASSERT_EQ(ladder->Branches.size(), static_cast<std::size_t>(c.elements));
            int atDc = 0;  // series C and shunt L: each a zero of transmission at DC
            for (const auto& b : ladder->Branches) {
                EXPECT_GT(b.Value, 0);
                if ((b.Kind == 'C') == (b.Placement == BranchPlacement::Series)) ++atDc;
            }
            EXPECT_EQ(atDc, c.dcZeros);
            EXPECT_GT(ladder->Termination, 0);
            // The chain matrices' product gives h and g back.
            const ReflectionFunction back = ReflectionOfLadder(*ladder);
            EXPECT_EQ(back.RemovalsAtDc, RemovalsAtDc(c.elements, c.dcZeros));
            for (std::size_t i = 0; i < h.size(); ++i) {
                EXPECT_NEAR(back.H[i], h[i], 1e-9 * (*g)[i]);
                EXPECT_NEAR(back.G[i], (*g)[i], 1e-9 * (*g)[i]);
            }
            for (double w = 0.2; w <= 5; w *= 1.07) {
                const Complex p{0, w};
                const Complex expected = EvaluatePolynomial(h, p) / EvaluatePolynomial(*g, p);
                // |Gamma| <= 1: the rounding of a dozen removals and of g's roots.
                EXPECT_LT(std::abs(LadderReflection(*ladder, w) - expected), 1e-9) << "w = " << w;
            }
        }
    }
}

// g reproduces h h* + f f*, has positive coefficients (necessary for its
// roots to lie in the left half plane) and |h / g| <= 1 on the axis.
TEST(Darlington, TheHurwitzFactorReproducesItsEvenPolynomial) {
    Coefficients random{5};
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.family) + ", n=" + std::to_string(c.elements));
        Polynomial h(static_cast<std::size_t>(c.elements) + 1);
        for (double& v : h) v = random.Next(3);
        const Polynomial even = EvenProduct(h, c.dcZeros);
        const std::optional<Polynomial> g = HurwitzFactor(even);
        ASSERT_TRUE(g);
        const Polynomial product = ParaProduct(*g);
        double scale = 0;
        for (double v : even) scale = std::max(scale, std::abs(v));
        for (std::size_t j = 0; j < even.size(); ++j) EXPECT_NEAR(product[j], even[j], 1e-12 * scale);
        for (double v : *g) EXPECT_GT(v, 0);
        for (double w = 0.1; w <= 10; w *= 1.3) {
            EXPECT_LE(std::abs(EvaluatePolynomial(h, {0, w}) / EvaluatePolynomial(*g, {0, w})), 1 + 1e-12);
        }
    }
    // A root on the axis (h(0) = 0 with a zero of transmission at DC) has no Hurwitz factor.
    EXPECT_FALSE(HurwitzFactor(EvenProduct({0, 1, 1}, 1)));
}

}  // namespace
}  // namespace zembro
