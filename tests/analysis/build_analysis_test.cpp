// The build of a design in one call: its elements computed, snapped and
// chosen, the worst in-band figures of each and with losses, the Monte Carlo
// and the sensitivities of what gets built; and the settings that make no
// sense, each with its message.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/build/bill_of_materials.h"
#include "analysis/build/build_analysis.h"
#include "support/designed_network.h"
#include "support/designs.h"
#include "support/export_checks.h"
#include "support/lossy_ladder.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Request;

constexpr double Infinity = std::numeric_limits<double>::infinity();

BuildSettings FullSettings() {
    BuildSettings s;
    s.Series = {ESeries::E12, ESeries::E24};
    s.BestCombination = true;
    s.Q = {40, 300};
    s.Tolerance = {5, 2};
    s.Samples = 2000;
    s.Seed = 1;
    s.ReturnLossLimitDb = 10;
    return s;
}

// The whole build of the order-6 example with every setting: the
// element table, the four figures against the test's analysis of the values
// each names, the chosen values no worse than the snapped ones, losses that
// only add loss, and the Monte Carlo and sensitivities of the values chosen.
TEST(Build, OfADesignHoldsEveryElementFigureAndAnalysisOfWhatGetsBuilt) {
    testing::DesignRun run(Request("2", "4", "50", "12.5", 6));
    ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
    const BuildSettings settings = FullSettings();
    const BuildAnalysis build = AnalyseDesignBuild(run.Result.Ladder, DesignedBuildOf(run.Request, run.State), settings);

    const Network computed = run.Result.Ladder;
    const BandTermination band = DesignBandTermination(computed, run.State);
    ASSERT_EQ(build.Elements.size(), 6u);
    ASSERT_TRUE(build.Combination.has_value());
    Network standard = computed;
    Network chosen = computed;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const BuiltElement& e = build.Elements[i];
        EXPECT_EQ(e.Position, i + 1);
        EXPECT_EQ(e.Kind, i % 2 == 0 ? 'L' : 'C');
        EXPECT_EQ(e.Placement, i % 2 == 0 ? BranchPlacement::Series : BranchPlacement::Shunt);
        EXPECT_EQ(e.Value, computed.Branches[i].Value);
        ASSERT_TRUE(e.Series && e.Standard && e.Chosen);
        EXPECT_EQ(*e.Series, i % 2 == 0 ? ESeries::E12 : ESeries::E24);
        EXPECT_EQ(*e.Standard, NearestStandardValue(e.Value, *e.Series));
        const StandardNeighbours n = NeighbouringStandardValues(e.Value, *e.Series);
        EXPECT_TRUE(*e.Chosen == n.Lower || *e.Chosen == n.Upper);
        EXPECT_EQ(*e.Chosen, build.Combination->Network.Branches[i].Value);
        EXPECT_EQ(e.Built, *e.Chosen);
        standard.Branches[i].Value = *e.Standard;
        chosen.Branches[i].Value = *e.Chosen;
    }

    auto worst = [&](const Network& n, double qL, double qC) {
        return testing::WorstOver(n, qL, qC, band.SourceOhms, band.FrequenciesGHz, band.LoadOhms);
    };
    const testing::WorstFigures asComputed = worst(computed, Infinity, Infinity);
    const testing::WorstFigures asSnapped = worst(standard, Infinity, Infinity);
    const testing::WorstFigures asChosen = worst(chosen, Infinity, Infinity);
    const testing::WorstFigures lossy = worst(chosen, 40, 300);
    EXPECT_NEAR(build.WorstReturnLossDb.Computed, asComputed.ReturnLossDb(), 1e-9);
    EXPECT_NEAR(build.WorstReturnLossDb.Standard.value(), asSnapped.ReturnLossDb(), 1e-9);
    EXPECT_NEAR(build.WorstReturnLossDb.Chosen.value(), asChosen.ReturnLossDb(), 1e-9);
    EXPECT_NEAR(build.WorstReturnLossDb.Lossy, lossy.ReturnLossDb(), 1e-9);
    EXPECT_NEAR(build.MaxInsertionLossDb.Computed, asComputed.InsertionLossDb, 1e-9);
    EXPECT_NEAR(build.MaxInsertionLossDb.Standard.value(), asSnapped.InsertionLossDb, 1e-9);
    EXPECT_NEAR(build.MaxInsertionLossDb.Chosen.value(), asChosen.InsertionLossDb, 1e-9);
    EXPECT_NEAR(build.MaxInsertionLossDb.Lossy, lossy.InsertionLossDb, 1e-9);
    EXPECT_EQ(build.Lossy.WorstReturnLossDb, build.WorstReturnLossDb.Lossy);
    EXPECT_GT(build.Lossy.MaxDissipatedFraction, 0);

    // The computed ladder keeps to its designed ripple (sampled on the band
    // it can only lie above the designed peak); the choice is no worse than
    // snapping; the losses add loss.
    const double designed = -20 * std::log10(DesignedWorstReflection(run.Request, run.State));
    EXPECT_GE(build.WorstReturnLossDb.Computed, designed - 1e-9);
    EXPECT_LT(build.WorstReturnLossDb.Computed, designed + 0.01);
    EXPECT_GE(*build.WorstReturnLossDb.Chosen, *build.WorstReturnLossDb.Standard - 1e-12);
    EXPECT_GT(build.MaxInsertionLossDb.Lossy, *build.MaxInsertionLossDb.Chosen);

    // The Monte Carlo and the sensitivities are those of the chosen values with the losses.
    ASSERT_TRUE(build.MonteCarlo.has_value());
    MonteCarloSettings mc;
    mc.Tolerance = settings.Tolerance;
    mc.Q = settings.Q;
    mc.Samples = settings.Samples;
    mc.Seed = settings.Seed;
    mc.ReturnLossLimitDb = settings.ReturnLossLimitDb;
    const MonteCarloResult direct = RunMonteCarlo(chosen, band, mc);
    EXPECT_EQ(build.MonteCarlo->Samples, 2000u);
    EXPECT_EQ(build.MonteCarlo->WorstReturnLossDb, direct.WorstReturnLossDb);
    EXPECT_EQ(build.MonteCarlo->Yield, direct.Yield);
    const std::vector<ElementSensitivity> sensitivities = ReturnLossSensitivities(chosen, band, settings.Q);
    ASSERT_EQ(build.Sensitivity.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(build.Sensitivity[i].DbPerPercent, sensitivities[i].DbPerPercent);
}

