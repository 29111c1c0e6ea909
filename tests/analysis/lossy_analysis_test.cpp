// Lossy parts: the engine's analysis of a ladder whose inductors and
// capacitors have a quality factor, against a chain-matrix analysis written
// here with each part's series resistance; the lossless response when Q goes
// to infinity; and the fast evaluation of the worst in-band figures against
// the analysis frequency by frequency, with the design's termination and with
// a complex load.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "analysis/build/band_evaluator.h"
#include "analysis/build/lossy_analysis.h"
#include "analysis/network/network_analysis.h"
#include "support/designed_network.h"
#include "support/lossy_ladder.h"

namespace zembro {
namespace {

using Complex = std::complex<double>;
using testing::DesignNetwork;
using testing::EvenFrequencies;
using testing::LossyFigures;
using testing::Request;
using testing::TerminatedFigures;
using testing::WorstOver;

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The designs and a hand-made ladder whose placements do not alternate, with
// every kind in both placements.
struct NamedNetwork {
    std::string Name;
    zembro::Network Network;
    double F1GHz;
    double F2GHz;
};

std::vector<NamedNetwork> Networks() {
    std::vector<NamedNetwork> networks;
    for (const auto& [name, request] :
         {std::pair{"lowpass N4", Request("2", "4", "50", "12.5", 4)},
          std::pair{"highpass N6", Request("1", "3", "75", "10", 6, Topology::QuasiHighpass)},
          std::pair{"lowpass N10", Request("0.5", "2.5", "50", "5", 10)}}) {
        const testing::DesignedNetwork d = DesignNetwork(request);
        networks.push_back({name, d.Network, d.F1GHz, d.F2GHz});
    }
    networks.push_back({"mixed",
                        {{{BranchPlacement::Series, 'L', 3.3},
                          {BranchPlacement::Series, 'C', 4.7},
                          {BranchPlacement::Shunt, 'C', 1.2},
                          {BranchPlacement::Shunt, 'L', 6.8},
                          {BranchPlacement::Series, 'L', 0.56}},
                         20,
                         60},
                        1,
                        3});
    return networks;
}

struct QualityCase {
    double L;
    double C;
};
const QualityCase Qualities[] = {{40, 300}, {10, 10}, {1e4, 25}, {Infinity, 50}, {8, Infinity}};

// A load as a measurement could give it: a resistance and a reactance that
// change with frequency.
Complex MeasuredLikeLoad(double fGHz) { return {45 + 5 * fGHz, 30 - 12 * fGHz}; }

// At frequencies inside and outside the band, with the network's own
// resistive load and with a complex one: gain, return losses at both ports and
// the dissipated fraction as the chain matrix gives them.
TEST(LossyAnalysis, AgreesWithAChainMatrixOfReactancesWithSeriesResistances) {
    for (const NamedNetwork& n : Networks()) {
        SCOPED_TRACE(n.Name);
        const double span = n.F2GHz - n.F1GHz;
        for (const QualityCase q : Qualities) {
            SCOPED_TRACE("Q " + std::to_string(q.L) + " / " + std::to_string(q.C));
            for (const double f : {n.F1GHz + span * 0.01, n.F1GHz + span * 0.37, n.F2GHz, n.F2GHz + span * 0.8,
                                   n.F1GHz * 0.5}) {
                for (const bool complexLoad : {false, true}) {
                    SCOPED_TRACE("f = " + std::to_string(f) + (complexLoad ? " GHz, complex load" : " GHz"));
                    const Complex load = complexLoad ? MeasuredLikeLoad(f) : Complex{n.Network.LoadOhms, 0};
                    const LossyResponse r =
                        AnalyseLossyNetwork(n.Network, {q.L, q.C}, f, n.Network.SourceOhms, load);
                    const TerminatedFigures t = LossyFigures(n.Network, q.L, q.C, f, n.Network.SourceOhms, load);
                    EXPECT_EQ(r.FrequencyGHz, f);
                    EXPECT_NEAR(r.InsertionLossDb, t.InsertionLossDb(), 1e-9);
                    EXPECT_NEAR(r.ReturnLossLowDb, t.ReturnLossLowDb(), 1e-9);
                    EXPECT_NEAR(r.ReturnLossHighDb, t.ReturnLossHighDb(), 1e-9);
                    EXPECT_NEAR(r.TransducerGain, t.Gain, 1e-12);
                    EXPECT_NEAR(r.ReflectionLow, std::abs(t.GammaLow), 1e-12);
                    EXPECT_NEAR(r.ReflectionHigh, std::abs(t.GammaHigh), 1e-12);
                    // The test's dissipation is what is left of the power
                    // balance; the engine's the sum over the parts' resistances.
                    EXPECT_NEAR(r.DissipatedFraction, t.Dissipated, 1e-12);
                    EXPECT_GE(r.DissipatedFraction, 0);
                }
            }
            // Between the network's own terminations, the resistive case.
            const LossyResponse own = AnalyseLossyNetwork(n.Network, {q.L, q.C}, n.F2GHz);
            const TerminatedFigures t =
                LossyFigures(n.Network, q.L, q.C, n.F2GHz, n.Network.SourceOhms, n.Network.LoadOhms);
            EXPECT_NEAR(own.ReturnLossHighDb, t.ReturnLossHighDb(), 1e-9);
            EXPECT_NEAR(own.InsertionLossDb, t.InsertionLossDb(), 1e-9);
        }
    }
}

// With an infinite Q each part is its lossless reactance: the response of the
// lossless analysis and nothing dissipated. A large finite Q comes close to
// it, its dissipation falling as 1 / Q.
TEST(LossyAnalysis, QGoingToInfinityGivesTheLosslessResponse) {
    for (const NamedNetwork& n : Networks()) {
        SCOPED_TRACE(n.Name);
        const std::vector<double> sweep = EvenFrequencies(n.F1GHz * 0.5, n.F2GHz * 1.5, 41);
        for (const double f : sweep) {
            SCOPED_TRACE("f = " + std::to_string(f));
            const NetworkResponse lossless = AnalyseNetwork(n.Network, f);
            const LossyResponse r = AnalyseLossyNetwork(n.Network, {}, f);
            EXPECT_NEAR(r.InsertionLossDb, lossless.InsertionLossDb, 1e-9);
            EXPECT_NEAR(r.ReflectionLow, lossless.ReflectionLow, 1e-13);
            EXPECT_NEAR(r.ReflectionHigh, lossless.ReflectionHigh, 1e-13);
            // In dB where the reflection is not near a reflection zero, whose
            // return loss any rounding moves without bound.
            if (lossless.ReflectionLow > 1e-3) {
                EXPECT_NEAR(r.ReturnLossLowDb, lossless.ReturnLossLowDb, 1e-9);
                EXPECT_NEAR(r.ReturnLossHighDb, lossless.ReturnLossHighDb, 1e-9);
            }
            EXPECT_EQ(r.DissipatedFraction, 0);

            // The dissipation is a / Q + b / Q^2 + ...; the second term is
            // about the ladder's own loaded Q over Q of the first (of order
            // 1e-5 at Q = 1e6 for these ladders), so that a thousandfold Q
            // leaves a thousandth of the dissipation.
            const LossyResponse q6 = AnalyseLossyNetwork(n.Network, {1e6, 1e6}, f);
            const LossyResponse q9 = AnalyseLossyNetwork(n.Network, {1e9, 1e9}, f);
            EXPECT_GT(q9.DissipatedFraction, 0);
            EXPECT_NEAR(q9.DissipatedFraction / q6.DissipatedFraction, 1e-3, 1e-7);
            EXPECT_NEAR(q9.InsertionLossDb, lossless.InsertionLossDb, 1e-6);
        }
        const BandTermination band =
            ResistiveBandTermination(n.Network.SourceOhms, n.Network.LoadOhms, n.F1GHz, n.F2GHz);
        const InBandFigures figures = AnalyseInBand(n.Network, {}, band);
        double worstReflection = 0;
        double worstLoss = 0;
        for (const double f : band.FrequenciesGHz) {
            const NetworkResponse lossless = AnalyseNetwork(n.Network, f);
            worstReflection = std::max(worstReflection, std::max(lossless.ReflectionLow, lossless.ReflectionHigh));
            worstLoss = std::max(worstLoss, lossless.InsertionLossDb);
        }
        EXPECT_NEAR(figures.WorstReturnLossDb, -20 * std::log10(worstReflection), 1e-9);
        EXPECT_NEAR(figures.MaxInsertionLossDb, worstLoss, 1e-9);
        EXPECT_EQ(figures.MaxDissipatedFraction, 0);
    }
}

// At DC a quasi-highpass ladder is open in series and shorted across: nothing
// passes. A quasi-lowpass ladder passes there, its parts' resistances w L / Q
// gone: only the mismatch loss of its terminations.
TEST(LossyAnalysis, AtDcAHighpassLadderBlocksAndALowpassLadderPassesTheMismatch) {
    const Network highpass = DesignNetwork(Request("1", "3", "75", "10", 6, Topology::QuasiHighpass)).Network;
    const LossyResponse blocked = AnalyseLossyNetwork(highpass, {40, 300}, 0);
    EXPECT_EQ(blocked.TransducerGain, 0);
    EXPECT_EQ(blocked.InsertionLossDb, Infinity);
    EXPECT_EQ(blocked.ReturnLossLowDb, 0);
    EXPECT_EQ(blocked.ReturnLossHighDb, 0);

    const Network lowpass = DesignNetwork(Request("0", "2", "50", "12.5", 4)).Network;
    const LossyResponse dc = AnalyseLossyNetwork(lowpass, {40, 300}, 0);
    const double mismatch = 10 * std::log10((50 + 12.5) * (50 + 12.5) / (4 * 50 * 12.5));
    EXPECT_NEAR(dc.InsertionLossDb, mismatch, 1e-12);
    EXPECT_EQ(dc.DissipatedFraction, 0);
    EXPECT_NEAR(dc.ReflectionLow, 37.5 / 62.5, 1e-15);
}

// The in-band frequencies: 1001 of them, from F1 to F2 exactly, evenly spaced;
// the design's band termination at them, its source and load the network's.
TEST(InBand, FrequenciesAreEvenlySpacedFromF1ToF2Inclusive) {
    const std::vector<double> f = InBandFrequenciesGHz(2, 4.6);
    ASSERT_EQ(f.size(), 1001u);
    EXPECT_EQ(f.front(), 2);
    EXPECT_EQ(f.back(), 4.6);
    for (std::size_t k = 1; k < f.size(); ++k) EXPECT_NEAR(f[k] - f[k - 1], 0.0026, 1e-14) << k;

    const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    const BandTermination band = DesignBandTermination(d.Network, d.State);
    EXPECT_EQ(band.SourceOhms, 12.5);
    EXPECT_EQ(band.FrequenciesGHz, InBandFrequenciesGHz(2, 4));
    ASSERT_EQ(band.LoadOhms.size(), 1001u);
    for (const Complex z : band.LoadOhms) EXPECT_EQ(z, Complex(50, 0));
    EXPECT_EQ(InBandFrequenciesGHz(3, 5, 1), std::vector<double>{3});
}

// The band evaluator's worst figures for many sets of values against the
// analysis at every frequency of the band: the engine's lossy analysis and
// the test's chain matrix. Bands of 1001 points and of counts that leave the
// last block of frequencies part-filled, with the design's load and a complex
// one.
TEST(BandEvaluator, GivesTheWorstFiguresOfTheAnalysisAtEveryFrequency) {
    for (const NamedNetwork& n : Networks()) {
        SCOPED_TRACE(n.Name);
        for (const int points : {1001, 37, 1}) {
            for (const bool complexLoad : {false, true}) {
                BandTermination band = ResistiveBandTermination(n.Network.SourceOhms, n.Network.LoadOhms, n.F1GHz,
                                                                n.F2GHz, points);
                if (complexLoad) {
                    for (std::size_t k = 0; k < band.LoadOhms.size(); ++k) {
                        band.LoadOhms[k] = MeasuredLikeLoad(band.FrequenciesGHz[k]);
                    }
                }
                for (const QualityCase q : Qualities) {
                    SCOPED_TRACE(std::to_string(points) + " points" + (complexLoad ? ", complex load" : "") +
                                 ", Q " + std::to_string(q.L) + " / " + std::to_string(q.C));
                    const BandEvaluator evaluator(n.Network, {q.L, q.C}, band);
                    // The values as designed and moved by a few percent each way.
                    for (const double spread : {0.0, 0.04, -0.07}) {
                        Network moved = n.Network;
                        std::vector<double> values;
                        for (std::size_t i = 0; i < moved.Branches.size(); ++i) {
                            moved.Branches[i].Value *= 1 + spread * (i % 2 == 0 ? 1 : -0.5);
                            values.push_back(moved.Branches[i].Value);
                        }
                        const BandWorst w = evaluator.Evaluate(values);
                        const InBandFigures a = AnalyseInBand(moved, {q.L, q.C}, band);
                        const testing::WorstFigures t =
                            WorstOver(moved, q.L, q.C, band.SourceOhms, band.FrequenciesGHz, band.LoadOhms);
                        EXPECT_NEAR(w.ReturnLossLowDb(), a.WorstReturnLossLowDb, 1e-9);
                        EXPECT_NEAR(w.ReturnLossHighDb(), a.WorstReturnLossHighDb, 1e-9);
                        EXPECT_NEAR(w.ReturnLossDb(), a.WorstReturnLossDb, 1e-9);
                        EXPECT_NEAR(w.InsertionLossDb(), a.MaxInsertionLossDb, 1e-9);
                        EXPECT_NEAR(w.ReturnLossDb(), t.ReturnLossDb(), 1e-9);
                        EXPECT_NEAR(w.InsertionLossDb(), t.InsertionLossDb, 1e-9);
                    }
                }
            }
        }
    }
}

// A band from DC: the quasi-highpass ladder blocks there whatever its values,
// the quasi-lowpass one does not.
TEST(BandEvaluator, ABandFromDcIsTotallyReflectedOnlyByALadderThatBlocksDc) {
    const Network highpass = DesignNetwork(Request("1", "3", "75", "10", 6, Topology::QuasiHighpass)).Network;
    const BandTermination fromDc = ResistiveBandTermination(10, 75, 0, 3);
    const BandEvaluator blocked(highpass, {40, 300}, fromDc);
    std::vector<double> values;
    for (const Branch& b : highpass.Branches) values.push_back(b.Value);
    const BandWorst w = blocked.Evaluate(values);
    EXPECT_EQ(w.ReturnLossDb(), 0);
    EXPECT_EQ(w.InsertionLossDb(), Infinity);
    EXPECT_EQ(AnalyseInBand(highpass, {40, 300}, fromDc).WorstReturnLossDb, 0);

    const testing::DesignedNetwork lowpass = DesignNetwork(Request("0", "2", "50", "12.5", 4));
    const BandTermination band = DesignBandTermination(lowpass.Network, lowpass.State);
    ASSERT_EQ(band.FrequenciesGHz.front(), 0);
    std::vector<double> lowpassValues;
    for (const Branch& b : lowpass.Network.Branches) lowpassValues.push_back(b.Value);
    const BandWorst passing = BandEvaluator(lowpass.Network, {40, 300}, band).Evaluate(lowpassValues);
    const InBandFigures a = AnalyseInBand(lowpass.Network, {40, 300}, band);
    EXPECT_NEAR(passing.ReturnLossDb(), a.WorstReturnLossDb, 1e-9);
    EXPECT_NEAR(passing.InsertionLossDb(), a.MaxInsertionLossDb, 1e-9);
    EXPECT_GT(passing.ReturnLossDb(), 1);
}

// A frequency whose figures are not numbers (here a load that is none) is
// the worst of the band wherever it lies, for the fast evaluator and the
// analysis alike: never passed over as if it reflected nothing.
TEST(BandEvaluator, AFrequencyWithoutFiguresIsTheWorstOfTheBand) {
    const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    std::vector<double> values;
    for (const Branch& b : d.Network.Branches) values.push_back(b.Value);
    const BandTermination band = DesignBandTermination(d.Network, d.State);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{500}, band.FrequenciesGHz.size() - 1}) {
        for (const QualityFactors q : {QualityFactors{}, QualityFactors{40, 300}}) {
            SCOPED_TRACE("frequency " + std::to_string(k) + (q.Lossless() ? ", lossless" : ", lossy"));
            BandTermination broken = band;
            broken.LoadOhms[k] = {nan, 0};
            const BandWorst w = BandEvaluator(d.Network, q, broken).Evaluate(values);
            EXPECT_TRUE(std::isnan(w.ReturnLossDb())) << w.ReturnLossDb();
            EXPECT_TRUE(std::isnan(w.InsertionLossDb())) << w.InsertionLossDb();
            const InBandFigures a = AnalyseInBand(d.Network, q, broken);
            EXPECT_TRUE(std::isnan(a.WorstReturnLossDb)) << a.WorstReturnLossDb;
            EXPECT_TRUE(std::isnan(a.MaxInsertionLossDb)) << a.MaxInsertionLossDb;
        }
    }
}

}  // namespace
}  // namespace zembro
