#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/hyperbolic.h"
#include "core/response_parameters.h"
#include "support/significant_digits.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Request;
using testing::RoundsTo3;

// Relative rounding of a few steps of double arithmetic on these inputs.
constexpr double kFormulaTolerance = 1e-13;

// The response parameters of a request read as Calculate reads it; true when
// the offset was corrected.
bool ComputeFor(DesignRequest& request, DesignState& s) {
    DesignInputs inputs = ReadDesignInputs(request);
    return ComputeResponseParameters(request, inputs, s);
}

TEST(ComputeResponseParameters, TheTwoToFourGigahertzExample) {
    DesignRequest request = Request("2", "4", "50", "12.5", 4);
    DesignState s;
    EXPECT_FALSE(ComputeFor(request, s));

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
}

TEST(ComputeResponseParameters, TheNormalisedBandSatisfiesItsIdentities) {
    const char* bands[][2] = {{"2", "4"}, {"1", "9"}, {"0", "3"}, {"5.9", "6.1"}, {"0.1", "30"}};
    for (const auto& band : bands) {
        SCOPED_TRACE(std::string(band[0]) + " to " + band[1] + " GHz");
        DesignRequest request = Request(band[0], band[1], "50", "10", 6);
        DesignState s;
        ComputeFor(request, s);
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

namespace zembro {
namespace {

struct OffsetCase {
    const char* name;
    bool automatic;
    const char* offset;
    OffsetUnit unit;
    double offsetFactor;  // exact where the formula has a closed form
    double epsilonSq, poleParam, zeroParam;  // quoted to three digits; 0 where none is quoted
    const char* correctedText;  // what Offset_text then shows
};

TEST(ComputeResponseParameters, OffsetModesOfTheTwoToFourGigahertzExample) {
    const OffsetCase cases[] = {
        {"manual 0.1 dB", false, "0.1", OffsetUnit::Decibel, std::pow(10.0, 0.01) - 1, 0.0260, 1.27, 0.422, "0.1"},
        {"manual VSWR 1.2", false, "1.2", OffsetUnit::Vswr, 1.0 / 120, 0.0267, 0, 0.267, "1.2"},
        {"automatic", true, "", OffsetUnit::Decibel, 0.0002, 0.0271, 0, 0.0429, "unchanged"},
        {"manual 0 dB", false, "0", OffsetUnit::Decibel, 0, 0.0271, 1.25, 0, "0"},
        {"manual VSWR 1", false, "1", OffsetUnit::Vswr, 0, 0.0271, 1.25, 0, "1"},
        {"manual -3 dB", false, "-3", OffsetUnit::Decibel, 0, 0.0271, 1.25, 0, "0.0"},
        {"manual VSWR 0.5", false, "0.5", OffsetUnit::Vswr, 0, 0.0271, 1.25, 0, "1.0"},
        {"manual empty dB", false, "", OffsetUnit::Decibel, 0, 0.0271, 1.25, 0, ""},
        {"manual empty VSWR", false, "", OffsetUnit::Vswr, 0, 0.0271, 1.25, 0, "1.0"},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRequest request = Request("2", "4", "50", "12.5", 4);
        request.Absorb = true;
        request.AbsorbAutomatic = c.automatic;
        request.OffsetText = c.offset;
        request.OffsetUnit = c.unit;
        DesignState s;
        s.RippleLossDb = 7;  // written by the synthesis of these modes, not here
        s.RippleVswr = 8;
        DesignInputs inputs = ReadDesignInputs(request);
        const bool corrected = ComputeResponseParameters(request, inputs, s);
        EXPECT_NEAR(s.OffsetFactor, c.offsetFactor, kFormulaTolerance);
        EXPECT_TRUE(RoundsTo3(s.EpsilonSq, c.epsilonSq));
        if (c.poleParam != 0) {
            EXPECT_TRUE(RoundsTo3(s.PoleParam, c.poleParam));
        }
        if (c.zeroParam != 0) {
            EXPECT_TRUE(RoundsTo3(s.ZeroParam, c.zeroParam));
        } else {
            EXPECT_EQ(s.ZeroParam, 0);
        }
        EXPECT_EQ(s.RippleLossDb, 7);
        EXPECT_EQ(s.RippleVswr, 8);
        if (std::string(c.correctedText) != "unchanged") {
            EXPECT_EQ(request.OffsetText, c.correctedText);
        }
        EXPECT_EQ(corrected, std::string(c.correctedText) != c.offset && std::string(c.correctedText) != "unchanged");

        // The offset block again, as the manual mode runs it after reading the zero sides.
        if (!c.automatic) {
            DesignState again = s;
            EXPECT_FALSE(ComputeOffsetParameters(request, inputs, again));
            EXPECT_EQ(again.OffsetFactor, s.OffsetFactor);
            EXPECT_EQ(again.EpsilonSq, s.EpsilonSq);
            EXPECT_EQ(again.PoleParam, s.PoleParam);
            EXPECT_EQ(again.ZeroParam, s.ZeroParam);
        }
    }
}

// A VSWR V and the mismatch loss of V in dB give the same offset.
TEST(ComputeResponseParameters, TheTwoOffsetUnitsAgree) {
    for (double v : {1.05, 1.2, 1.5, 2.0}) {
        const double gamma = (v - 1) / (v + 1);
        const double db = -10 * std::log10(1 - gamma * gamma);
        DesignRequest byVswr;
        byVswr.OffsetText = std::to_string(v);
        byVswr.OffsetUnit = OffsetUnit::Vswr;
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", db);
        DesignRequest byDb;
        byDb.OffsetText = text;
        EXPECT_NEAR(ReadOffset(OffsetUnit::Vswr, ReadDesignInputs(byVswr).Offset).Factor,
                    ReadOffset(OffsetUnit::Decibel, ReadDesignInputs(byDb).Offset).Factor, 1e-14)
            << v;
    }
}

}  // namespace
}  // namespace zembro
