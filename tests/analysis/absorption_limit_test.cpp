// The gain-bandwidth limit of absorbing a load, and the largest load an order
// can absorb.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/network/absorption_limit.h"
#include "analysis/network/network_analysis.h"
#include "core/response_parameters.h"
#include "support/designs.h"
#include "support/test_doubles.h"
#include "synthesis/absorption_search.h"
#include "synthesis/offset_pass.h"

namespace zembro {
namespace {

using testing::AutomaticRequest;
using testing::DesignRun;

constexpr double Pi = std::numbers::pi;

// ---------------------------------------------------------------------------
// The bound.

// The published check case: a series R-C of 15 ohm and 0.5 pF over 8 to 18 GHz
// cannot be matched better than |Gamma| = 0.1186, a VSWR of 1.269.
TEST(BodeFanoBound, TheSeriesRcCheckCase) {
    const std::optional<GainBandwidthBound> b = BodeFanoBound(LoadType::SRC, 15, 0.5, 8, 18);
    ASSERT_TRUE(b);
    // The figures as published, to their last digit.
    EXPECT_NEAR(b->Gamma, 0.1186, 0.00005);
    EXPECT_NEAR(b->Vswr, 1.269, 0.0005);
    EXPECT_NEAR(b->Vswr, (1 + b->Gamma) / (1 - b->Gamma), 1e-15);
}

// The four loads are one bound seen through two exact transformations: the
// dual circuit (a series R-L of R and L matches as a shunt R-C of R' and
// C = L / (R R') does, impedance and admittance exchanged), and the
// frequency map w -> w1 w2 / w, which takes the band onto itself and a series
// C into a series L of 1 / (w1 w2 C), a shunt L into a shunt C of 1 / (w1 w2 L).
// With the check case they pin each formula.
TEST(BodeFanoBound, TheFourLoadsAreDualsAndImagesOfEachOther) {
    const struct {
        double f1, f2;
    } bands[] = {{8, 18}, {2, 4}, {0.5, 0.6}, {1, 9}};
    for (const auto& band : bands) {
        SCOPED_TRACE(std::to_string(band.f1) + "-" + std::to_string(band.f2) + " GHz");
        const double w1w2 = (2 * Pi * band.f1 * 1e9) * (2 * Pi * band.f2 * 1e9);
        for (double r : {1.0, 15.0, 50.0}) {
            for (double c : {0.1, 0.5, 3.0}) {  // pF
                SCOPED_TRACE("R = " + std::to_string(r) + ", C = " + std::to_string(c) + " pF");
                const double src = BodeFanoBound(LoadType::SRC, r, c, band.f1, band.f2)->Gamma;
                // The series C's image: a series L, in nH.
                const double l = 1 / (w1w2 * c * 1e-12) * 1e9;
                const double srl = BodeFanoBound(LoadType::SRL, r, l, band.f1, band.f2)->Gamma;
                // The series L's dual against 2 R: a shunt C of L / (R 2R).
                const double prc = BodeFanoBound(LoadType::PRC, 2 * r, l * 1e-9 / (r * 2 * r) * 1e12, band.f1,
                                                 band.f2)->Gamma;
                // The shunt C's image: a shunt L of 1 / (w1 w2 C).
                const double cPrc = l * 1e-9 / (r * 2 * r);
                const double prl = BodeFanoBound(LoadType::PRL, 2 * r, 1 / (w1w2 * cPrc) * 1e9, band.f1,
                                                 band.f2)->Gamma;
                // The same exponent by different products: a few roundings.
                EXPECT_NEAR(srl / src, 1, 1e-12);
                EXPECT_NEAR(prc / src, 1, 1e-12);
                EXPECT_NEAR(prl / src, 1, 1e-12);
                EXPECT_GT(src, 0);
                EXPECT_LT(src, 1);
            }
        }
    }
}

// A larger reactance is harder to match, and so is a wider band; the
// limits of no reactance and of an open or a short; and no figure without a load or a band.
TEST(BodeFanoBound, GrowsWithTheReactanceAndTheBandAndKeepsItsLimits) {
    for (const LoadType load : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
        SCOPED_TRACE(static_cast<int>(load));
        // More reactance: more L for SRL and PRC's C; for the series C and the shunt L, less of it.
        const bool largerIsHarder = load == LoadType::SRL || load == LoadType::PRC;
        const double small = BodeFanoBound(load, 25, largerIsHarder ? 1 : 2, 2, 4)->Gamma;
        const double large = BodeFanoBound(load, 25, largerIsHarder ? 2 : 1, 2, 4)->Gamma;
        EXPECT_LT(small, large);
        EXPECT_LT(BodeFanoBound(load, 25, 1, 2, 4)->Gamma, BodeFanoBound(load, 25, 1, 2, 6)->Gamma);
        const GainBandwidthBound none = *BodeFanoBound(load, 25, 0, 2, 4);
        EXPECT_EQ(none.Gamma, largerIsHarder ? 0 : 1);  // a bare resistance, or an open or short
        EXPECT_EQ(none.Vswr, largerIsHarder ? 1 : std::numeric_limits<double>::infinity());
        EXPECT_FALSE(BodeFanoBound(load, 0, 1, 2, 4));
        EXPECT_FALSE(BodeFanoBound(load, 25, -1, 2, 4));
        EXPECT_FALSE(BodeFanoBound(load, 25, 1, 4, 2));
        EXPECT_FALSE(BodeFanoBound(load, 25, 1, 4, 4));
        EXPECT_FALSE(BodeFanoBound(load, 25, std::numeric_limits<double>::infinity(), 2, 4));
    }
    // A band from DC through a series capacitor: nothing passes at DC.
    EXPECT_EQ(BodeFanoBound(LoadType::SRC, 25, 1, 0, 4)->Gamma, 1);
}

// Every completed design respects the bound: its largest in-band reflection
// is at or above it. The bound is taken with the termination the load sits on.
TEST(AbsorptionLimit, EveryAbsorbingDesignLiesAboveTheBoundOfItsLoad) {
    const struct {
        LoadType load;
        const char* element;
        Topology topology;
        const char* r;  // the termination of the load
    } loads[] = {{LoadType::SRL, "1", Topology::QuasiLowpass, "12.5"},
                 {LoadType::SRL, "1.8", Topology::QuasiLowpass, "12.5"},
                 {LoadType::PRC, "2", Topology::QuasiLowpass, "50"},
                 {LoadType::SRC, "2", Topology::QuasiHighpass, "12.5"},
                 {LoadType::PRL, "3", Topology::QuasiHighpass, "50"}};
    int completed = 0;
    for (const auto& l : loads) {
        for (int order : {2, 4, 6, 8, 10}) {
            SCOPED_TRACE(std::string(l.element) + " of load " + std::to_string(static_cast<int>(l.load)) +
                         ", N=" + std::to_string(order));
            DesignRun run(AutomaticRequest(l.load, l.element, order, "2", "4", "50", "12.5", l.topology));
            const std::optional<AbsorptionLimit> limit =
                ComputeAbsorptionLimit(run.Request, run.Result.Inputs, run.State, run.Result.Outcome);
            ASSERT_TRUE(limit);
            const GainBandwidthBound bound =
                *BodeFanoBound(l.load, std::stod(l.r), std::stod(l.element), 2, 4);
            EXPECT_EQ(limit->Bound.Gamma, bound.Gamma);
            if (!IsCompleted(run.Result.Outcome)) {
                EXPECT_FALSE(limit->Design);
                continue;
            }
            ++completed;
            ASSERT_TRUE(limit->Design);
            EXPECT_EQ(limit->Design->Gamma, DesignedWorstReflection(run.Request, run.State));
            EXPECT_GE(limit->Design->Gamma, limit->Bound.Gamma);
            std::printf("load %d %s, N=%d: bound %.4f, design %.4f\n", static_cast<int>(l.load), l.element, order,
                        limit->Bound.Gamma, limit->Design->Gamma);
        }
    }
    std::printf("completed designs: %d of 25\n", completed);
    EXPECT_GE(completed, 20);  // all but the largest loads at N=2 absorb: the comparison is made
    // Only the automatic mode absorbs a load.
    DesignRun plain(testing::Request("2", "4", "50", "12.5", 4));
    EXPECT_FALSE(ComputeAbsorptionLimit(plain.Request, plain.Result.Inputs, plain.State, plain.Result.Outcome));
    DesignRun manual(testing::ManualRequest("0.2", 4));
    EXPECT_FALSE(ComputeAbsorptionLimit(manual.Request, manual.Result.Inputs, manual.State, manual.Result.Outcome));
}

// ---------------------------------------------------------------------------
// The largest absorbable Q.

// The realised Q of one offset pass, as the automatic search reads it.
double RealisedQ(DesignState s, int halfOrder, double offset, SynthesisWorkspace& ws) {
    s.HalfOrder = halfOrder;
    for (int k = 1; k <= halfOrder + 1; ++k) s.ZeroSide[static_cast<std::size_t>(k)] = s.AbsorbSign;
    s.OffsetFactor = offset;
    ComputeOffsetResponse(s);
    if (RunOffsetPass(s, ws)) return -1;
    return s.AbsorbSign < 0 ? ws.ElementValues[1]
                            : ws.ElementValues[static_cast<std::size_t>(2 * halfOrder)] *
                                  ws.ElementValues[static_cast<std::size_t>(2 * halfOrder + 1)];
}

struct QCase {
    const char* name;
    DesignRequest request;
};

std::vector<QCase> QCases() {
    return {
        {"series L 2.5 nH, N=4", AutomaticRequest(LoadType::SRL, "2.5", 4)},
        {"series L 5 nH, N=2", AutomaticRequest(LoadType::SRL, "5", 2)},
        {"shunt C 10 pF, N=6, 1-1.05 GHz, 50/25 ohm",
         AutomaticRequest(LoadType::PRC, "10", 6, "1", "1.05", "50", "25")},
        {"series C 0.1 pF, N=10, 1-9 GHz, 100/1 ohm",
         AutomaticRequest(LoadType::SRC, "0.1", 10, "1", "9", "100", "1", Topology::QuasiHighpass)},
        {"shunt L 0.1 nH, N=8", AutomaticRequest(LoadType::PRL, "0.1", 8, "2", "4", "50", "12.5",
                                                 Topology::QuasiHighpass)},
    };
}

// A brute-force scan of the offset over the whole range below the mismatch
// loss, 20000 even steps, against the scan and refinement of the engine.
TEST(LargestAbsorbableQ, EqualsABruteForceScanOfTheOffset) {
    for (const QCase& c : QCases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
        const DesignState& s = run.State;
        const int n = s.HalfOrder;
        const std::optional<AbsorbableQ> found = LargestAbsorbableQ(s, n);
        ASSERT_TRUE(found);
        const double r = s.ImpedanceRatio;
        const double limit = (r - 1) * (r - 1) / (4 * r);
        constexpr int Steps = 20000;
        SynthesisWorkspace ws;
        std::vector<double> q(Steps);
        int best = 1;
        for (int i = 1; i < Steps; ++i) {
            q[static_cast<std::size_t>(i)] = RealisedQ(s, n, limit * i / Steps, ws);
            if (q[static_cast<std::size_t>(i)] > q[static_cast<std::size_t>(best)]) best = i;
        }
        ASSERT_GT(best, 1);
        ASSERT_LT(best, Steps - 1) << "the largest Q lies inside the range";
        const double grid = q[static_cast<std::size_t>(best)];
        const double far = std::min(q[static_cast<std::size_t>(best - 1)], q[static_cast<std::size_t>(best + 1)]);
        // Near its top the realised Q is a parabola: the true largest value is
        // above the best grid point by at most a quarter of that point's drop to
        // its farther neighbour. Each pass is rounded to about 1e-13 of Q (the
        // scatter between offsets 1e-9 apart at order 10).
        const double rounding = 1e-12 * grid;
        EXPECT_GE(found->Q, grid - rounding);
        EXPECT_LE(found->Q, grid + (grid - far) / 4 + rounding);
        // Where it is realised: within a step of the grid's best.
        EXPECT_NEAR(found->OffsetFactor, limit * best / Steps, limit / Steps);
        // And the offset it names realises it.
        EXPECT_NEAR(RealisedQ(s, n, found->OffsetFactor, ws), found->Q, rounding);
        std::printf("%s: largest Q %.12g at OffsetFactor %.6g, scan %.12g\n", c.name, found->Q, found->OffsetFactor,
                    grid);
    }
}

// The largest absorbable Q is what the automatic design can take: a load a
// little below it is absorbed, one a little above it is too large.
TEST(LargestAbsorbableQ, SeparatesTheLoadsTheSearchAbsorbsFromThoseItCannot) {
    for (const QCase& c : QCases()) {
        SCOPED_TRACE(c.name);
        DesignRun tooLarge(c.request);
        const std::optional<AbsorbableQ> found = LargestAbsorbableQ(tooLarge.State, tooLarge.State.HalfOrder);
        ASSERT_TRUE(found);
        // 0.1 % either side, well beyond the search's aim 1e-4 above the load's
        // Q and its tolerance of 5e-5.
        for (const double factor : {0.999, 1.001}) {
            SCOPED_TRACE(factor);
            DesignRequest request = c.request;
            request.LoadElementText = std::to_string(LoadElementOfQ(request, tooLarge.Result.Inputs, tooLarge.State, factor * found->Q));
            DesignRun run(request);
            if (factor < 1) {
                EXPECT_TRUE(IsCompleted(run.Result.Outcome)) << OutcomeName(run.Result.Outcome);
            } else {
                EXPECT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
            }
        }
    }
}

// The smallest order that absorbs the load completes its design, the order
// below it does not; with no such order, order 10 does not either.
TEST(LargestAbsorbableQ, TheSmallestAbsorbingOrderIsTheFirstThatCompletes) {
    const struct {
        const char* name;
        DesignRequest request;
    } cases[] = {
        {"series L 1.8 nH from N=2", AutomaticRequest(LoadType::SRL, "1.8", 2)},
        {"series L 2.2 nH from N=2", AutomaticRequest(LoadType::SRL, "2.2", 2)},
        {"shunt C 3.2 pF from N=2", AutomaticRequest(LoadType::PRC, "3.2", 2)},
        {"series L 2.5 nH: none", AutomaticRequest(LoadType::SRL, "2.5", 4)},
        {"series C 0.25 pF highpass from N=2",
         AutomaticRequest(LoadType::SRC, "0.25", 2, "2", "4", "50", "12.5", Topology::QuasiHighpass)},
    };
    int withOrder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
        const QTooLargeAdvice advice = AdviseOnQTooLarge(run.Request, run.Result.Inputs, run.State);
        ASSERT_TRUE(advice.Largest);
        EXPECT_LT(advice.Largest->Q, AbsorptionTargetQ(run.State));
        EXPECT_EQ(advice.SmallestOrder, SmallestAbsorbingOrder(run.State));
        auto designAt = [&](int order) {
            DesignRequest request = c.request;
            request.Order = order;
            return DesignRun(request).Result.Outcome;
        };
        if (!advice.SmallestOrder) {
            EXPECT_EQ(designAt(10), Outcome::DesiredQTooLarge);
            continue;
        }
        ++withOrder;
        const int order = *advice.SmallestOrder;
        std::printf("%s: N=%d absorbs Q %.4f at most, N=%d absorbs it\n", c.name, c.request.Order,
                    advice.Largest->Q, order);
        EXPECT_GT(order, c.request.Order);
        EXPECT_TRUE(IsCompleted(designAt(order))) << OutcomeName(designAt(order));
        EXPECT_EQ(designAt(order - 2), Outcome::DesiredQTooLarge);
    }
    EXPECT_GE(withOrder, 3) << "the table must hold loads that a larger order absorbs";
}

// The hint after "DESIRED Q IS TOO LARGE" names loads a design absorbs: the
// largest load Q (a load of it completes, one 1e-9 above does not), and the
// largest element in the hint's four decimals, which completes typed as shown
// while the next value of that digit towards a larger Q stops; the Q shown is
// that of a load that completes.
TEST(QTooLargeAdvice, NamesTheLargestLoadTheDesignAbsorbs) {
    const struct {
        const char* name;
        DesignRequest request;
    } cases[] = {
        {"series L, N=4", AutomaticRequest(LoadType::SRL, "2.5", 4)},
        {"series C, highpass N=4", AutomaticRequest(LoadType::SRC, "1", 4, "2", "4", "50", "12.5", Topology::QuasiHighpass)},
        {"shunt C, N=2", AutomaticRequest(LoadType::PRC, "3.2", 2)},
        {"shunt L, highpass N=6", AutomaticRequest(LoadType::PRL, "0.3", 6, "2", "4", "50", "12.5", Topology::QuasiHighpass)},
        {"series L 40 ohm, 295-405 MHz, N=10", AutomaticRequest(LoadType::SRL, "120", 10, "0.295", "0.405", "50", "40")},
    };
    auto completes = [](DesignRequest request, const std::string& element) {
        request.LoadElementText = element;
        return IsCompleted(DesignRun(request).Result.Outcome);
    };
    auto text = [](const char* format, double value) {
        char t[64];
        std::snprintf(t, sizeof t, format, value);
        return std::string(t);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
        const QTooLargeAdvice advice = AdviseOnQTooLarge(run.Request, run.Result.Inputs, run.State);
        ASSERT_TRUE(advice.LargestLoadQ && advice.LargestLoadElement);
        const double q = *advice.LargestLoadQ;
        EXPECT_LT(q, advice.Largest->Q);
        auto elementOf = [&](double loadQ) {
            return text("%.17g", LoadElementOfQ(run.Request, run.Result.Inputs, run.State, loadQ));
        };
        EXPECT_TRUE(completes(c.request, elementOf(q)));
        EXPECT_FALSE(completes(c.request, elementOf(q * (1 + 1e-9))));

        const std::string shown = text("%.4f", *advice.LargestLoadElement);
        const bool growsWithQ = c.request.LoadType == LoadType::SRL || c.request.LoadType == LoadType::PRC;
        const std::string beyond = text("%.4f", *advice.LargestLoadElement + (growsWithQ ? 1e-4 : -1e-4));
        EXPECT_TRUE(completes(c.request, shown)) << shown;
        EXPECT_FALSE(completes(c.request, beyond)) << beyond;

        const std::string hint = QTooLargeAdviceText(advice, run.Request, run.State);
        EXPECT_NE(hint.find("(" + shown + (IsInductiveLoad(c.request.LoadType) ? " nH)" : " pF)")), std::string::npos)
            << hint;
        const std::string marker = "absorbs in this band is ";
        const std::size_t at = hint.find(marker);
        ASSERT_NE(at, std::string::npos) << hint;
        const double shownQ = std::stod(hint.substr(at + marker.size()));
        EXPECT_LE(shownQ, q);
        EXPECT_TRUE(completes(c.request, elementOf(shownQ))) << hint;
        std::printf("%s: %s\n", c.name, hint.c_str());
    }
}

// The load element of a Q: Q = omega L / R of a series R-L at the band
// centre, R / (omega L) of a shunt R-L at the geometric centre F1 F2 / f0,
// 1 / (omega C R) of a series R-C there, omega C R of a shunt R-C at f0; and
// the design's own RequestedLoadQ of that element is the Q (the search aims 1e-4 above it).
TEST(LoadElementOfQ, IsTheElementWhoseQTheDesignReads) {
    const double f0 = 3e9;
    const double fm = 2e9 * 4e9 / f0;
    const struct {
        LoadType load;
        Topology topology;
        double q;
        double expected;  // nH or pF
    } cases[] = {
        {LoadType::SRL, Topology::QuasiLowpass, 2, 2 * 12.5 / (2 * Pi * f0) * 1e9},
        {LoadType::PRL, Topology::QuasiHighpass, 2, 50 / (2 * Pi * fm * 2) * 1e9},
        {LoadType::SRC, Topology::QuasiHighpass, 2, 1 / (2 * Pi * fm * 12.5 * 2) * 1e12},
        {LoadType::PRC, Topology::QuasiLowpass, 2, 2 / (2 * Pi * f0 * 50) * 1e12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.load));
        DesignRun run(AutomaticRequest(c.load, "1", 4, "2", "4", "50", "12.5", c.topology));
        const double element = LoadElementOfQ(run.Request, run.Result.Inputs, run.State, c.q);
        // Different groupings of the same products.
        EXPECT_NEAR(element / c.expected, 1, 1e-14);
        DesignRequest request = run.Request;
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", element);
        request.LoadElementText = text;
        const DesignState prepared = PrepareDesign(request).State;
        EXPECT_NEAR(prepared.RequestedLoadQ / c.q, 1, 1e-14);
    }
}

}  // namespace
}  // namespace zembro
