// The build with parts that have parasitics: its figures against a chain
// matrix written here with the parts' own formulas, measured ideal parts
// against the ideal ladder, and the re-centring against an exhaustive search
// of its own and never worse than plain snapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/build/build_analysis.h"
#include "analysis/build/parasitic_analysis.h"
#include "support/designed_network.h"
#include "support/e_series_tables.h"
#include "support/lossy_ladder.h"
#include "support/part_files.h"

namespace zembro {
namespace {

using Complex = std::complex<double>;
using testing::ChainMatrix;
using testing::DesignNetwork;
using testing::Request;

PartsTable ShippedTable() {
    const PartsTableReading reading = ReadPartsTableFile(ZEMBRO_PARTS_TABLE);
    EXPECT_TRUE(reading.Ok());
    return reading.Table;
}

PartModels CaseModels(CaseSize size, bool recentre = false) {
    PartModels m;
    m.Case = size;
    m.Table = ShippedTable();
    m.Recentre = recentre;
    return m;
}

// The part's impedance from its figures: the inductor's winding R + j w L,
// R = 2 pi 1 GHz L / Q1 sqrt(f / 1 GHz), in parallel with Cp; the
// capacitor's ESR + j w ESL + 1 / (j w C).
Complex TestPartOhms(char kind, double value, const CaseParasitics& c, double fGHz) {
    const double w = 2 * std::numbers::pi * fGHz * 1e9;
    if (kind == 'L') {
        const double l = value * 1e-9;
        const Complex winding{2 * std::numbers::pi * 1e9 * l / c.Inductor.QAt1GHz * std::sqrt(fGHz), w * l};
        const Complex cp{0, w * c.Inductor.ParallelPf * 1e-12};
        return 1.0 / (1.0 / winding + cp);
    }
    return Complex{c.Capacitor.EsrOhms, w * c.Capacitor.EslNh * 1e-9} + 1.0 / Complex{0, w * value * 1e-12};
}

// One part of the test: value and the case of its figures.
struct TestPart {
    double Value;
    CaseSize Case;
};

// The largest |Gamma|^2 at either port and the largest insertion loss, dB,
// over the band, by chain matrices.
struct TestWorst {
    double ReflectionSq = 0;
    double InsertionLossDb = -INFINITY;
    double ReturnLossDb() const { return -10 * std::log10(ReflectionSq); }
};
TestWorst ChainWorst(const Network& shape, const std::vector<TestPart>& parts, const PartsTable& table,
                     const BandTermination& band) {
    TestWorst w;
    for (std::size_t k = 0; k < band.FrequenciesGHz.size(); ++k) {
        ChainMatrix m;
        for (std::size_t b = 0; b < shape.Branches.size(); ++b) {
            const Branch& br = shape.Branches[b];
            const Complex z = TestPartOhms(br.Kind, parts[b].Value, table.For(parts[b].Case), band.FrequenciesGHz[k]);
            m = m.Then(br.Placement == BranchPlacement::Series ? testing::SeriesBranch(z) : testing::ShuntBranch(1.0 / z));
        }
        const testing::TerminatedFigures t = testing::TerminateLossy(m, band.SourceOhms, band.LoadOhms[k]);
        w.ReflectionSq = std::max({w.ReflectionSq, std::norm(t.GammaLow), std::norm(t.GammaHigh)});
        w.InsertionLossDb = std::max(w.InsertionLossDb, t.InsertionLossDb());
    }
    return w;
}

std::vector<TestPart> PartsOf(const Network& n, CaseSize size) {
    std::vector<TestPart> parts;
    for (const Branch& b : n.Branches) parts.push_back({b.Value, size});
    return parts;
}

struct BuildCase {
    const char* F1;
    const char* F2;
    const char* High;
    const char* Low;
    int Order;
    ESeries Series;
    CaseSize Case;
};

const BuildCase Designs[] = {
    {"2", "4", "50", "12.5", 4, ESeries::E24, CaseSize::C0402},
    {"0.5", "1", "50", "5", 6, ESeries::E12, CaseSize::C0603},
    {"1", "2.5", "50", "20", 8, ESeries::E24, CaseSize::C0201},
    {"0.8", "1.2", "75", "10", 10, ESeries::E12, CaseSize::C0402},
};

TEST(ParasiticAnalysis, TheFiguresWithParasiticsAreThoseOfAChainMatrix) {
    for (const BuildCase& d : Designs) {
        SCOPED_TRACE(d.Order);
        const testing::DesignedNetwork designed = DesignNetwork(Request(d.F1, d.F2, d.High, d.Low, d.Order));
        const BandTermination band = ResistiveBandTermination(designed.Network.SourceOhms, designed.Network.LoadOhms,
                                                              designed.F1GHz, designed.F2GHz);
        const SeriesPerKind series{d.Series, d.Series};
        const Network snapped = SnapToStandardValues(designed.Network, series);
        const PartModels models = CaseModels(d.Case);
        const ParasiticBuild p = AnalyseParasitics(designed.Network, snapped, series, {}, models, band);
        ASSERT_FALSE(p.Problem);
        const TestWorst chain = ChainWorst(snapped, PartsOf(snapped, d.Case), models.Table, band);
        // Two ways of rounding the same complex arithmetic on figures of order
        // one: 1e-9 dB is far above their difference and far below a digit shown.
        EXPECT_NEAR(p.WithParasitics.WorstReturnLossDb, chain.ReturnLossDb(), 1e-9);
        EXPECT_NEAR(p.WithParasitics.MaxInsertionLossDb, chain.InsertionLossDb, 1e-9);
        // Parasitics that real parts have make the match worse than the ideal parts'.
        EXPECT_LT(p.WithParasitics.WorstReturnLossDb, AnalyseInBand(snapped, {}, band).WorstReturnLossDb);
    }
}

// The response with parasitics at each frequency of a sweep, as the windows
// draw it: each point a chain matrix's, the worst of the band's points the
// analysis's figures; a measured part says nothing beyond its file's
// frequencies, and a part without its file gives no points.
TEST(ParasiticAnalysis, TheSweepWithParasiticsIsAChainMatrixsAtEachFrequency) {
    for (const BuildCase& d : Designs) {
        SCOPED_TRACE(d.Order);
        const testing::DesignedNetwork designed = DesignNetwork(Request(d.F1, d.F2, d.High, d.Low, d.Order));
        const BandTermination band = ResistiveBandTermination(designed.Network.SourceOhms, designed.Network.LoadOhms,
                                                              designed.F1GHz, designed.F2GHz);
        const SeriesPerKind series{d.Series, d.Series};
        const Network snapped = SnapToStandardValues(designed.Network, series);
        const PartModels models = CaseModels(d.Case);
        const ParasiticBuild p = AnalyseParasitics(designed.Network, snapped, series, {}, models, band);
        const PartsSweep sweep = SweepWithParts(snapped, p.Parts, models, {}, band);
        ASSERT_FALSE(sweep.Problem);
        ASSERT_EQ(sweep.Points.size(), band.FrequenciesGHz.size());
        double worstReturnLoss = INFINITY, worstInsertionLoss = -INFINITY;
        for (std::size_t k = 0; k < band.FrequenciesGHz.size(); ++k) {
            const PartsResponse& r = sweep.Points[k];
            ASSERT_EQ(r.FrequencyGHz, band.FrequenciesGHz[k]);
            worstReturnLoss = std::min({worstReturnLoss, r.ReturnLossLowDb, r.ReturnLossHighDb});
            worstInsertionLoss = std::max(worstInsertionLoss, r.InsertionLossDb);
            if (k % 100 != 0) continue;
            ChainMatrix m;
            for (const Branch& br : snapped.Branches) {
                const Complex z = TestPartOhms(br.Kind, br.Value, models.Table.For(d.Case), r.FrequencyGHz);
                m = m.Then(br.Placement == BranchPlacement::Series ? testing::SeriesBranch(z)
                                                                   : testing::ShuntBranch(1.0 / z));
            }
            const testing::TerminatedFigures t = testing::TerminateLossy(m, band.SourceOhms, band.LoadOhms[k]);
            EXPECT_NEAR(r.ReturnLossLowDb, t.ReturnLossLowDb(), 1e-9);
            EXPECT_NEAR(r.ReturnLossHighDb, t.ReturnLossHighDb(), 1e-9);
            EXPECT_NEAR(r.InsertionLossDb, t.InsertionLossDb(), 1e-9);
        }
        EXPECT_EQ(worstReturnLoss, p.WithParasitics.WorstReturnLossDb);
        EXPECT_EQ(worstInsertionLoss, p.WithParasitics.MaxInsertionLossDb);
    }

    const testing::DesignedNetwork designed = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    const Network& ladder = designed.Network;
    const testing::ScratchFolder folder;
    for (const Branch& b : ladder.Branches) {
        folder.Write(MeasuredParts::FileNameOf(b.Kind, b.Value),
                     testing::SeriesFixtureText(b.Kind, b.Value, {2, 3, 4}));
    }
    PartModels models;
    models.Measured = ReadMeasuredPartsFolder(folder.Path()).Parts;
    std::vector<PartChoice> parts;
    for (const Branch& b : ladder.Branches) parts.push_back(PartFor(b, models));
    const BandTermination sweep = ResistiveBandTermination(ladder.SourceOhms, ladder.LoadOhms, 1, 5, 5);
    const PartsSweep measured = SweepWithParts(ladder, parts, models, {}, sweep);
    ASSERT_FALSE(measured.Problem);
    ASSERT_EQ(measured.Points.size(), 5u);
    for (const PartsResponse& r : measured.Points) {
        const bool inFile = r.FrequencyGHz >= 2 && r.FrequencyGHz <= 4;
        SCOPED_TRACE(r.FrequencyGHz);
        EXPECT_EQ(std::isnan(r.ReturnLossLowDb), !inFile);
        EXPECT_EQ(std::isnan(r.InsertionLossDb), !inFile);
    }
    parts[0].Value *= 1.1;
    const PartsSweep missing = SweepWithParts(ladder, parts, models, {}, sweep);
    ASSERT_TRUE(missing.Problem);
    EXPECT_NE(missing.Problem->find("no measured part"), std::string::npos) << *missing.Problem;
    EXPECT_TRUE(missing.Points.empty());
}

TEST(ParasiticAnalysis, MeasuredIdealPartsGiveTheIdealLaddersFigures) {
    const testing::DesignedNetwork designed = DesignNetwork(Request("2", "4", "50", "12.5", 6));
    const Network& ladder = designed.Network;
    const BandTermination band =
        ResistiveBandTermination(ladder.SourceOhms, ladder.LoadOhms, designed.F1GHz, designed.F2GHz);
    // One file per element, at the band's own frequencies, so that nothing
    // is interpolated but the values the files hold.
    const testing::ScratchFolder folder;
    for (const Branch& b : ladder.Branches) {
        folder.Write(MeasuredParts::FileNameOf(b.Kind, b.Value),
                     testing::SeriesFixtureText(b.Kind, b.Value, band.FrequenciesGHz));
    }
    MeasuredPartsReading reading = ReadMeasuredPartsFolder(folder.Path());
    ASSERT_TRUE(reading.Ok()) << *reading.Error;
    PartModels models;
    models.Measured = std::move(reading.Parts);
    const ParasiticBuild p = AnalyseParasitics(ladder, ladder, {}, {}, models, band);
    ASSERT_FALSE(p.Problem) << *p.Problem;
    const InBandFigures ideal = AnalyseInBand(ladder, {}, band);
    EXPECT_NEAR(p.WithParasitics.WorstReturnLossDb, ideal.WorstReturnLossDb, 1e-9);
    EXPECT_NEAR(p.WithParasitics.MaxInsertionLossDb, ideal.MaxInsertionLossDb, 1e-9);
    for (const PartChoice& part : p.Parts) EXPECT_EQ(part.Model, PartModelKind::Measured);

    // A band the files do not cover is no band they can say anything about.
    const BandTermination wider =
        ResistiveBandTermination(ladder.SourceOhms, ladder.LoadOhms, designed.F1GHz, designed.F2GHz * 1.01);
    const ParasiticBuild outside = AnalyseParasitics(ladder, ladder, {}, {}, models, wider);
    ASSERT_TRUE(outside.Problem);
    EXPECT_NE(outside.Problem->find("not over the band's"), std::string::npos) << *outside.Problem;
    // A value without its file.
    Network other = ladder;
    other.Branches[0].Value *= 1.1;
    const ParasiticBuild missing = AnalyseParasitics(other, other, {}, {}, models, band);
    ASSERT_TRUE(missing.Problem);
    EXPECT_NE(missing.Problem->find("no measured part"), std::string::npos) << *missing.Problem;
}

const std::vector<std::string>& TableOf(ESeries s) { return s == ESeries::E12 ? testing::E12Table : testing::E24Table; }

TEST(Recentring, EqualsAnExhaustiveSearchOnAnOrderFourLadder) {
    for (const BuildCase& d : {Designs[0], BuildCase{"1", "3", "50", "25", 4, ESeries::E12, CaseSize::C0603}}) {
        SCOPED_TRACE(d.F1);
        const testing::DesignedNetwork designed = DesignNetwork(Request(d.F1, d.F2, d.High, d.Low, d.Order));
        const Network& computed = designed.Network;
        // 101 frequencies keep the search written here quick.
        const BandTermination band = ResistiveBandTermination(computed.SourceOhms, computed.LoadOhms, designed.F1GHz,
                                                              designed.F2GHz, 101);
        const SeriesPerKind series{d.Series, d.Series};
        const PartModels models = CaseModels(d.Case, true);
        const ParasiticBuild p = AnalyseParasitics(computed, SnapToStandardValues(computed, series), series, {},
                                                   models, band);
        ASSERT_TRUE(p.Recentred);
        EXPECT_TRUE(p.Recentred->Exhaustive);

        // The test's own candidates: the nearest value of the test's table on
        // a logarithmic scale and two either side; any case for an inductor.
        const std::vector<double> rising = testing::TableValues(TableOf(d.Series), -4, 5);
        std::vector<std::vector<TestPart>> candidates;
        for (const Branch& b : computed.Branches) {
            const testing::TableNeighbours n = testing::NeighboursIn(rising, b.Value);
            const double nearest = b.Value / n.Lower < n.Upper / b.Value ? n.Lower : n.Upper;
            const auto at = std::find(rising.begin(), rising.end(), nearest) - rising.begin();
            std::vector<TestPart> parts;
            for (auto i = at - 2; i <= at + 2; ++i) {
                for (CaseSize c : AllCaseSizes) {
                    if (b.Kind == 'C' && c != d.Case) continue;
                    parts.push_back({rising[static_cast<std::size_t>(i)], c});
                }
            }
            candidates.push_back(parts);
        }
        double best = INFINITY;
        std::vector<TestPart> bestParts;
        std::vector<std::size_t> index(candidates.size(), 0);
        std::size_t sets = 0;
        while (true) {
            std::vector<TestPart> parts;
            for (std::size_t b = 0; b < index.size(); ++b) parts.push_back(candidates[b][index[b]]);
            ++sets;
            const double w = ChainWorst(computed, parts, models.Table, band).ReflectionSq;
            if (w < best) {
                best = w;
                bestParts = parts;
            }
            std::size_t b = 0;
            while (b < index.size() && ++index[b] == candidates[b].size()) index[b++] = 0;
            if (b == index.size()) break;
        }
        EXPECT_EQ(p.Recentred->Compared, sets);
        // Rounding apart, as above; the set is the same where no other comes within it.
        EXPECT_NEAR(p.Recentred->Figures.WorstReturnLossDb, -10 * std::log10(best), 1e-9);
        for (std::size_t b = 0; b < bestParts.size(); ++b) {
            EXPECT_EQ(p.Recentred->Elements[b].Part.Value, bestParts[b].Value) << b;
            EXPECT_EQ(*p.Recentred->Elements[b].Part.Case, bestParts[b].Case) << b;
        }
        // And it gains on plain snapping here, which is what it is for.
        EXPECT_GT(p.Recentred->Figures.WorstReturnLossDb, p.WithParasitics.WorstReturnLossDb);
    }
}

TEST(Recentring, NeverDoesWorseThanPlainSnappingWithParasitics) {
    for (const BuildCase& d : Designs) {
        for (CaseSize size : AllCaseSizes) {
            // All sets compared where they are few enough, and the local search.
            for (std::size_t mostExhaustive : {MostExhaustiveRecentring, std::size_t{0}}) {
                SCOPED_TRACE(std::to_string(d.Order) + " " + std::string(ToText(CaseSizeNames, size)) + " " +
                             std::to_string(mostExhaustive));
                const testing::DesignedNetwork designed = DesignNetwork(Request(d.F1, d.F2, d.High, d.Low, d.Order));
                const Network& computed = designed.Network;
                const BandTermination band = ResistiveBandTermination(computed.SourceOhms, computed.LoadOhms,
                                                                      designed.F1GHz, designed.F2GHz);
                const SeriesPerKind series{d.Series, d.Series};
                const Network snapped = SnapToStandardValues(computed, series);
                const ParasiticBuild p =
                    AnalyseParasitics(computed, snapped, series, {}, CaseModels(size, true), band, mostExhaustive);
                ASSERT_TRUE(p.Recentred);
                EXPECT_GE(p.Recentred->Figures.WorstReturnLossDb, p.WithParasitics.WorstReturnLossDb);
                // Its figures are those of its own set of parts.
                std::vector<TestPart> parts;
                for (const RecentredElement& e : p.Recentred->Elements) parts.push_back({e.Part.Value, *e.Part.Case});
                EXPECT_NEAR(p.Recentred->Figures.WorstReturnLossDb,
                            ChainWorst(computed, parts, ShippedTable(), band).ReturnLossDb(), 1e-9);
            }
        }
    }
}

TEST(Recentring, AMeasuredKindTakesOnlyTheValuesItHasAPartFor) {
    const testing::DesignedNetwork designed = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    const Network& computed = designed.Network;
    const BandTermination band =
        ResistiveBandTermination(computed.SourceOhms, computed.LoadOhms, designed.F1GHz, designed.F2GHz, 101);
    const SeriesPerKind series{ESeries::E24, ESeries::E24};
    // Ideal inductors of the nearest value and the one below only; the
    // capacitors from the 0402 figures.
    const testing::ScratchFolder folder;
    std::vector<double> stocked;
    for (const Branch& b : computed.Branches) {
        if (b.Kind != 'L') continue;
        const double nearest = NearestStandardValue(b.Value, ESeries::E24);
        const double below = NeighbouringStandardValues(nearest * 0.999, ESeries::E24).Lower;
        for (double v : {nearest, below}) {
            folder.Write(MeasuredParts::FileNameOf('L', v), testing::SeriesFixtureText('L', v, band.FrequenciesGHz));
            stocked.push_back(v);
        }
    }
    PartModels models = CaseModels(CaseSize::C0402, true);
    MeasuredPartsReading reading = ReadMeasuredPartsFolder(folder.Path());
    ASSERT_TRUE(reading.Ok()) << *reading.Error;
    models.Measured = std::move(reading.Parts);
    const ParasiticBuild p =
        AnalyseParasitics(computed, SnapToStandardValues(computed, series), series, {}, models, band);
    ASSERT_FALSE(p.Problem) << *p.Problem;
    ASSERT_TRUE(p.Recentred);
    // Two inductor values, five capacitor values each: every set compared.
    EXPECT_EQ(p.Recentred->Compared, 2u * 5u * 2u * 5u);
    EXPECT_GE(p.Recentred->Figures.WorstReturnLossDb, p.WithParasitics.WorstReturnLossDb);
    for (const RecentredElement& e : p.Recentred->Elements) {
        if (e.Kind != 'L') {
            EXPECT_EQ(e.Part.Model, PartModelKind::Case);
            continue;
        }
        EXPECT_EQ(e.Part.Model, PartModelKind::Measured);
        EXPECT_FALSE(e.Part.Case);
        EXPECT_NE(std::find(stocked.begin(), stocked.end(), e.Part.Value), stocked.end()) << e.Part.Value;
    }
}

TEST(ParasiticAnalysis, APartAtAnotherValueScalesWhatItsValueSets) {
    // A toleranced part: L with its winding's resistance, or C, scaled; Cp,
    // ESL and ESR as they are. The chain matrix of parts of those values
    // (each computed from the table anew) must agree.
    for (const BuildCase& d : {Designs[0], Designs[3]}) {
        SCOPED_TRACE(d.Order);
        const testing::DesignedNetwork designed = DesignNetwork(Request(d.F1, d.F2, d.High, d.Low, d.Order));
        const Network& ladder = designed.Network;
        const BandTermination band =
            ResistiveBandTermination(ladder.SourceOhms, ladder.LoadOhms, designed.F1GHz, designed.F2GHz, 201);
        const PartModels models = CaseModels(d.Case);
        std::vector<PartChoice> parts;
        for (const Branch& b : ladder.Branches) parts.push_back(PartFor(b, models, CaseSize::C0603));
        const PartsBandEvaluator evaluator(ladder, parts, models, {}, band);
        ASSERT_FALSE(evaluator.Problem());
        std::vector<double> values;
        std::vector<TestPart> tested;
        for (std::size_t b = 0; b < ladder.Branches.size(); ++b) {
            values.push_back(ladder.Branches[b].Value * (b % 2 == 0 ? 1.07 : 0.94));
            tested.push_back({values.back(), *parts[b].Case});
        }
        const BandWorst w = evaluator.Evaluate(values);
        const TestWorst chain = ChainWorst(ladder, tested, models.Table, band);
        // As above: the same circuit's arithmetic in two orders.
        EXPECT_NEAR(w.ReturnLossDb(), chain.ReturnLossDb(), 1e-9);
        EXPECT_NEAR(w.InsertionLossDb(), chain.InsertionLossDb, 1e-9);
    }
}

TEST(Recentring, TheBuildOrdersTheRecentredPartsAndRunsTheMonteCarloOnThem) {
    const testing::DesignedNetwork designed = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    DesignedBuild design{designed.F1GHz, designed.F2GHz, std::nullopt};
    BuildSettings settings;
    settings.Series = {ESeries::E24, ESeries::E24};
    settings.Parts = CaseModels(CaseSize::C0402, true);
    settings.Q = {60, 200};
    settings.Samples = 50;  // no tolerance: every sample is the nominal set
    const BuildAnalysis a = AnalyseDesignBuild(designed.Network, design, settings);
    ASSERT_TRUE(a.Parasitics && a.Parasitics->Recentred);
    Network recentred = designed.Network;
    for (std::size_t i = 0; i < a.Elements.size(); ++i) {
        const BuiltElement& e = a.Elements[i];
        ASSERT_TRUE(e.Recentred);
        EXPECT_EQ(e.Built, *e.Recentred);
        EXPECT_EQ(*e.Recentred, a.Parasitics->Recentred->Elements[i].Part.Value);
        recentred.Branches[i].Value = e.Built;
    }
    ASSERT_TRUE(a.MonteCarlo);
    // Without tolerances every sample is the re-centred set with its
    // parasitics (the case's figures, not the Q): the Monte Carlo's
    // evaluator against the re-centring's, two orders of the same arithmetic.
    // The percentiles are those exact figures, each sample's kept float theirs.
    const MonteCarloResult& nominal = *a.MonteCarlo;
    for (double p : {nominal.ReturnLossDb.P1, nominal.ReturnLossDb.P50, nominal.ReturnLossDb.P90}) {
        EXPECT_NEAR(p, a.Parasitics->Recentred->Figures.WorstReturnLossDb, 1e-9);
    }
    for (double p : {nominal.InsertionLossDb.P1, nominal.InsertionLossDb.P50, nominal.InsertionLossDb.P90}) {
        EXPECT_NEAR(p, a.Parasitics->Recentred->Figures.MaxInsertionLossDb, 1e-9);
    }
    for (float rl : nominal.WorstReturnLossDb) {
        EXPECT_EQ(rl, KeptReturnLoss(nominal.ReturnLossDb.P50, settings.ReturnLossLimitDb));
    }
    for (float il : nominal.MaxInsertionLossDb) EXPECT_EQ(il, KeptInsertionLoss(nominal.InsertionLossDb.P50));
    // With tolerances, each sample is its draws' parts with their
    // parasitics, the draws as documented: one number per element and sample
    // from mt19937_64 of the seed, its top 53 bits over 2^53.
    settings.Tolerance = {5, 2};
    settings.Samples = 20;
    settings.Seed = 7;
    const BuildAnalysis toleranced = AnalyseDesignBuild(designed.Network, design, settings);
    const BandTermination band = ResistiveBandTermination(designed.Network.SourceOhms, designed.Network.LoadOhms,
                                                          designed.F1GHz, designed.F2GHz);
    // Each sample's exact figures, drawn again with the parts the build took.
    Network recentredParts = designed.Network;
    std::vector<PartChoice> chosen;
    for (std::size_t i = 0; i < toleranced.Parasitics->Recentred->Elements.size(); ++i) {
        chosen.push_back(toleranced.Parasitics->Recentred->Elements[i].Part);
        recentredParts.Branches[i].Value = chosen.back().Value;
    }
    const PartsBandEvaluator evaluator(recentredParts, chosen, settings.Parts, settings.Q, band);
    MonteCarloSettings mc;
    mc.Tolerance = settings.Tolerance;
    mc.Q = settings.Q;
    mc.Samples = settings.Samples;
    mc.Seed = settings.Seed;
    mc.ReturnLossLimitDb = settings.ReturnLossLimitDb;
    std::vector<std::size_t> indices(20);
    for (std::size_t s = 0; s < indices.size(); ++s) indices[s] = s;
    const std::vector<SampleFigures> exact = MonteCarloSamples(
        recentredParts, [&evaluator](std::span<const double> v) { return evaluator.Evaluate(v); }, mc, indices);
    std::mt19937_64 draws(7);
    for (std::size_t sample = 0; sample < 20; ++sample) {
        std::vector<TestPart> parts;
        for (const RecentredElement& e : toleranced.Parasitics->Recentred->Elements) {
            const double u = static_cast<double>(draws() >> 11) * 0x1.0p-53;
            const double t = e.Kind == 'L' ? 0.05 : 0.02;
            parts.push_back({e.Part.Value * (1 + t * (2 * u - 1)), *e.Part.Case});
        }
        EXPECT_NEAR(exact[sample].WorstReturnLossDb,
                    ChainWorst(designed.Network, parts, settings.Parts.Table, band).ReturnLossDb(), 1e-9);
        EXPECT_EQ(toleranced.MonteCarlo->WorstReturnLossDb[sample],
                  KeptReturnLoss(exact[sample].WorstReturnLossDb, settings.ReturnLossLimitDb));
    }
    EXPECT_FALSE(BuildSettingsProblem(settings));
    settings.Parts.Case.reset();
    EXPECT_EQ(*BuildSettingsProblem(settings), "the re-centring needs the parts' case or a folder of measured parts");
}

}  // namespace
}  // namespace zembro
