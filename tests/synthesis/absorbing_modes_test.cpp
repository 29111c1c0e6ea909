#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/response_parameters.h"
#include "report/design_report.h"
#include "support/designs.h"
#include "support/significant_digits.h"
#include "synthesis/absorption_search.h"
#include "synthesis/automatic_absorption.h"
#include "synthesis/offset_pass.h"

namespace zembro {
namespace {

using testing::AutomaticRequest;
using testing::DesignRun;
using testing::ManualRequest;
using testing::RoundsTo3;

void ExpectElementValues(const DesignRun& run, const std::vector<double>& quoted) {
    ASSERT_EQ(quoted.size(), static_cast<std::size_t>(2 * run.State.HalfOrder + 2));
    for (std::size_t k = 0; k < quoted.size(); ++k) {
        EXPECT_TRUE(RoundsTo3(run.Workspace.ElementValues[k], quoted[k])) << "g" << k;
    }
}

double RealizedQ(const DesignRun& run) {
    return zembro::RealizedQ(run.Workspace.ElementValues, run.State.HalfOrder, run.State.AbsorbSign);
}

// How far the realised Q of a design lies from the search's target, relative.
double Deviation(const DesignRun& run) {
    const double target = AbsorptionTargetQ(run.State);
    return std::fabs(RealizedQ(run) - target) / target;
}

// The worked searches between 2 and 4 GHz, 50 and 12.5 ohms, N = 4.
TEST(AutomaticAbsorption, CompletedSearchesTakeTheirCyclesAndEndAtTheirValues) {
    struct Case {
        const char* name;
        LoadType load;
        const char* element;
        std::vector<double> baseOffsets;  // quoted from the second cycle on
        std::vector<double> qAtBase;
        double offsetFactor;
        std::vector<double> elementValues;
        double vswr, rippleDb;
    };
    const Case cases[] = {
        {"series R-L 1 nH", LoadType::SRL, "1", {0.00278, 0.00769, 0.00945, 0.00954},
         {1.29, 1.39, 1.48, 1.51, 1.51}, 0.00954, {1, 1.51, 0.610, 3.00, 0.266, 4}, 1.46, 0.113},
        {"shunt R-C 2 pF", LoadType::PRC, "2", {}, {}, 0.0506, {1, 0.887, 0.814, 2.08, 0.471, 4}, 1.72, 0.101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(AutomaticRequest(c.load, c.element));
        EXPECT_EQ(run.Result.Outcome, Outcome::Completed);
        EXPECT_EQ(run.View.Status, "");
        const SearchRecord& search = run.Workspace.Search;
        EXPECT_EQ(search.CycleCount, 5);
        EXPECT_EQ(search.PassCount, 10);
        EXPECT_EQ(search.Cycles[0].BaseOffset, 0.0002);
        for (std::size_t i = 0; i < c.baseOffsets.size(); ++i) {
            EXPECT_TRUE(RoundsTo3(search.Cycles[i + 1].BaseOffset, c.baseOffsets[i])) << "cycle " << i + 2;
        }
        for (std::size_t i = 0; i < c.qAtBase.size(); ++i) {
            EXPECT_TRUE(RoundsTo3(search.Cycles[i].QAtBase, c.qAtBase[i])) << "cycle " << i + 1;
        }
        EXPECT_TRUE(RoundsTo3(run.State.OffsetFactor, c.offsetFactor));
        ExpectElementValues(run, c.elementValues);
        EXPECT_TRUE(RoundsTo3(run.State.RippleVswr, c.vswr));
        EXPECT_TRUE(RoundsTo3(run.State.RippleLossDb, c.rippleDb));
        // The search's own tolerance on the scaled target.
        EXPECT_LT(Deviation(run), AbsorptionSearch::Tolerance);
    }
}

TEST(AutomaticAbsorption, ALoadBelowTheSmallestOffsetsQIsTheMinimumQCase) {
    const struct {
        const char* name;
        LoadType load;
        const char* element;
        int side;
    } cases[] = {{"series R-L 0.1 nH", LoadType::SRL, "0.1", -1}, {"shunt R-L 10 nH", LoadType::PRL, "10", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(AutomaticRequest(c.load, c.element));
        EXPECT_EQ(run.Result.Outcome, Outcome::MinimumQCase);
        EXPECT_EQ(run.View.Status, "          - MINIMUM Q CASE -");
        EXPECT_EQ(run.Workspace.Search.PassCount, 4);
        // One more cycle at the smallest offset, whose perturbed pass is the
        // design: practically no offset.
        const SearchCycle& last = run.Workspace.Search.Cycles[1];
        EXPECT_EQ(last.BaseOffset, AbsorptionSearch::MinimumQOffset);
        EXPECT_EQ(RealizedQ(run), last.QAtPerturbed);
        EXPECT_LT(10 * std::log10(1 + run.State.OffsetFactor), 1e-8);
        EXPECT_EQ(run.State.ZeroSide[1], c.side);
        EXPECT_EQ(run.State.ZeroSide[3], c.side);
        ExpectElementValues(run, {1, 1.26, 0.685, 2.74, 0.314, 4});
        EXPECT_TRUE(RoundsTo3(run.State.RippleVswr, 1.39));
        EXPECT_TRUE(RoundsTo3(run.State.RippleLossDb, 0.116));
        // The minimum-Q lines stand between the header and the parameter block.
        EXPECT_NE(run.Report().find("Low  Z termination =12.5 Ohms\r\n\r\n" + std::string(LeftMargin) +
                                    "         -*- MINIMUM Q CASE -*- \r\n\r\n"),
                  std::string::npos);
    }
}

TEST(AutomaticAbsorption, ALoadBeyondTheLargestRealisedQIsDesiredQTooLarge) {
    {
        SCOPED_TRACE("series R-L 2.5 nH");
        DesignRun run(AutomaticRequest(LoadType::SRL, "2.5"));
        EXPECT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
        EXPECT_EQ(run.View.Status, "        DESIRED Q IS TOO LARGE");
        const SearchRecord& search = run.Workspace.Search;
        ASSERT_EQ(search.CycleCount, 3);
        EXPECT_TRUE(RoundsTo3(search.Cycles[1].BaseOffset, 0.0294));
        EXPECT_TRUE(RoundsTo3(search.Cycles[2].BaseOffset, 0.264));
        // The state is that of the rejected step, the ladder that of its perturbed pass.
        EXPECT_TRUE(RoundsTo3(run.State.OffsetFactor, 0.575));
        EXPECT_EQ(run.Workspace.ElementValues[1], search.Cycles[2].QAtPerturbed);
        EXPECT_GT(10 * std::log10(1 + run.State.OffsetFactor), run.State.StopbandLossDb);
        EXPECT_TRUE(run.View.Panel.empty());
    }
    {
        SCOPED_TRACE("series R-C 1 pF");
        DesignRun run(AutomaticRequest(LoadType::SRC, "1"));
        EXPECT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
        EXPECT_EQ(run.Workspace.Search.CycleCount, 3);
    }
}

// The realised Q of the offset pass at one offset.
double QAtOffset(DesignState state, double offset) {
    SynthesisWorkspace ws;
    state.OffsetFactor = offset;
    ComputeOffsetResponse(state);
    if (RunOffsetPass(state, ws)) return -1;
    return zembro::RealizedQ(ws.ElementValues, state.HalfOrder, state.AbsorbSign);
}

double LargestRealizedQ(const DesignState& state) {
    const double limit = MismatchFactor(state.ImpedanceRatio);
    double best = 0;
    for (int i = 1; i < 4000; ++i) best = std::fmax(best, QAtOffset(state, limit * i / 4000));
    return best;
}

// The realised Q rises to a largest value and falls again before the
// mismatch limit. A Newton step that lands past the largest value must not be
// read as the minimum-Q case, and one that overshoots the limit from a steep
// start must not hide a solution below it.
TEST(AutomaticAbsorption, TheSearchIsRightOnBothSidesOfTheLargestRealisedQ) {
    {
        SCOPED_TRACE("1-2 GHz, 50 to 25 ohms, N=4, quasi-highpass, series R-C 0.5 pF");
        DesignRun run(AutomaticRequest(LoadType::SRC, "0.5", 4, "1", "2", "50", "25", Topology::QuasiHighpass));
        EXPECT_EQ(run.Result.Outcome, Outcome::DesiredQTooLarge);
        EXPECT_EQ(run.View.Status, "        DESIRED Q IS TOO LARGE");
        EXPECT_TRUE(run.View.Panel.empty());
        EXPECT_TRUE(RoundsTo3(run.State.RequestedLoadQ, 9.55));
        const double largest = LargestRealizedQ(run.State);
        EXPECT_TRUE(RoundsTo3(largest, 1.48));
        EXPECT_LT(largest, AbsorptionTargetQ(run.State));
    }
    {
        SCOPED_TRACE("1-9 GHz, 1000 to 1 ohm, N=2, quasi-lowpass, series R-L 8.79 nH");
        DesignRun run(AutomaticRequest(LoadType::SRL, "8.79", 2, "1", "9", "1000", "1"));
        EXPECT_EQ(run.Result.Outcome, Outcome::Completed);
        EXPECT_EQ(run.View.Status, "");
        EXPECT_TRUE(RoundsTo3(run.State.OffsetFactor, 31.9));
        EXPECT_LT(Deviation(run), AbsorptionSearch::Tolerance);
        EXPECT_EQ(run.View.Panel.back(), "R=1000 Ohm");
    }
}

// The end test is strict: a deviation of exactly the tolerance goes on searching.
TEST(AutomaticAbsorption, TheEndTestIsStrict) {
    EXPECT_FALSE(AbsorptionSearch::MeetsTarget(20000, 19999));  // 1 / 20000 is the tolerance itself
    EXPECT_TRUE(AbsorptionSearch::MeetsTarget(20000, 19999.5));
    EXPECT_FALSE(AbsorptionSearch::MeetsTarget(20000, 20001));
}

// What the search promises, over loads from far below to far above what each
// order absorbs, on both families and both sides: it ends within its bound on
// cycles; a completed design realises the target within the tolerance, with
// the ladder of its last perturbed pass; the minimum-Q case ends one cycle
// after its step, at the smallest offset; a load too large lies above every
// Q the order realises.
TEST(AutomaticAbsorption, TheSearchKeepsItsPromisesOverAGridOfLoads) {
    struct Load {
        LoadType type;
        Topology topology;
    };
    const Load loads[] = {{LoadType::SRL, Topology::QuasiLowpass},
                          {LoadType::PRC, Topology::QuasiLowpass},
                          {LoadType::SRC, Topology::QuasiHighpass},
                          {LoadType::PRL, Topology::QuasiHighpass}};
    const char* elements[] = {"0.05", "0.3", "0.8", "1.5", "3", "8", "20"};
    int completed = 0, minimumQ = 0, tooLarge = 0;
    for (const Load& load : loads) {
        for (int order = 2; order <= 10; order += 4) {
            for (const char* element : elements) {
                SCOPED_TRACE(std::string(element) + ", N=" + std::to_string(order) + ", load " +
                             std::to_string(static_cast<int>(load.type)));
                DesignRun run(AutomaticRequest(load.type, element, order, "1", "2", "50", "10", load.topology));
                const SearchRecord& search = run.Workspace.Search;
                ASSERT_GE(search.CycleCount, 1);
                ASSERT_LE(search.CycleCount, MaximumSearchCycles);
                EXPECT_GE(search.PassCount, 2 * search.CycleCount);
                const SearchCycle& last = search.Cycles[static_cast<std::size_t>(search.CycleCount - 1)];
                switch (run.Result.Outcome) {
                case Outcome::Completed:
                    ++completed;
                    EXPECT_LT(Deviation(run), AbsorptionSearch::Tolerance);
                    EXPECT_EQ(RealizedQ(run), last.QAtPerturbed);
                    break;
                case Outcome::MinimumQCase:
                    ++minimumQ;
                    EXPECT_EQ(last.BaseOffset, AbsorptionSearch::MinimumQOffset);
                    EXPECT_EQ(RealizedQ(run), last.QAtPerturbed);
                    break;
                case Outcome::DesiredQTooLarge:
                    ++tooLarge;
                    EXPECT_LT(LargestRealizedQ(run.State), AbsorptionTargetQ(run.State));
                    break;
                default: ADD_FAILURE() << "outcome " << OutcomeName(run.Result.Outcome);
                }
            }
        }
    }
    // The grid reaches every outcome of the search.
    EXPECT_GT(completed, 10);
    EXPECT_GT(minimumQ, 3);
    EXPECT_GT(tooLarge, 3);
}

TEST(ManualPlacement, ZeroSidesChangeTheValuesButNotTheFigures) {
    struct Case {
        const char* name;
        DesignRequest request;
        std::vector<double> elementValues;
        double vswr, rippleDb;
        Outcome outcome;
    };
    const Case cases[] = {
        {"0.1 dB, both left", ManualRequest("0.1"), {1, 1.67, 0.569, 3.12, 0.245, 4}, 1.55, 0.109, Outcome::Completed},
        {"0.1 dB, pair 1 right", ManualRequest("0.1", 4, {1}), {1, 1.32, 0.597, 3.18, 0.290, 4}, 1.55, 0.109,
         Outcome::Completed},
        {"0.1 dB, pair 2 right", ManualRequest("0.1", 4, {2}), {1, 1.16, 0.796, 2.39, 0.329, 4}, 1.55, 0.109,
         Outcome::Completed},
        {"0.1 dB, both right", ManualRequest("0.1", 4, {1, 2}), {1, 0.979, 0.781, 2.28, 0.417, 4}, 1.55, 0.109,
         Outcome::Completed},
        {"1 dB", ManualRequest("1"), {1, 2.80, 0.360, 3.54, 0.153, 4}, 2.73, 0.0502, Outcome::Completed},
        {"VSWR 1.2", ManualRequest("1.2", 4, {}, OffsetUnit::Vswr), {1, 1.49, 0.615, 2.99, 0.268, 4}, 1.45, 0.114,
         Outcome::Completed},
        {"0.0009 dB", ManualRequest("0.0009"), {1, 1.29, 0.674, 2.78, 0.306, 4}, 1.39, 0.116, Outcome::MinimumQCase},
        {"0 dB, sides ignored", ManualRequest("0", 4, {1}), {1, 1.26, 0.685, 2.74, 0.314, 4}, 1.39, 0.116,
         Outcome::MinimumQCase},
        {"VSWR 1", ManualRequest("1", 4, {2}, OffsetUnit::Vswr), {1, 1.26, 0.685, 2.74, 0.314, 4}, 1.39, 0.116,
         Outcome::MinimumQCase},
        {"N=2, left", ManualRequest("0.1", 2), {1, 1.94, 0.341, 4}, 2.46, 0.754, Outcome::Completed},
        {"N=2, right", ManualRequest("0.1", 2, {1}), {1, 1.36, 0.485, 4}, 2.46, 0.754, Outcome::Completed},
        {"N=6, all left", ManualRequest("0.1", 6), {1, 1.50, 0.637, 3.06, 0.431, 3.51, 0.165, 4}, 1.38, 0.0125,
         Outcome::Completed},
        {"N=6, pairs 1 and 3 right", ManualRequest("0.1", 6, {1, 3}), {1, 0.737, 0.918, 1.91, 0.733, 2.54, 0.305, 4},
         1.38, 0.0125, Outcome::Completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        EXPECT_EQ(run.Result.Outcome, c.outcome);
        EXPECT_EQ(run.View.Status, c.outcome == Outcome::MinimumQCase ? "          - MINIMUM Q CASE -" : "");
        ExpectElementValues(run, c.elementValues);
        EXPECT_TRUE(RoundsTo3(run.State.RippleVswr, c.vswr));
        EXPECT_TRUE(RoundsTo3(run.State.RippleLossDb, c.rippleDb));
        // The manual mode's minimum-Q case writes no line into the file.
        EXPECT_EQ(run.Report().find("MINIMUM Q"), std::string::npos);
        EXPECT_NE(run.Report().find("REFLECTION ZERO PLACEMENT"), std::string::npos);
    }
    DesignRun justAbove(ManualRequest("0.0011"));
    EXPECT_EQ(justAbove.Result.Outcome, Outcome::Completed);
    EXPECT_EQ(justAbove.View.Status, "");
}

TEST(OffsetPass, RootsOfTheWorkedOffsetDesigns) {
    struct Case {
        const char* name;
        DesignRequest request;
        std::vector<std::pair<double, double>> poles;  // k = 1..n
        std::vector<std::pair<double, double>> zeros;  // pairs k = 1..n
    };
    const Case cases[] = {
        // The band's ratio is all that counts: 1 to 2 GHz maps as 2 to 4 GHz.
        {"N=4, 0.1 dB, left", ManualRequest("0.1", 4, {}, OffsetUnit::Decibel, "1", "2"),
         {{-0.267, 1.44}, {-0.544, 0.709}}, {{-0.0801, 1.28}, {-0.131, 0.784}}},
        {"N=4, 0.1 dB, right", ManualRequest("0.1", 4, {1, 2}), {{-0.267, 1.44}, {-0.544, 0.709}},
         {{0.0801, 1.28}, {0.131, 0.784}}},
        {"N=2, 0.1 dB, left", ManualRequest("0.1", 2), {{-0.625, 1.23}}, {{-0.109, 1.06}}},
        {"N=2, 0.1 dB, right", ManualRequest("0.1", 2, {1}), {{-0.625, 1.23}}, {{0.109, 1.06}}},
        {"N=6, 0.1 dB, left", ManualRequest("0.1", 6), {}, {{-0.193, 1.07}, {-0.0770, 1.34}, {-0.153, 0.675}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        const SynthesisWorkspace& ws = run.Workspace;
        const int n = run.State.HalfOrder;
        for (std::size_t i = 0; i < c.poles.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            EXPECT_TRUE(RoundsTo3(ws.PoleRe[k], c.poles[i].first)) << "pole " << k;
            EXPECT_TRUE(RoundsTo3(ws.PoleIm[k], c.poles[i].second)) << "pole " << k;
        }
        for (std::size_t i = 0; i < c.zeros.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            EXPECT_TRUE(RoundsTo3(ws.ZeroRe[k], c.zeros[i].first)) << "zero " << k;
            EXPECT_TRUE(RoundsTo3(ws.ZeroIm[k], c.zeros[i].second)) << "zero " << k;
            EXPECT_EQ(ws.ZeroRe[k + n], ws.ZeroRe[k]);
            EXPECT_EQ(ws.ZeroIm[k + n], -ws.ZeroIm[k]);
        }
    }
}

// Mirroring every zero pair turns the ladder end for end.
TEST(OffsetPass, AllZerosRightGiveTheAllLeftLadderTurnedEndForEnd) {
    for (int order = 2; order <= 10; order += 2) {
        for (const char* offset : {"0.05", "0.5", "1.5"}) {
            SCOPED_TRACE("N=" + std::to_string(order) + ", " + offset + " dB");
            DesignRun left(ManualRequest(offset, order));
            DesignRun right(ManualRequest(offset, order, {1, 2, 3, 4, 5}));
            ASSERT_TRUE(IsCompleted(left.Result.Outcome));
            ASSERT_TRUE(IsCompleted(right.Result.Outcome));
            const double r = left.State.ImpedanceRatio;
            const auto& g = left.Workspace.ElementValues;
            const auto& mirrored = right.Workspace.ElementValues;
            for (int k = 1; k <= order; ++k) {
                const double expected = k % 2 == 1 ? g[order + 1 - k] * r : g[order + 1 - k] / r;
                // The pass expands each ladder's far half from its zeros
                // mirrored in the polynomials; here that half meets the near
                // half of the other ladder, expanded from zeros placed on the
                // other side. They differ by the rounding of the scaling by the
                // termination alone.
                EXPECT_NEAR(mirrored[k], expected, 1e-14 * expected) << "g" << k;
            }
        }
    }
}

TEST(OffsetPass, WithoutAnOffsetItReproducesTheBaseMode) {
    DesignRun base(testing::Request("2", "4", "50", "12.5", 4));
    for (auto sides : {std::initializer_list<int>{}, std::initializer_list<int>{1, 2}}) {
        DesignRun manual(ManualRequest("0", 4, sides));
        EXPECT_EQ(manual.State.ZeroParam, 0);
        for (int k = 1; k <= 4; ++k) {
            // sigma = rho cos(pi/2): zero to the rounding of the cosine.
            EXPECT_NEAR(manual.Workspace.ZeroRe[k], 0, 1e-16 * 4) << k;
            // The expansion's own second half against the antimetric completion.
            EXPECT_NEAR(manual.Workspace.ElementValues[k], base.Workspace.ElementValues[k], 1e-12) << k;
        }
    }
}

TEST(OffsetPass, TheRangeCheckIsStrictAndAscending) {
    std::array<double, 63> g{};
    auto ladder = [&](std::initializer_list<double> values) {
        g.fill(0);
        int k = 1;
        for (double v : values) g[k++] = v;
    };
    ladder({0.5, 0.001, 2, 0.3});
    EXPECT_EQ(FirstElementOutOfRange(g, 2), 0);
    ladder({0.5, 0.000999, 2, 0.3});
    EXPECT_EQ(FirstElementOutOfRange(g, 2), 2);
    ladder({0.5, 0.000999, -1, 0.3});
    EXPECT_EQ(FirstElementOutOfRange(g, 2), 2);
    ladder({0.5, 1, 2, -0.3});
    EXPECT_EQ(FirstElementOutOfRange(g, 2), 4);
    ladder({0.5, std::nan(""), 2, 0.3});
    EXPECT_EQ(FirstElementOutOfRange(g, 2), 2);
    ladder({0.5, 1, 2, 0.3, 0.0001});
    EXPECT_EQ(FirstElementOutOfRange(g, 2), 0);  // beyond 2n is not examined
}

}  // namespace
}  // namespace zembro
