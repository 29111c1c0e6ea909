// The designed ladders analysed as circuits: the transducer gain of each ladder,
// found by chain matrices between its terminations, must be the equiripple
// response the design parameters promise.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "support/designs.h"
#include "support/ladder_analysis.h"
#include "support/test_doubles.h"
#include "synthesis/ladder_extraction.h"
#include "synthesis/polynomial_assembly.h"
#include "synthesis/prototype_roots.h"

namespace zembro {
namespace {

using testing::Band;
using testing::Terminations;

using testing::ChebyshevT;
using testing::DesignedGain;
using testing::DesignedLoss;
using testing::DesignRun;
using testing::HighpassImage;
using testing::LadderResponse;
using testing::NormalisedLowpassResponse;
using testing::PhysicalLadderResponse;
using testing::Request;

// ---------------------------------------------------------------------------
// The analysis itself, on circuits whose response is known in closed form.

// An L-section from rs to rl = 4 rs matched at one frequency: Q = sqrt(rl/rs - 1),
// the series branch at the low-impedance end has reactance Q rs and the shunt
// branch at the load susceptance Q / rl. At the match the gain is 1; at the
// far end of the family's stopband it is the terminations' mismatch 4 r / (1 + r)^2.
struct LSectionCase {
    const char* name;
    std::vector<Branch> elements;
    double matchMHz;
    double stopbandMHz;  // where the ladder is transparent: DC or far above
};

const double kQ = std::sqrt(3.0);
const double kMatchOmega = 2 * std::numbers::pi * 1e9;

const LSectionCase kLSections[] = {
    {"series L, shunt C", {SeriesInductor(kQ * 12.5 / kMatchOmega * 1e9), ShuntCapacitor(kQ / 50 / kMatchOmega * 1e12)},
     1000, 1e-3},
    {"series C, shunt L",
     {SeriesCapacitor(1 / (kQ * 12.5 * kMatchOmega) * 1e12), ShuntInductor(50 / (kQ * kMatchOmega) * 1e9)},
     1000, 1e9},
};

TEST(LadderAnalysis, AnLSectionMatchesAtItsFrequencyAndPassesTheMismatchInItsStopband) {
    const double mismatchGain = 4 * 4.0 / (5.0 * 5.0);
    for (const LSectionCase& c : kLSections) {
        SCOPED_TRACE(c.name);
        // A handful of roundings of order-one quantities.
        EXPECT_NEAR(PhysicalLadderResponse(c.elements, 12.5, 50, c.matchMHz).Gain, 1, 1e-14);
        EXPECT_NEAR(PhysicalLadderResponse(c.elements, 12.5, 50, c.matchMHz).Loss, 0, 1e-14);
        // The branches' residual reactance at 1e-6 of the match frequency (or
        // 1e6 times it) changes the gain by about Q^2 1e-12.
        EXPECT_NEAR(PhysicalLadderResponse(c.elements, 12.5, 50, c.stopbandMHz).Gain, mismatchGain, 1e-10);

        // Turned round, the same two elements face the wrong terminations and
        // do not match: the analysis must keep the branches in their order.
        const std::vector<Branch> reversed{c.elements[1], c.elements[0]};
        EXPECT_LT(PhysicalLadderResponse(reversed, 12.5, 50, c.matchMHz).Gain, 0.9);
    }
}

TEST(LadderAnalysis, NormalisedLadderHasTheClosedFormGainOfOneAndTwoBranches) {
    // Series L = 0.7 between 1 and 3 ohms: 4 rs rl / ((rs + rl)^2 + (w L)^2).
    const double series[] = {1, 0.7, 3};
    // Series L = 0.7, shunt C = 0.4: A = 1 - w^2 L C, B = j w L, C = j w C, D = 1, so
    // the denominator is (1 - w^2 L C) rl + rs + j w (L + C rs rl).
    const double two[] = {1, 0.7, 0.4, 3};
    for (double w : {0.0, 0.3, 1.0, 2.5, 40.0}) {
        SCOPED_TRACE("w = " + std::to_string(w));
        const double expectedOne = 12 / (16 + (0.7 * w) * (0.7 * w));
        const double re = (1 - w * w * 0.28) * 3 + 1;
        const double im = w * (0.7 + 0.4 * 3);
        const double expectedTwo = 12 / (re * re + im * im);
        const LadderResponse one = NormalisedLowpassResponse(series, 1, w);
        const LadderResponse both = NormalisedLowpassResponse(two, 2, w);
        // A few roundings of order-one terms.
        EXPECT_NEAR(one.Gain, expectedOne, 1e-15 * 8);
        EXPECT_NEAR(both.Gain, expectedTwo, 1e-15 * 8);
        // The lossless form of the loss agrees with the gain it came from.
        EXPECT_NEAR(one.Gain * (1 + one.Loss), 1, 1e-15 * 8);
        EXPECT_NEAR(both.Gain * (1 + both.Loss), 1, 1e-15 * 8);
    }
}

TEST(LadderAnalysis, ChebyshevRecurrenceHoldsInsideAndOutsideTheBand) {
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        for (double theta : {0.0, 0.4, 1.3, 2.9}) {
            // Rounding grows about linearly with n on [-1, 1].
            EXPECT_NEAR(ChebyshevT(n, std::cos(theta)), std::cos(n * theta), 1e-14);
        }
        for (double a : {0.2, 1.5, 4.0}) {
            const double expected = std::cosh(n * a);
            // Relative rounding of a few operations per step.
            EXPECT_NEAR(ChebyshevT(n, std::cosh(a)), expected, 1e-13 * expected);
            EXPECT_NEAR(ChebyshevT(n, -std::cosh(a)), (n % 2 == 0 ? 1 : -1) * expected, 1e-13 * expected);
        }
    }
}

// ---------------------------------------------------------------------------
// The designed ladders.


// From a few percent to beyond a hundred percent bandwidth: 4.9 %, 66.7 %, 160 %, 187 %.
const Band kBands[] = {{"1", "1.05"}, {"2", "4"}, {"1", "9"}, {"0.1", "3"}};
// Impedance ratios 1.04, 4 and 100.
const Terminations kTerminations[] = {{"50", "48"}, {"50", "12.5"}, {"100", "1"}};
const int kOrders[] = {2, 4, 6, 8, 10};

std::string Describe(const Band& band, const Terminations& t, int order) {
    return std::string(band.f1) + "-" + band.f2 + " GHz, " + t.high + "/" + t.low + " ohm, N=" +
           std::to_string(order);
}

// Normalised frequencies at which the response is compared: DC, points below
// the band, the band edges with every ripple peak and reflection zero between
// them plus two points in neither place, and points above the band out to where
// the loss is many orders of magnitude above the mismatch.
std::vector<double> ProbeFrequencies(const DesignState& s) {
    std::vector<double> w{0};
    for (double f : {0.05, 0.25, 0.5, 0.8, 0.95, 0.99}) w.push_back(f * s.LowerEdgeNorm);
    auto atX = [&](double x) { return std::sqrt(s.MidNorm * s.MidNorm - x * s.HalfSpanSq); };
    const int n = s.HalfOrder;
    for (int j = 0; j <= 2 * n; ++j) w.push_back(atX(std::cos(j * std::numbers::pi / (2 * n))));
    w.push_back(atX(0.37));
    w.push_back(atX(-0.81));
    for (double f : {1.01, 1.05, 1.2, 1.5, 2.0, 4.0, 10.0, 1000.0}) w.push_back(f * s.UpperEdgeNorm);
    return w;
}

// The element values come out of root products and a continued fraction; at
// N = 10 they hold about 12 significant digits, and the wider the band the less
// the response magnifies what is lost.
constexpr double kResponseTolerance = 1e-9;

// |S21|^2 near 1 is a double with an ulp of 2.2e-16, and the element values
// carry a few hundred ulps of rounding from the root products and the
// continued fraction (checked against the same steps in 113-bit arithmetic).
// The loss is held to kResponseTolerance relative, but never finer than 16
// ulps of |S21|^2: the ripple term of the measure is floored where that
// difference is 16 ulps, 3.6e-6. The 4.9 % band at N = 10 between 50 and 48
// ohms has an EpsilonSq of 1e-19; the same band between 100 and 1 ohm misses
// the loss just outside the band by 1.5e-15, 7 ulps.
constexpr double kResolvableRipple = 16 * std::numeric_limits<double>::epsilon() / kResponseTolerance;

// How far an analysed loss function is from the designed one. In the band the
// designed loss runs between 0 and EpsilonSq, so the difference is measured
// against the ripple (a ladder that merely matches well passes nothing here),
// but never against less than kResolvableRipple. Outside the band the loss
// itself is the scale, which makes this the relative error of 1 / |S21|^2.
// Capping the ripple term at 1 keeps the measure no looser than the relative
// error of |S21|^2 when the ripple is large.
double LossDeviation(double analysed, double designed, double epsilonSq) {
    const double ripple = std::clamp(epsilonSq, kResolvableRipple, 1.0);
    return std::abs(analysed - designed) / (designed + ripple);
}

// The largest deviation seen for one ladder, and where.
struct Worst {
    double deviation = 0;
    std::string where;
    void Note(double d, const std::string& at) {
        if (d > deviation) {
            deviation = d;
            where = at;
        }
    }
};

struct Deviations {
    Worst normalised, lowpass, highpass;
};

// Designs one cell of the grid in both families and compares the normalised
// ladder and both listings with the designed response at every probe frequency.
void CheckDesignedResponse(const Band& band, const Terminations& t, int order, Deviations& worst) {
    const std::string name = Describe(band, t, order);
    SCOPED_TRACE(name);
    DesignRun lp(Request(band.f1, band.f2, t.high, t.low, order, Topology::QuasiLowpass));
    DesignRun hp(Request(band.f1, band.f2, t.high, t.low, order, Topology::QuasiHighpass));
    ASSERT_EQ(lp.Result.Outcome, Outcome::Completed);
    ASSERT_EQ(hp.Result.Outcome, Outcome::Completed);
    const DesignState& s = lp.State;
    const double r = s.ImpedanceRatio;
    const double rLow = std::stod(t.low);
    const double rHigh = std::stod(t.high);
    const std::span<const double> g(lp.Workspace.ElementValues);
    const std::vector<Branch> lpElements = testing::ListedElementsOf(lp.Request, lp.State, g);
    const std::vector<Branch> hpElements = testing::ListedElementsOf(hp.Request, hp.State, hp.Workspace.ElementValues);
    ASSERT_EQ(lpElements.size(), static_cast<std::size_t>(order));
    ASSERT_EQ(hpElements.size(), static_cast<std::size_t>(order));
    ASSERT_EQ(g[0], 1);
    ASSERT_EQ(g[order + 1], r);

    // The promised response: the terminations' mismatch at DC and the ripple at
    // both band edges. The DC figure is a few roundings of order-one terms; at
    // the edges MidNorm^2 - w^2 cancels to HalfSpanSq, which costs a factor of
    // 1 / FracBandwidth, and T_n' (1) = n^2 magnifies it once more.
    EXPECT_NEAR(DesignedGain(s, 0), 4 * r / ((1 + r) * (1 + r)), 1e-14);
    EXPECT_NEAR(DesignedLoss(s, s.LowerEdgeNorm) / s.EpsilonSq, 1, 1e-12);
    EXPECT_NEAR(DesignedLoss(s, s.UpperEdgeNorm) / s.EpsilonSq, 1, 1e-12);

    for (double w : ProbeFrequencies(s)) {
        const std::string at = name + ", w=" + std::to_string(w);
        SCOPED_TRACE("w = " + std::to_string(w));
        const double designed = DesignedLoss(s, w);

        const double dn = LossDeviation(NormalisedLowpassResponse(g, order, w).Loss, designed, s.EpsilonSq);
        EXPECT_LT(dn, kResponseTolerance) << "normalised ladder";
        worst.normalised.Note(dn, at);

        const double fMHz = w * s.CenterFreqMHz;
        const double dl =
            LossDeviation(PhysicalLadderResponse(lpElements, rLow, rHigh, fMHz).Loss, designed, s.EpsilonSq);
        EXPECT_LT(dl, kResponseTolerance) << "quasi-lowpass listing";
        worst.lowpass.Note(dl, at);

        if (w == 0) continue;  // the series capacitors open the highpass ladder at DC
        const DesignState& hs = hp.State;
        const double dh = LossDeviation(PhysicalLadderResponse(hpElements, rLow, rHigh, fMHz).Loss,
                                        DesignedLoss(hs, HighpassImage(hs, w)), hs.EpsilonSq);
        EXPECT_LT(dh, kResponseTolerance) << "quasi-highpass listing";
        worst.highpass.Note(dh, at);
    }
}

void PrintWorst(const Deviations& worst) {
    std::printf("largest deviation: normalised %.3g (%s), quasi-lowpass %.3g (%s), quasi-highpass %.3g (%s)\n",
                worst.normalised.deviation, worst.normalised.where.c_str(), worst.lowpass.deviation,
                worst.lowpass.where.c_str(), worst.highpass.deviation, worst.highpass.where.c_str());
}

TEST(DesignedLadder, HasTheEquirippleResponseAsNormalisedAndAsListedInBothFamilies) {
    Deviations worst;
    for (const Band& band : kBands) {
        for (const Terminations& t : kTerminations) {
            for (int order : kOrders) {
                CheckDesignedResponse(band, t, order, worst);
            }
        }
    }
    PrintWorst(worst);
}

// The listed highpass ladder is the lowpass prototype under w -> w1 w2 / w: at
// every frequency it passes what the normalised lowpass ladder passes at the
// image frequency, both band edges are fixed points of the map, and DC of the
// one is infinity of the other.
TEST(DesignedLadder, HighpassListingIsTheLowpassLadderAtTheImageFrequency) {
    for (const Band& band : {kBands[1], kBands[3]}) {
        SCOPED_TRACE(std::string(band.f1) + "-" + band.f2 + " GHz");
        DesignRun hp(Request(band.f1, band.f2, "50", "12.5", 6, Topology::QuasiHighpass));
        ASSERT_EQ(hp.Result.Outcome, Outcome::Completed);
        const DesignState& s = hp.State;
        const std::span<const double> g(hp.Workspace.ElementValues);
        const std::vector<Branch> elements = testing::ListedElementsOf(hp.Request, s, g);

        EXPECT_DOUBLE_EQ(HighpassImage(s, s.LowerEdgeNorm), s.UpperEdgeNorm);
        EXPECT_DOUBLE_EQ(HighpassImage(s, s.UpperEdgeNorm), s.LowerEdgeNorm);
        for (double w : {0.3 * s.LowerEdgeNorm, s.LowerEdgeNorm, 1.0, s.UpperEdgeNorm, 3 * s.UpperEdgeNorm}) {
            SCOPED_TRACE("w = " + std::to_string(w));
            const LadderResponse physical = PhysicalLadderResponse(elements, 12.5, 50, w * s.CenterFreqMHz);
            const LadderResponse prototype = NormalisedLowpassResponse(g, 6, HighpassImage(s, w));
            // Rounding of the denormalisation and of two ladder products.
            EXPECT_NEAR(physical.Gain, prototype.Gain, 1e-12);
        }
        // Far above the band the series capacitors short and the shunt
        // inductors open: the mismatch of 12.5 and 50 ohms, 0.64. At 1e6 times
        // the band centre each branch keeps about 1e-6 of its reactance, which
        // moves the gain by the square of that times the element values.
        EXPECT_NEAR(PhysicalLadderResponse(elements, 12.5, 50, 1e6 * s.CenterFreqMHz).Gain, 0.64, 1e-9);
        // Far below it the six branches block: the gain falls as w^12.
        EXPECT_LT(PhysicalLadderResponse(elements, 12.5, 50, 1e-3 * s.CenterFreqMHz).Gain, 1e-6);
    }
}

// The equiripple ladder between unequal terminations is antimetric: branch
// 2n+1-k is branch k scaled by 1/R (series) or R (shunt). The Cauer expansion
// of the polynomials, before its second half is replaced by that rule, must
// already satisfy it.
TEST(DesignedLadder, CauerExpansionIsAntimetric) {
    for (const Band& band : kBands) {
        for (const Terminations& t : kTerminations) {
            for (int order : kOrders) {
                SCOPED_TRACE(Describe(band, t, order));
                DesignRun run(Request(band.f1, band.f2, t.high, t.low, order));
                ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
                const DesignState& s = run.State;
                const int n = s.HalfOrder;
                const double r = s.ImpedanceRatio;
                SynthesisWorkspace ws;
                BuildPrototypeRoots(s, ws);
                MapRootsToBand(s, ws);
                AssemblePolynomials(n, ws);
                ExtractLadder(n, ws);
                for (int k = 1; k <= n; ++k) {
                    SCOPED_TRACE("k = " + std::to_string(k));
                    const double mirror = k % 2 == 1 ? ws.ElementValues[k] / r : ws.ElementValues[k] * r;
                    // The first half of the expansion is what the listing uses.
                    EXPECT_EQ(ws.ElementValues[k], run.Workspace.ElementValues[k]);
                    // The remainders of the expansion lose precision at each of its
                    // 2n - 1 steps; by the end of N = 10 about six digits are gone.
                    EXPECT_NEAR(ws.ElementValues[2 * n + 1 - k] / mirror, 1, 1e-9);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zembro

namespace zembro {
namespace {

// Every ladder of an offset pass, whatever the sides of its zero pairs, has
// the response 1 / (1 + OffsetFactor + EpsilonSq T_n(x)^2): mirroring a pair
// across the imaginary axis leaves |F(jw)| as it is. Every order is held to
// kResponseTolerance: the offset pass keeps its ladders to some 1e-12 of the
// exact ones (see precision_test.cpp).
TEST(DesignedLadder, OffsetLaddersHaveTheOffsetResponseForEveryChoiceOfSides) {
    const Band bands[] = {{"1", "1.5"}, {"2", "4"}, {"1", "9"}};
    const Terminations terminations[] = {{"50", "25"}, {"100", "1"}};
    const char* offsets[] = {"0.02", "0.2", "0.45"};  // below the 0.51 dB mismatch of 50 to 25 ohms
    double worst = 0;
    std::string worstAt;
    int completed = 0;
    for (const Band& band : bands) {
        for (const Terminations& t : terminations) {
            for (int order : kOrders) {
                const int n = order / 2;
                for (const char* offset : offsets) {
                    for (int sides = 0; sides < (1 << n); ++sides) {
                        DesignRequest request = Request(band.f1, band.f2, t.high, t.low, order);
                        request.Absorb = true;
                        request.AbsorbAutomatic = false;
                        request.OffsetText = offset;
                        for (int k = 1; k <= n; ++k) request.ZeroRight[k] = (sides >> (k - 1)) & 1;
                        const std::string name =
                            Describe(band, t, order) + ", " + offset + " dB, sides " + std::to_string(sides);
                        SCOPED_TRACE(name);
                        DesignRun run(request);
                        ASSERT_TRUE(IsCompleted(run.Result.Outcome)) << OutcomeName(run.Result.Outcome);
                        ++completed;
                        const DesignState& s = run.State;
                        const std::span<const double> g(run.Workspace.ElementValues);
                        const std::vector<Branch> elements = testing::ListedElementsOf(run.Request, s, g);
                        for (double w : ProbeFrequencies(s)) {
                            const double designed = DesignedLoss(s, w, s.OffsetFactor);
                            const double d = LossDeviation(NormalisedLowpassResponse(g, order, w).Loss, designed,
                                                           s.EpsilonSq);
                            const double dl = LossDeviation(
                                PhysicalLadderResponse(elements, std::stod(t.low), std::stod(t.high),
                                                       w * s.CenterFreqMHz)
                                    .Loss,
                                designed, s.EpsilonSq);
                            EXPECT_LT(d, kResponseTolerance) << "w = " << w;
                            EXPECT_LT(dl, kResponseTolerance) << "w = " << w;
                            if (std::max(d, dl) > worst) {
                                worst = std::max(d, dl);
                                worstAt = name + ", w=" + std::to_string(w);
                            }
                        }
                    }
                }
            }
        }
    }
    std::printf("largest deviation of an offset ladder: %.3g (%s), %d designs\n", worst, worstAt.c_str(), completed);
    // Every design of the grid: 62 choices of sides over the orders, three
    // offsets, three bands and two pairs of terminations.
    EXPECT_EQ(completed, 1116);
}

}  // namespace
}  // namespace zembro
