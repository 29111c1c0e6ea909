#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/significant_digits.h"
#include "support/test_doubles.h"
#include "core/response_parameters.h"
#include "synthesis/polynomial_assembly.h"
#include "synthesis/prototype_roots.h"

namespace zembro {
namespace {

using testing::DesignRun;
using testing::Request;
using testing::RoundsTo3;

struct RootCase {
    const char* name;
    const char* high;
    const char* low;
    int order;
    double poleParam;  // 0 where no value is quoted
    // Poles k = 1..n as (re, im); pole k + n is the conjugate.
    std::vector<std::pair<double, double>> poles;
    std::vector<double> zeroIm;  // k = 1..n
    std::vector<double> elementValues;  // 0..N+1
};

// The worked designs, all between 2 and 4 GHz.
const RootCase kWorkedDesigns[] = {
    {"N=2, 50 to 12.5", "50", "12.5", 2, 0, {{-0.609, 1.22}}, {1.05}, {1, 1.64, 0.411, 4}},
    {"N=4, 50 to 12.5", "50", "12.5", 4, 1.25,
     {{-0.263, 1.44}, {-0.533, 0.710}}, {1.26, 0.800},
     {1, 1.26, 0.685, 2.74, 0.314, 4}},
    {"N=6, 50 to 12.5", "50", "12.5", 6, 1.20,
     {{-0.438, 1.14}, {-0.169, 1.48}, {-0.467, 0.536}}, {1.05, 1.30, 0.731},
     {1, 0.931, 0.810, 2.29, 0.574, 3.24, 0.233, 4}},
    {"N=10, 100 to 50", "100", "50", 10, 0, {}, {},
     {1, 0.497, 0.884, 1.33, 1.00, 1.71, 0.857, 2.01, 0.663, 1.77, 0.248, 2}},
};

TEST(BaseMode, WorkedDesignsGiveTheirRootsAndElementValues) {
    for (const RootCase& c : kWorkedDesigns) {
        SCOPED_TRACE(c.name);
        DesignRun run(Request("2", "4", c.high, c.low, c.order));
        ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
        const SynthesisWorkspace& ws = run.Workspace;
        const int n = c.order / 2;
        if (c.poleParam != 0) {
            EXPECT_TRUE(RoundsTo3(run.State.PoleParam, c.poleParam));
        }
        for (std::size_t i = 0; i < c.poles.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            SCOPED_TRACE("pole " + std::to_string(k));
            EXPECT_TRUE(RoundsTo3(ws.PoleRe[k], c.poles[i].first));
            EXPECT_TRUE(RoundsTo3(ws.PoleIm[k], c.poles[i].second));
            EXPECT_EQ(ws.PoleRe[k + n], ws.PoleRe[k]);
            EXPECT_EQ(ws.PoleIm[k + n], -ws.PoleIm[k]);
        }
        for (std::size_t i = 0; i < c.zeroIm.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            SCOPED_TRACE("zero " + std::to_string(k));
            EXPECT_TRUE(RoundsTo3(ws.ZeroIm[k], c.zeroIm[i]));
            EXPECT_EQ(ws.ZeroIm[k + n], -ws.ZeroIm[k]);
            EXPECT_EQ(ws.ZeroRe[k], 0);
        }
        ASSERT_EQ(c.elementValues.size(), static_cast<std::size_t>(c.order + 2));
        for (std::size_t k = 0; k < c.elementValues.size(); ++k) {
            SCOPED_TRACE("g" + std::to_string(k));
            EXPECT_TRUE(RoundsTo3(ws.ElementValues[k], c.elementValues[k]));
        }
    }
}

// N = 10 between 100 and 50 ohms: the fifth prototype root maps to w with a
// negative real part, so the band transform needs the full two-argument angle.
TEST(BaseMode, ARootThatMapsWithNegativeRealPartStaysInTheLeftHalfPlane) {
    DesignRun run(Request("2", "4", "100", "50", 10));
    const DesignState& s = run.State;
    const SynthesisWorkspace& ws = run.Workspace;
    EXPECT_LT(s.MidNorm * s.MidNorm + s.HalfSpanSq * ws.ProtoPoleIm[5], 0);
    EXPECT_TRUE(RoundsTo3(ws.PoleRe[5], -0.513));
    EXPECT_TRUE(RoundsTo3(ws.PoleIm[5], 0.343));
    for (int k = 1; k <= 10; ++k) EXPECT_LT(ws.PoleRe[k], 0) << "pole " << k;

    // The point s is a root of s^2 + MidNorm^2 + HalfSpanSq conj(x) = 0 for every root x.
    for (int k = 1; k <= 5; ++k) {
        const SPlanePoint p = BandTransform(s, ws.ProtoPoleIm[k], ws.ProtoPoleRe[k]);
        const double re = p.Sigma * p.Sigma - p.Omega * p.Omega + s.MidNorm * s.MidNorm +
                          s.HalfSpanSq * ws.ProtoPoleIm[k];
        const double im = 2 * p.Sigma * p.Omega - s.HalfSpanSq * ws.ProtoPoleRe[k];
        EXPECT_NEAR(re, 0, 1e-14) << "root " << k;  // rounding of terms of order 1
        EXPECT_NEAR(im, 0, 1e-14) << "root " << k;
    }
}

TEST(BaseMode, BandTransformCoversAllFourQuadrantsOfW) {
    DesignState s;
    s.MidNorm = 1;
    s.HalfSpanSq = 1;
    // x = X + jY with w = 1 + x in each quadrant.
    const double xs[][2] = {{1, -0.5}, {-3, -0.5}, {-3, 0.5}, {1, 0.5}};
    for (const auto& x : xs) {
        SCOPED_TRACE(std::to_string(x[0]) + " + j" + std::to_string(x[1]));
        const SPlanePoint p = BandTransform(s, x[0], x[1]);
        // (sigma + j omega)^2 = -conj(w).
        const double wRe = 1 + x[0], wIm = x[1];
        EXPECT_NEAR(p.Sigma * p.Sigma - p.Omega * p.Omega, -wRe, 1e-15 * 4);
        EXPECT_NEAR(2 * p.Sigma * p.Omega, wIm, 1e-15 * 4);
        EXPECT_GT(p.Omega, 0);  // theta in (-pi/2, pi/2] puts omega above the real axis
    }
}

TEST(BaseMode, PolynomialsOfTheTwoToFourGigahertzDesigns) {
    // N = 2: E + F = 2 s^2 + 1.22 s + 2.96, E - F = 1.22 s + 0.741.
    DesignRun two(Request("2", "4", "50", "12.5", 2));
    const SynthesisWorkspace& w2 = two.Workspace;
    const double sum2[] = {2, 1.22, 2.96};
    const double diff2[] = {1.22, 0.741, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(RoundsTo3(w2.SumCoef[i + 1], sum2[i])) << i;
        if (diff2[i] != 0) {
            EXPECT_TRUE(RoundsTo3(w2.DifferenceCoef[i + 1], diff2[i])) << i;
        }
    }
    EXPECT_EQ(w2.DifferenceCoef[3], 0);

    DesignRun four(Request("2", "4", "50", "12.5", 4));
    const SynthesisWorkspace& w4 = four.Workspace;
    const double sum4[] = {2, 1.59, 5.71, 2.70, 2.70};
    const double diff4[] = {1.59, 1.27, 2.70, 0.675};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(RoundsTo3(w4.SumCoef[i + 1], sum4[i])) << i;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(RoundsTo3(w4.DifferenceCoef[i + 1], diff4[i])) << i;
    EXPECT_EQ(w4.DifferenceCoef[5], 0);
}

// For every order and band: F is even with constant term prod ZeroIm^2, and
// Z(0) = (E + F)(0) / (E - F)(0) is the impedance ratio.
TEST(BaseMode, PolynomialsReproduceTheirRoots) {
    const char* bands[][2] = {{"2", "4"}, {"1", "9"}, {"0.95", "1.05"}};
    for (const auto& band : bands) {
        for (int order = 2; order <= 10; order += 2) {
            SCOPED_TRACE(std::string(band[0]) + "-" + band[1] + " GHz, N=" + std::to_string(order));
            DesignRequest request = Request(band[0], band[1], "50", "20", order);
            DesignState s;
            SynthesisWorkspace ws;
            DesignInputs inputs = ReadDesignInputs(request);
            ComputeResponseParameters(request, inputs, s);
            BuildPrototypeRoots(s, ws);
            MapRootsToBand(s, ws);
            const int n = s.HalfOrder;
            MultiplyRootFactors(ws.ZeroRe, ws.ZeroIm, 2 * n, ws.ReflCoefRe, ws.ReflCoefIm);
            double product = 1;
            for (int k = 1; k <= n; ++k) product *= ws.ZeroIm[k] * ws.ZeroIm[k];
            // Rounding of 2n factors of order 1.
            EXPECT_NEAR(ws.ReflCoefRe[1], product, 1e-13 * product);
            for (int i = 2; i <= 2 * n; i += 2) EXPECT_NEAR(ws.ReflCoefRe[i], 0, 1e-12) << "s^" << i - 1;
            EXPECT_EQ(ws.ReflCoefRe[2 * n + 1], 1);

            DesignRun run(request);
            const SynthesisWorkspace& done = run.Workspace;
            EXPECT_NEAR(done.SumCoef[2 * n + 1] / done.DifferenceCoef[2 * n], s.ImpedanceRatio,
                        1e-9 * s.ImpedanceRatio);
        }
    }
}

}  // namespace
}  // namespace zembro
