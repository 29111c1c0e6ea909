#include <gtest/gtest.h>

#include <cmath>

#include "core/hyperbolic.h"
#include "core/response_parameters.h"
#include "support/significant_digits.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::RecordingView;
using testing::RecordingWindows;
using testing::Request;
using testing::RoundsTo3;

// Relative rounding of a few steps of double arithmetic on these inputs.
constexpr double kFormulaTolerance = 1e-13;

TEST(ComputeResponseParameters, TheTwoToFourGigahertzExample) {
    DesignRequest request = Request("2", "4", "50", "12.5", 4);
    DesignState s;
    RecordingWindows windows;
    RecordingView view;
    s.Pi = 4 * std::atan(1.0);
    ComputeResponseParameters(request, s, windows, view);

    EXPECT_EQ(s.LowerFreqMHz, 2000);
    EXPECT_EQ(s.UpperFreqMHz, 4000);
    EXPECT_EQ(s.CenterFreqMHz, 3000);
    EXPECT_NEAR(s.FracBandwidth, 2.0 / 3, kFormulaTolerance);
    EXPECT_NEAR(s.LowerEdgeNorm, 2.0 / 3, kFormulaTolerance);
    EXPECT_NEAR(s.UpperEdgeNorm, 4.0 / 3, kFormulaTolerance);
    EXPECT_NEAR(s.HalfSpanSq, 2.0 / 3, kFormulaTolerance);
    EXPECT_NEAR(s.MidNorm, std::sqrt(10.0 / 9), kFormulaTolerance);
    EXPECT_EQ(s.HalfOrder, 2);
    EXPECT_EQ(s.ImpedanceRatio, 4);
    EXPECT_NEAR(s.StopbandLossDb, 10 * std::log10(25.0 / 16), kFormulaTolerance);
    const double t = 41.0 / 9;  // T_2(5/3) = 2 (5/3)^2 - 1
    EXPECT_NEAR(ChebyshevAtZeroFrequency(s), t, kFormulaTolerance * t);
    EXPECT_NEAR(s.EpsilonSq, 9 / (16 * t * t), kFormulaTolerance);
    EXPECT_TRUE(RoundsTo3(s.EpsilonSq, 0.0271));
    EXPECT_TRUE(RoundsTo3(s.PoleParam, 1.25));
    EXPECT_TRUE(RoundsTo3(s.RippleLossDb, 0.116));
    EXPECT_TRUE(RoundsTo3(s.RippleVswr, 1.39));
    // The loss at zero frequency is the mismatch loss: 1 + EpsilonSq T^2 = (R+1)^2 / 4R.
    EXPECT_NEAR(1 + s.EpsilonSq * t * t, 25.0 / 16, kFormulaTolerance);
    EXPECT_EQ(view.Status, "");
    EXPECT_EQ(windows.ZeroRowsHalfOrder, 2);
}

TEST(ComputeResponseParameters, TheNormalisedBandSatisfiesItsIdentities) {
    const char* bands[][2] = {{"2", "4"}, {"1", "9"}, {"0", "3"}, {"5.9", "6.1"}, {"0.1", "30"}};
    for (const auto& band : bands) {
        SCOPED_TRACE(std::string(band[0]) + " to " + band[1] + " GHz");
        DesignRequest request = Request(band[0], band[1], "50", "10", 6);
        DesignState s;
        RecordingWindows windows;
        RecordingView view;
        ComputeResponseParameters(request, s, windows, view);
        const double f1 = s.LowerFreqMHz, f2 = s.UpperFreqMHz;
        EXPECT_NEAR(s.HalfSpanSq, s.FracBandwidth, kFormulaTolerance);
        EXPECT_NEAR(s.MidNorm * s.MidNorm, 1 + s.FracBandwidth * s.FracBandwidth / 4, kFormulaTolerance);
        EXPECT_NEAR(s.CenterFreqMHz * s.LowerEdgeNorm * s.UpperEdgeNorm, 2 * f1 * f2 / (f1 + f2),
                    kFormulaTolerance * f2);
        EXPECT_NEAR(s.MidNorm * s.MidNorm + s.HalfSpanSq, s.UpperEdgeNorm * s.UpperEdgeNorm, kFormulaTolerance);
        EXPECT_NEAR(s.MidNorm * s.MidNorm - s.HalfSpanSq, s.LowerEdgeNorm * s.LowerEdgeNorm, kFormulaTolerance);
    }
}

TEST(Hyperbolic, InverseFunctionsUndoTheirFunctions) {
    for (double x : {0.0, 0.3, 1.25, 4.0, 12.0}) {
        SCOPED_TRACE(x);
        // A few ulps of exp and log, amplified near the foot of cosh.
        EXPECT_NEAR(ArcSinh(Sinh(x)), x, 1e-12);
        if (x > 0.1) {
            EXPECT_NEAR(ArcCosh(Cosh(x)), x, 1e-12);
        }
        EXPECT_NEAR(Cosh(x) * Cosh(x) - Sinh(x) * Sinh(x), 1, 1e-12 * Cosh(x) * Cosh(x));
    }
    EXPECT_EQ(ArcCosh(1), 0);
    EXPECT_EQ(Cosh(0), 1);
    EXPECT_EQ(Sinh(0), 0);
}

}  // namespace
}  // namespace zembro