// What is built is the chosen value where asked for, else the standard value
// where the kind has a series, else the computed value; without samples there
// is no Monte Carlo.
TEST(Build, BuildsTheChosenElseTheStandardElseTheComputedValue) {
    const testing::DesignedNetwork d = testing::DesignNetwork(Request("2", "4", "50", "12.5", 4));
    const BandTermination band = DesignBandTermination(d.Network, d.State);
    const struct {
        const char* Name;
        SeriesPerKind Series;
        bool Best;
    } cases[] = {{"computed", {}, false},
                 {"inductors on E12", {ESeries::E12, std::nullopt}, false},
                 {"capacitors on E6, best", {std::nullopt, ESeries::E6}, true},
                 {"both, best", {ESeries::E24, ESeries::E24}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BuildSettings settings;
        settings.Series = c.Series;
        settings.BestCombination = c.Best;
        settings.Q = {60, 200};
        ASSERT_FALSE(BuildSettingsProblem(settings).has_value());
        const BuildAnalysis build = AnalyseBuild(d.Network, band, settings);
        EXPECT_FALSE(build.MonteCarlo.has_value());
        EXPECT_EQ(build.Combination.has_value(), c.Best);
        EXPECT_EQ(build.WorstReturnLossDb.Standard.has_value(), c.Series.Any());
        EXPECT_EQ(build.WorstReturnLossDb.Chosen.has_value(), c.Best);
        Network built = d.Network;
        for (std::size_t i = 0; i < build.Elements.size(); ++i) {
            const BuiltElement& e = build.Elements[i];
            const std::optional<ESeries> s = c.Series.For(e.Kind);
            EXPECT_EQ(e.Standard.has_value(), s.has_value());
            const double expected = c.Best ? build.Combination->Network.Branches[i].Value
                                    : s    ? NearestStandardValue(e.Value, *s)
                                           : e.Value;
            EXPECT_EQ(e.Built, expected) << i;
            built.Branches[i].Value = e.Built;
        }
        const testing::WorstFigures lossy =
            testing::WorstOver(built, 60, 200, band.SourceOhms, band.FrequenciesGHz, band.LoadOhms);
        EXPECT_NEAR(build.WorstReturnLossDb.Lossy, lossy.ReturnLossDb(), 1e-9);
    }
}

// Every setting that cannot be analysed, with a message that names it; and
// the edges that can.
TEST(Build, SettingsThatMakeNoSenseAreRefusedWithAMessage) {
    const struct {
        const char* Name;
        void (*Change)(BuildSettings&);
        const char* Message;  // words the message holds, or nothing for usable settings
    } cases[] = {
        {"all set", [](BuildSettings&) {}, nullptr},
        {"lossless parts", [](BuildSettings& s) { s.Q = {Infinity, Infinity}; }, nullptr},
        {"tolerance just below 100", [](BuildSettings& s) { s.Tolerance.Inductor = 99.9; }, nullptr},
        {"most samples", [](BuildSettings& s) { s.Samples = MostMonteCarloSamples; }, nullptr},
        {"no samples", [](BuildSettings& s) { s.Samples = 0; }, nullptr},
        {"negative limit", [](BuildSettings& s) { s.ReturnLossLimitDb = -3; }, nullptr},
        {"Q of 0", [](BuildSettings& s) { s.Q.Inductor = 0; }, "the Q of the inductors must be a number above 0"},
        {"negative Q", [](BuildSettings& s) { s.Q.Capacitor = -40; }, "the Q of the capacitors"},
        {"Q not a number", [](BuildSettings& s) { s.Q.Capacitor = std::nan(""); }, "the Q of the capacitors"},
        {"negative tolerance", [](BuildSettings& s) { s.Tolerance.Capacitor = -1; },
         "the tolerance of the capacitors must be at least 0 and below 100 percent"},
        {"tolerance of 100", [](BuildSettings& s) { s.Tolerance.Inductor = 100; }, "the tolerance of the inductors"},
        {"tolerance not a number", [](BuildSettings& s) { s.Tolerance.Inductor = std::nan(""); },
         "the tolerance of the inductors"},
        {"too many samples", [](BuildSettings& s) { s.Samples = MostMonteCarloSamples + 1; },
         "the number of samples must be at most 1000000"},
        {"limit not a number", [](BuildSettings& s) { s.ReturnLossLimitDb = std::nan(""); },
         "the return-loss limit must be a finite number of dB"},
        {"infinite limit", [](BuildSettings& s) { s.ReturnLossLimitDb = Infinity; }, "the return-loss limit"},
        {"best without a series", [](BuildSettings& s) { s.Series = {}; },
         "the best combination needs a series for the inductors or the capacitors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BuildSettings settings = FullSettings();
        c.Change(settings);
        const std::optional<std::string> problem = BuildSettingsProblem(settings);
        if (c.Message == nullptr) {
            EXPECT_FALSE(problem.has_value()) << *problem;
        } else {
            ASSERT_TRUE(problem.has_value());
            EXPECT_NE(problem->find(c.Message), std::string::npos) << *problem;
        }
    }
}

// The parts list names, per element, the nearest standard value of its
// kind's series and, with the best combination, the value chosen, which is
// the one built; none without a series; a lossless kind has no Q to order
// by. Every number reads back exactly.
TEST(Build, TheBillOfMaterialsListsWhatGetsBuilt) {
    testing::DesignRun run(Request("2", "4", "50", "12.5", 6));
    ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
    const struct {
        const char* Name;
        BuildSettings Settings;
    } cases[] = {
        {"every setting", FullSettings()},
        {"inductors on a series, lossless capacitors", [] {
             BuildSettings s;
             s.Series.Inductors = ESeries::E6;
             s.Q = {25, Infinity};
             s.Tolerance = {10, 0};
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const BuildAnalysis build = AnalyseDesignBuild(run.Result.Ladder, DesignedBuildOf(run.Request, run.State), c.Settings);
        const ExportText bom = BillOfMaterialsCsv(build, c.Settings);
        ASSERT_FALSE(bom.Refused());
        std::istringstream lines(bom.Text);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "position,kind,connection,computed_value,standard_value,chosen_value,unit,series,tolerance_percent,q,"
                        "counted_from");
        for (const BuiltElement& e : build.Elements) {
            SCOPED_TRACE("element " + std::to_string(e.Position));
            ASSERT_TRUE(std::getline(lines, line));
            const std::vector<std::string> cells = testing::export_checks::Fields(line);
            ASSERT_EQ(cells.size(), 11u) << line;
            EXPECT_EQ(std::stoul(cells[0]), e.Position);
            EXPECT_EQ(cells[1], std::string(1, e.Kind));
            EXPECT_EQ(cells[2], e.Placement == BranchPlacement::Series ? "series" : "shunt");
            EXPECT_EQ(std::stod(cells[3]), e.Value);
            const std::optional<ESeries> series = c.Settings.Series.For(e.Kind);
            if (series) {
                EXPECT_EQ(std::stod(cells[4]), NearestStandardValue(e.Value, *series));
                EXPECT_EQ(cells[7], SeriesName(*series));
            } else {
                EXPECT_EQ(cells[4], "");
                EXPECT_EQ(cells[7], "");
            }
            if (c.Settings.BestCombination) {
                EXPECT_EQ(std::stod(cells[5]), e.Built);
            } else {
                EXPECT_EQ(cells[5], "");
            }
            EXPECT_EQ(cells[6], e.Kind == 'L' ? "nH" : "pF");
            EXPECT_EQ(std::stod(cells[8]), c.Settings.Tolerance.For(e.Kind));
            const double q = c.Settings.Q.For(e.Kind);
            if (std::isinf(q)) {
                EXPECT_EQ(cells[9], "");
            } else {
                EXPECT_EQ(std::stod(cells[9]), q);
            }
            EXPECT_EQ(cells[10], "low_impedance_end");
        }
        EXPECT_FALSE(std::getline(lines, line)) << "a row beyond the elements: " << line;
    }
}

// An absorbed load's own reactance is the load's, not a part: the build of an
// automatic absorption is the network to build, counted from the load, and
// the bill of materials says so. Where the end element keeps what it has
// beyond the load's (a minimum-Q design), that network on the load is the
// listed ladder again, so as computed its worst return loss is the ladder's
// between its terminations (1e-9 dB: the same circuit, other roundings).
TEST(Build, OfAnAbsorbedLoadLeavesOutTheLoadsOwnReactance) {
    const struct {
        const char* Name;
        DesignRequest Request;
    } cases[] = {
        {"series R-L, absorbed", testing::AutomaticRequest(LoadType::SRL, "1.5", 4)},
        {"series R-L, minimum Q", testing::AutomaticRequest(LoadType::SRL, "0.05", 6)},
        {"shunt R-C, minimum Q", testing::AutomaticRequest(LoadType::PRC, "0.05", 4)},
        {"series R-C, quasi-highpass", testing::AutomaticRequest(LoadType::SRC, "2", 6, "2", "4", "50", "12.5",
                                                                 Topology::QuasiHighpass)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::DesignRun run(c.Request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome)) << static_cast<int>(run.Result.Outcome);
        const std::optional<BuiltNetwork> toBuild = NetworkToBuild(run.Result.Ladder, AbsorbedLoadOf(run.Request, run.State));
        ASSERT_TRUE(toBuild.has_value());
        BuildSettings settings;
        settings.Series = {ESeries::E12, ESeries::E24};
        const BuildAnalysis build = AnalyseDesignBuild(run.Result.Ladder, DesignedBuildOf(run.Request, run.State), settings);
        EXPECT_EQ(build.Counting, CountedFrom::Load);
        // The build's elements are counted from the load's terminals.
        ASSERT_EQ(build.Elements.size(), toBuild->Network.Branches.size());
        for (std::size_t i = 0; i < build.Elements.size(); ++i) {
            SCOPED_TRACE("element " + std::to_string(i + 1));
            const Branch& part = BranchFromLoad(toBuild->Network, i);
            EXPECT_EQ(build.Elements[i].Position, i + 1);
            EXPECT_EQ(build.Elements[i].Kind, part.Kind);
            EXPECT_EQ(build.Elements[i].Placement, part.Placement);
            EXPECT_EQ(build.Elements[i].Value, part.Value);
        }
        if (toBuild->EndElement == EndElementFate::Remains) {
            const Network listed = run.Result.Ladder;
            const InBandFigures designed = AnalyseInBand(listed, {}, DesignBandTermination(listed, run.State));
            EXPECT_NEAR(build.WorstReturnLossDb.Computed, designed.WorstReturnLossDb, 1e-9);
        }
        const std::vector<std::string> rows = testing::export_checks::Lines(BillOfMaterialsCsv(build, settings).Text);
        ASSERT_EQ(rows.size(), toBuild->Network.Branches.size() + 1);
        for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(testing::export_checks::Fields(rows[i])[10], "load");
    }
}

// Only an automatic absorption took a load into its ladder: the absorbed load
// is the request's circuit with its typed element, and the ladder of any other
// design is built as it is listed, counted from its low-impedance end.
TEST(BuildAnalysis, OnlyAnAutomaticAbsorptionHasALoadToTakeOutOfItsLadder) {
    const struct {
        const char* Name;
        DesignRequest Request;
        std::optional<AbsorbedLoad> Expected;
    } cases[] = {
        {"plain match", Request("2", "4", "50", "12.5", 4), std::nullopt},
        {"manual placement", testing::ManualRequest("0.3", 6, {2}), std::nullopt},
        {"series R-L of 1.5 nH", testing::AutomaticRequest(LoadType::SRL, "1.5", 4),
         AbsorbedLoad{LoadType::SRL, 1.5}},
        {"series R-C of 2 pF, quasi-highpass",
         testing::AutomaticRequest(LoadType::SRC, "2", 6, "2", "4", "50", "12.5", Topology::QuasiHighpass),
         AbsorbedLoad{LoadType::SRC, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::DesignRun run(c.Request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const std::optional<AbsorbedLoad> absorbed = AbsorbedLoadOf(run.Request, run.State);
        ASSERT_EQ(absorbed.has_value(), c.Expected.has_value());
        const BuildSubject subject = DesignBuildSubject(run.Result.Ladder, DesignedBuildOf(run.Request, run.State));
        if (!absorbed) {
            EXPECT_FALSE(NetworkToBuild(run.Result.Ladder, absorbed).has_value());
            EXPECT_EQ(subject.Counting, CountedFrom::LowImpedanceEnd);
            ASSERT_EQ(subject.Ladder.Branches.size(), run.Result.Ladder.Branches.size());
            EXPECT_EQ(subject.Band.SourceOhms, run.Result.Ladder.SourceOhms);
            continue;
        }
        EXPECT_EQ(absorbed->Load, c.Expected->Load);
        EXPECT_EQ(absorbed->OwnValue, c.Expected->OwnValue);
        EXPECT_EQ(subject.Counting, CountedFrom::Load);
    }
}

}  // namespace
}  // namespace zembro
