// The engine's circuit analysis of a listed ladder: on circuits with a closed
// form, against the response every design promises, and for the values the
// listing prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/network/network_analysis.h"
#include "analysis/network/response_sweep.h"
#include "core/number_parsing.h"
#include "support/designs.h"
#include "support/ladder_analysis.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Band;
using testing::Terminations;

using testing::DesignedLoss;
using testing::DesignRun;
using testing::HighpassImage;
using testing::Request;

constexpr double Pi = std::numbers::pi;

// ---------------------------------------------------------------------------
// Circuits whose response is known in closed form.

// Elements of 0, as a listing may print them: a series inductance and a shunt
// capacitance of 0 drop out, and the ladder is the one without them; a series
// capacitance or a shunt inductance of 0 opens or shorts the line, and the
// ladder passes nothing: loss and VSWR infinite, total reflection, and
// neither S21 nor its phase and delay.
TEST(NetworkAnalysis, AnElementOfZeroDropsOutOrBlocksTheLadder) {
    const double rs = 12.5;
    const double rl = 50;
    const Branch seriesL{BranchPlacement::Series, 'L', 2};
    const Branch shuntC{BranchPlacement::Shunt, 'C', 1};
    const struct {
        const char* name;
        Network network;
        bool blocks;
        Network without;  // what it is with the element of 0 taken out
    } cases[] = {
        {"series L of 0", {{{BranchPlacement::Series, 'L', 0}, shuntC}, rs, rl}, false, {{shuntC}, rs, rl}},
        {"shunt C of 0", {{seriesL, {BranchPlacement::Shunt, 'C', 0}}, rs, rl}, false, {{seriesL}, rs, rl}},
        {"series C of 0", {{{BranchPlacement::Series, 'C', 0}, shuntC}, rs, rl}, true, {}},
        {"shunt L of 0", {{seriesL, {BranchPlacement::Shunt, 'L', 0}}, rs, rl}, true, {}},
        {"a series L whose impedance is beyond a double", {{{BranchPlacement::Series, 'L', 1e308}}, rs, rl}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (double f : {0.5, 2.0, 7.0}) {
            const NetworkResponse r = AnalyseNetwork(c.network, f);
            EXPECT_EQ(r.Blocked, c.blocks);
            EXPECT_EQ(ScatteringParameters(c.network, f, 50, 50).Blocked, c.blocks);
            if (c.blocks) {
                EXPECT_EQ(r.TransducerGain, 0);
                EXPECT_EQ(r.InsertionLossDb, std::numeric_limits<double>::infinity());
                EXPECT_EQ(r.VswrLow, std::numeric_limits<double>::infinity());
                EXPECT_EQ(r.ReflectionLow, 1);
                EXPECT_EQ(r.ReflectionHigh, 1);
                EXPECT_EQ(r.ReturnLossLowDb, 0);
                EXPECT_EQ(r.ReturnLossHighDb, 0);
                continue;
            }
            const NetworkResponse expected = AnalyseNetwork(c.without, f);
            EXPECT_DOUBLE_EQ(r.TransducerGain, expected.TransducerGain) << f;
            EXPECT_DOUBLE_EQ(r.PhaseS21Deg, expected.PhaseS21Deg) << f;
            EXPECT_DOUBLE_EQ(r.GroupDelayNs, expected.GroupDelayNs) << f;
            EXPECT_TRUE(std::isfinite(r.VswrLow) && std::isfinite(r.VswrHigh)) << f;
        }
    }
}


// One series inductance L between rs and rl: S21 = 2 sqrt(rs rl) / (rs + rl + j w L),
// so |S21|^2 = 4 rs rl / ((rs + rl)^2 + (w L)^2), arg S21 = -atan(w L / (rs + rl))
// and the group delay is L (rs + rl) / ((rs + rl)^2 + (w L)^2). The series
// capacitance C has w L replaced by -1 / (w C): a phase lead, and a delay
// (rs + rl) / (w^2 C) / ((rs + rl)^2 + 1 / (w C)^2).
TEST(NetworkAnalysis, OneSeriesBranchHasItsClosedFormGainPhaseAndDelay) {
    const double rs = 12.5;
    const double rl = 50;
    const double l = 2e-9;    // H
    const double c = 1e-12;   // F
    const Network inductor{{{BranchPlacement::Series, 'L', 2}}, rs, rl};
    const Network capacitor{{{BranchPlacement::Series, 'C', 1}}, rs, rl};
    for (double fGHz : {0.1, 1.0, 3.7, 25.0}) {
        SCOPED_TRACE("f = " + std::to_string(fGHz) + " GHz");
        const double w = 2 * Pi * fGHz * 1e9;
        const double sum = rs + rl;
        for (const bool isInductor : {true, false}) {
            SCOPED_TRACE(isInductor ? "series L" : "series C");
            const double x = isInductor ? w * l : -1 / (w * c);
            const double dx = isInductor ? l : 1 / (w * w * c);
            const NetworkResponse r = AnalyseNetwork(isInductor ? inductor : capacitor, fGHz);
            const double gain = 4 * rs * rl / (sum * sum + x * x);
            // A handful of roundings of order-one terms; the delay's scale is ns.
            EXPECT_NEAR(r.TransducerGain / gain, 1, 1e-14);
            EXPECT_NEAR(r.LossFunction, ((rl - rs) * (rl - rs) + x * x) / (4 * rs * rl), 1e-14);
            EXPECT_NEAR(r.PhaseS21Deg, -std::atan(x / sum) * 180 / Pi, 1e-12);
            EXPECT_NEAR(r.GroupDelayNs, dx * sum / (sum * sum + x * x) * 1e9, 1e-14);
            // The input impedance rl + j x seen from rs, and rs + j x seen from rl.
            const double g1 = std::abs(std::complex<double>(rl - rs, x) / std::complex<double>(rl + rs, x));
            EXPECT_NEAR(r.ReflectionLow, g1, 1e-15);
            EXPECT_NEAR(r.ReflectionHigh, g1, 1e-15);
            // The VSWR magnifies a rounding of |Gamma| by 2 / (1 - |Gamma|)^2,
            // about VSWR^2 / 2: near total reflection, below 0.1 GHz, thousands of times.
            const double vswr = (1 + g1) / (1 - g1);
            EXPECT_NEAR(r.VswrLow, vswr, 1e-15 * vswr * vswr + 1e-13);
            EXPECT_NEAR(r.ReturnLossLowDb, -20 * std::log10(g1), 1e-13);
        }
    }
}

// An L-section from 12.5 to 50 ohm matched at 1 GHz (Q = sqrt(3)): total
// transmission there, the terminations' mismatch where the family is
// transparent, equal reflections at both ports (a lossless two-port reflects
// as much at one end as at the other), and a ladder turned round between its
// terminations no longer matches.
TEST(NetworkAnalysis, AnLSectionMatchesAtItsFrequencyAndReflectsEquallyAtBothPorts) {
    const double q = std::sqrt(3.0);
    const double w0 = 2 * Pi * 1e9;
    const struct {
        const char* name;
        Network network;
        double transparentGHz;
    } cases[] = {
        {"series L, shunt C",
         {{{BranchPlacement::Series, 'L', q * 12.5 / w0 * 1e9}, {BranchPlacement::Shunt, 'C', q / 50 / w0 * 1e12}},
          12.5, 50},
         1e-6},
        {"series C, shunt L",
         {{{BranchPlacement::Series, 'C', 1 / (q * 12.5 * w0) * 1e12}, {BranchPlacement::Shunt, 'L', 50 / (q * w0) * 1e9}},
          12.5, 50},
         1e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkResponse match = AnalyseNetwork(c.network, 1);
        // Rounding of a few order-one terms.
        EXPECT_NEAR(match.TransducerGain, 1, 1e-14);
        EXPECT_NEAR(match.LossFunction, 0, 1e-14);
        EXPECT_LT(match.ReflectionLow, 1e-7);
        // 1e-6 (or 1e6 times) off the match each branch keeps 1e-6 of its
        // reactance: the gain moves by about Q^2 1e-12.
        EXPECT_NEAR(AnalyseNetwork(c.network, c.transparentGHz).TransducerGain, 0.64, 1e-10);
        for (double f : {0.3, 0.8, 1.7, 4.0}) {
            const NetworkResponse r = AnalyseNetwork(c.network, f);
            // Power is conserved: |S11|^2 + |S21|^2 = 1 to rounding.
            EXPECT_NEAR(r.ReflectionLow * r.ReflectionLow + r.TransducerGain, 1, 1e-14) << f;
            EXPECT_NEAR(r.ReflectionHigh, r.ReflectionLow, 1e-14) << f;
            EXPECT_NEAR(r.TransducerGain * (1 + r.LossFunction), 1, 1e-14) << f;
        }
        Network reversed = c.network;
        std::swap(reversed.SourceOhms, reversed.LoadOhms);
        EXPECT_LT(AnalyseNetwork(reversed, 1).TransducerGain, 0.9);
    }
}

// The scattering matrix at other references: reciprocal (S12 = S21), lossless
// (unitary), and at the terminations themselves the transducer gain.
TEST(NetworkAnalysis, ScatteringMatrixIsReciprocalLosslessAndGivesTheGainAtTheTerminations) {
    DesignRun run(Request("2", "4", "50", "12.5", 6));
    ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
    const Network network = run.Result.Ladder;
    for (double f : {0.5, 2.0, 3.1, 4.0, 9.0}) {
        SCOPED_TRACE("f = " + std::to_string(f) + " GHz");
        const ScatteringMatrix s = ScatteringParameters(network, f, 50, 50);
        // Rounding of the chain products, elements of order one to ten.
        EXPECT_NEAR(std::abs(s.S12 - s.S21), 0, 1e-13);
        EXPECT_NEAR(std::norm(s.S11) + std::norm(s.S21), 1, 1e-13);
        EXPECT_NEAR(std::norm(s.S22) + std::norm(s.S12), 1, 1e-13);
        EXPECT_NEAR(std::abs(s.S11 * std::conj(s.S12) + s.S21 * std::conj(s.S22)), 0, 1e-13);
        const ScatteringMatrix t = ScatteringParameters(network, f, 12.5, 50);
        const NetworkResponse r = AnalyseNetwork(network, f);
        EXPECT_NEAR(std::norm(t.S21), r.TransducerGain, 1e-14);
        EXPECT_NEAR(std::abs(t.S11), r.ReflectionLow, 1e-13);
        EXPECT_NEAR(std::abs(t.S22), r.ReflectionHigh, 1e-13);
        EXPECT_NEAR(-std::arg(t.S21) * 180 / Pi, -r.PhaseS21Deg, 1e-11);
    }
}

// The delay from the derivative chain against the slope of the phase between
// two close frequencies, in both families, in and out of the band.
TEST(NetworkAnalysis, GroupDelayIsTheSlopeOfThePhase) {
    for (const Topology topology : {Topology::QuasiLowpass, Topology::QuasiHighpass}) {
        SCOPED_TRACE(topology == Topology::QuasiLowpass ? "quasi-lowpass" : "quasi-highpass");
        DesignRun run(Request("2", "4", "50", "12.5", 8, topology));
        ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
        const Network network = run.Result.Ladder;
        for (double f : {1.0, 2.0, 2.7, 3.5, 4.0, 6.0}) {
            SCOPED_TRACE("f = " + std::to_string(f) + " GHz");
            const double h = 1e-6;  // GHz
            double dPhase = AnalyseNetwork(network, f + h).PhaseS21Deg - AnalyseNetwork(network, f - h).PhaseS21Deg;
            if (dPhase > 180) dPhase -= 360;
            if (dPhase < -180) dPhase += 360;
            const double slopeNs = -dPhase / 360 / (2 * h);  // degrees per GHz to ns
            const double delay = AnalyseNetwork(network, f).GroupDelayNs;
            EXPECT_GT(delay, 0);
            // The central difference errs by h^2 times the third derivative
            // (ns scale, about 1e-12 here) and by the phase's rounding, 1e-13
            // degrees over 2e-6 GHz: 1e-10 ns relative to a delay of about 1 ns.
            EXPECT_NEAR(slopeNs, delay, 1e-7 * delay);
        }
    }
}

// The engine and the test's own chain-matrix analysis agree on every design of a small grid.
TEST(NetworkAnalysis, AgreesWithAnIndependentChainAnalysis) {
    for (const Topology topology : {Topology::QuasiLowpass, Topology::QuasiHighpass}) {
        for (int order : {2, 6, 10}) {
            SCOPED_TRACE(std::to_string(order) + (topology == Topology::QuasiLowpass ? " lowpass" : " highpass"));
            DesignRun run(Request("1", "9", "100", "1", order, topology));
            ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
            const std::vector<Branch> elements =
                testing::ListedElementsOf(run.Request, run.State, run.Workspace.ElementValues);
            const Network network = run.Result.Ladder;
            for (double f : {0.3, 1.0, 5.0, 9.0, 30.0}) {
                const testing::LadderResponse expected = testing::PhysicalLadderResponse(elements, 1, 100, f * 1000);
                const NetworkResponse r = AnalyseNetwork(network, f);
                // The same products in a different grouping: rounding relative to the
                // chain's largest terms, which a 100:1 ratio makes large.
                EXPECT_NEAR(r.TransducerGain, expected.Gain, 1e-12) << f;
                EXPECT_NEAR(r.LossFunction / expected.Loss, 1, 1e-9) << f;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The designed ladders: the analysis must show the response each was designed for.


// From 4.9 % to 187 % bandwidth, impedance ratios 1.04, 4 and 100.
const Band kBands[] = {{"1", "1.05"}, {"2", "4"}, {"1", "9"}, {"0.1", "3"}};
const Terminations kTerminations[] = {{"50", "48"}, {"50", "12.5"}, {"100", "1"}};

// The synthesis keeps the response to 1e-9 relative to the ripple (or to the
// loss itself outside the band) at every order, with an offset or without:
// the analysis must add nothing measurable to that.
constexpr double kResponseTolerance = 1e-9;

// |S21|^2 near 1 has an ulp of 2.2e-16: a ripple below 16 ulps over the
// tolerance cannot be resolved, so the measure never divides by less.
constexpr double kResolvableRipple = 16 * std::numeric_limits<double>::epsilon() / kResponseTolerance;

// The deviation of an analysed loss function from the designed one, measured
// against the ripple in the band and against the loss itself outside it.
double LossDeviation(double analysed, double designed, double epsilonSq) {
    const double ripple = std::clamp(epsilonSq, kResolvableRipple, 1.0);
    return std::abs(analysed - designed) / (designed + ripple);
}

// Frequencies in GHz: below the band, every ripple peak and reflection zero
// of the band, and above it far into the stopband.
std::vector<double> ProbeFrequencies(const DesignState& s, Topology topology) {
    std::vector<double> w;
    for (double f : {0.05, 0.5, 0.9, 0.99}) w.push_back(f * s.LowerEdgeNorm);
    auto atX = [&](double x) { return std::sqrt(s.MidNorm * s.MidNorm - x * s.HalfSpanSq); };
    const int n = s.HalfOrder;
    for (int j = 0; j <= 2 * n; ++j) {
        const double lowpass = atX(std::cos(j * Pi / (2 * n)));
        // The highpass ladder has its peaks and zeros at the image frequencies.
        w.push_back(topology == Topology::QuasiLowpass ? lowpass : HighpassImage(s, lowpass));
    }
    w.push_back(atX(0.37));
    for (double f : {1.01, 1.2, 2.0, 10.0}) w.push_back(f * s.UpperEdgeNorm);
    std::vector<double> f;
    for (double x : w) f.push_back(x * s.CenterFreqMHz / 1000);
    return f;
}

// The designed loss from the test's own formula, at the image frequency for the highpass family.
double Designed(const DesignRun& run, double fGHz) {
    const DesignState& s = run.State;
    double w = fGHz * 1000 / s.CenterFreqMHz;
    if (run.Request.Topology == Topology::QuasiHighpass) w = HighpassImage(s, w);
    const double offset = run.Request.Absorb ? s.OffsetFactor : 0;
    return DesignedLoss(s, w, offset);
}

// The worst deviation of one design, and the engine's own designed response on the way.
double WorstDeviation(const DesignRun& run) {
    const Network network = run.Result.Ladder;
    double worst = 0;
    for (double f : ProbeFrequencies(run.State, run.Request.Topology)) {
        const double designed = Designed(run, f);
        worst = std::max(worst, LossDeviation(AnalyseNetwork(network, f).LossFunction, designed, run.State.EpsilonSq));
        // The engine's formula for the designed response is the same
        // polynomial: rounding of the recurrence, relative to the loss or,
        // at a reflection zero, to the ripple.
        EXPECT_NEAR(DesignedLossFunction(run.Request, run.State, f), designed,
                    1e-12 * (designed + run.State.EpsilonSq))
            << f;
    }
    return worst;
}

TEST(DesignedResponse, TheAnalysedListingHasTheEquirippleResponseAtEveryOrderInBothFamilies) {
    double worst = 0;
    for (const Band& band : kBands) {
        for (const Terminations& t : kTerminations) {
            for (int order : {2, 4, 6, 8, 10}) {
                for (const Topology topology : {Topology::QuasiLowpass, Topology::QuasiHighpass}) {
                    SCOPED_TRACE(std::string(band.f1) + "-" + band.f2 + " GHz, " + t.high + "/" + t.low +
                                 " ohm, N=" + std::to_string(order) +
                                 (topology == Topology::QuasiLowpass ? ", lowpass" : ", highpass"));
                    DesignRun run(Request(band.f1, band.f2, t.high, t.low, order, topology));
                    ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
                    const double d = WorstDeviation(run);
                    EXPECT_LT(d, kResponseTolerance);
                    worst = std::max(worst, d);
                }
            }
        }
    }
    std::printf("largest deviation of a plain match: %.3g\n", worst);
}

// The absorbing modes: every choice of zero sides in the manual mode and the
// automatic mode's absorbed loads, whose offset stays in the state.
TEST(DesignedResponse, OffsetLaddersOfBothAbsorbingModesHaveTheOffsetResponse) {
    double worst[11] = {};
    int completed = 0;
    for (int order : {2, 4, 6, 8, 10}) {
        const int n = order / 2;
        for (const char* offset : {"0.05", "0.3"}) {
            for (int sides = 0; sides < (1 << n); sides += (n > 3 ? 3 : 1)) {
                std::vector<int> right;
                for (int k = 1; k <= n; ++k) {
                    if ((sides >> (k - 1)) & 1) right.push_back(k);
                }
                DesignRequest request = testing::ManualRequest(offset, order);
                for (int k : right) request.ZeroRight[static_cast<std::size_t>(k)] = true;
                SCOPED_TRACE("manual N=" + std::to_string(order) + ", " + offset + " dB, sides " + std::to_string(sides));
                DesignRun run(request);
                ASSERT_TRUE(IsCompleted(run.Result.Outcome)) << OutcomeName(run.Result.Outcome);
                ++completed;
                const double d = WorstDeviation(run);
                EXPECT_LT(d, kResponseTolerance);
                worst[order] = std::max(worst[order], d);
            }
        }
    }
    const struct {
        LoadType load;
        const char* element;
        Topology topology;
    } loads[] = {{LoadType::SRL, "1", Topology::QuasiLowpass},
                 {LoadType::PRC, "2", Topology::QuasiLowpass},
                 {LoadType::SRC, "2", Topology::QuasiHighpass},
                 {LoadType::PRL, "3", Topology::QuasiHighpass}};
    for (const auto& l : loads) {
        for (int order : {4, 6, 8, 10}) {
            SCOPED_TRACE("automatic N=" + std::to_string(order) + ", element " + l.element);
            DesignRun run(testing::AutomaticRequest(l.load, l.element, order, "2", "4", "50", "12.5", l.topology));
            ASSERT_TRUE(IsCompleted(run.Result.Outcome)) << OutcomeName(run.Result.Outcome);
            const double d = WorstDeviation(run);
            EXPECT_LT(d, kResponseTolerance);
            worst[order] = std::max(worst[order], d);
        }
    }
    std::printf("largest deviation of an offset ladder by order: 2: %.3g, 4: %.3g, 6: %.3g, 8: %.3g, 10: %.3g\n",
                worst[2], worst[4], worst[6], worst[8], worst[10]);
    EXPECT_EQ(completed, 62) << "every manual design of the grid";
}

// The design's largest in-band reflection, found by sweeping the analysed
// ladder through the band, is the figure of its ripple peaks.
TEST(DesignedResponse, WorstInBandReflectionIsWhatTheLadderReflectsAtItsPeaks) {
    const DesignRequest requests[] = {
        Request("2", "4", "50", "12.5", 4),
        Request("1", "9", "100", "1", 8, Topology::QuasiHighpass),
        testing::ManualRequest("0.2", 6, {2}),
        testing::AutomaticRequest(LoadType::SRL, "1", 6),
    };
    for (const DesignRequest& request : requests) {
        DesignRun run(request);
        SCOPED_TRACE(run.Request.LowerFreqText + "-" + run.Request.UpperFreqText + " GHz, N=" +
                     std::to_string(request.Order));
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const Network network = run.Result.Ladder;
        const double f1 = run.State.LowerFreqMHz / 1000;
        const double f2 = run.State.UpperFreqMHz / 1000;
        double largest = 0;
        for (int i = 0; i <= 20000; ++i) {
            const NetworkResponse r = AnalyseNetwork(network, f1 + (f2 - f1) * i / 20000);
            largest = std::max({largest, r.ReflectionLow, r.ReflectionHigh});
        }
        const double gamma = DesignedWorstReflection(run.Request, run.State);
        // The band edges are peaks, so the sweep meets the largest value to the
        // analysis' 1e-9; between the edges it never exceeds it.
        EXPECT_NEAR(largest, gamma, 1e-9 * gamma + 1e-12);
        // The report's VSWR is the same peak.
        EXPECT_NEAR(VswrOfReflection(gamma), run.State.RippleVswr, 1e-12 * run.State.RippleVswr);
    }
}

// A plain match whose state still holds an absorbing design's offset, as a
// state carried from design to design would: the offset is not part of the
// plain match's response.
TEST(DesignedResponse, APlainMatchIgnoresTheOffsetAnEarlierDesignLeft) {
    DesignRun manual(testing::ManualRequest("0.3", 4));
    ASSERT_TRUE(IsCompleted(manual.Result.Outcome));
    DesignRequest plain = Request("2", "4", "50", "12.5", 4);
    const DesignResult result = Calculate(plain, manual.Workspace);
    ASSERT_EQ(result.Outcome, Outcome::Completed);
    DesignState state = result.State;
    state.OffsetFactor = manual.State.OffsetFactor;
    ASSERT_GT(state.OffsetFactor, 0.07);  // still the manual design's
    EXPECT_EQ(DesignedOffsetFactor(plain, state), 0);
    const Network network = result.Ladder;
    for (double f : {2.0, 3.0, 4.0}) {
        // As the grid above.
        EXPECT_LT(LossDeviation(AnalyseNetwork(network, f).LossFunction,
                                DesignedLossFunction(plain, state, f), state.EpsilonSq),
                  kResponseTolerance);
    }
}

// ---------------------------------------------------------------------------
// The printed values: exactly those the listing shows.

// The element lines of the panel, "L=0.833 Nano-Henry", as numbers.
std::vector<double> PanelValues(const std::vector<std::string>& panel) {
    std::vector<double> values;
    for (const std::string& line : panel) {
        if (line.rfind("L=", 0) == 0 || line.rfind("C=", 0) == 0) values.push_back(ParseLeadingNumber(line.substr(2)));
    }
    return values;
}

TEST(PrintedValues, ThePrintedNetworkCarriesThePanelsNumbersAndShowsTheirRounding) {
    const DesignRequest requests[] = {
        Request("2", "4", "50", "12.5", 4),
        Request("0.1", "3", "100", "1", 10, Topology::QuasiHighpass),
        testing::AutomaticRequest(LoadType::PRC, "2", 6),
    };
    for (const DesignRequest& request : requests) {
        DesignRun run(request);
        SCOPED_TRACE("N=" + std::to_string(request.Order));
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const Network computed = run.Result.Ladder;
        const Network printed =
            PrintedNetwork(run.Result.Ladder);
        const std::vector<double> panel = PanelValues(run.View.Panel);
        ASSERT_EQ(panel.size(), printed.Branches.size());
        bool anyRounded = false;
        for (std::size_t i = 0; i < panel.size(); ++i) {
            SCOPED_TRACE("element " + std::to_string(i + 1));
            EXPECT_EQ(printed.Branches[i].Value, panel[i]);
            EXPECT_EQ(printed.Branches[i].Kind, computed.Branches[i].Kind);
            EXPECT_EQ(printed.Branches[i].Placement, i % 2 == 0 ? BranchPlacement::Series : BranchPlacement::Shunt);
            // Four decimals, halves away from zero.
            EXPECT_LE(std::abs(printed.Branches[i].Value - computed.Branches[i].Value), 0.5e-4 + 1e-15);
            anyRounded = anyRounded || printed.Branches[i].Value != computed.Branches[i].Value;
        }
        ASSERT_TRUE(anyRounded);
        // The rounding shows in the response, as a small change of the loss in the band.
        double largestChange = 0;
        for (double f : ProbeFrequencies(run.State, run.Request.Topology)) {
            const double a = AnalyseNetwork(computed, f).InsertionLossDb;
            const double b = AnalyseNetwork(printed, f).InsertionLossDb;
            largestChange = std::max(largestChange, std::abs(a - b));
        }
        EXPECT_GT(largestChange, 1e-9);
        EXPECT_LT(largestChange, 1.0);
    }
}

TEST(ResponseSweep, RunsFromWellBelowTheBandToWellAboveIt) {
    const struct {
        const char* f1;
        const char* f2;
        double low;
        double high;
    } cases[] = {
        {"2", "4", 0.5, 6},        // a quarter of F1, one bandwidth above F2
        {"8", "18", 2, 28},
        {"1", "1.05", 0.95, 1.1},  // one bandwidth either side
        {"0", "3", 0.03, 6},       // from DC: a hundredth of the band above it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.f1) + "-" + c.f2 + " GHz");
        DesignRun run(Request(c.f1, c.f2, "50", "12.5", 4));
        const std::vector<double> f = ResponseSweepGHz(run.State, 401);
        ASSERT_EQ(f.size(), 401u);
        // Decimal band edges in MHz and back.
        EXPECT_NEAR(f.front(), c.low, 1e-12);
        EXPECT_DOUBLE_EQ(f.back(), c.high);
        EXPECT_GT(f.front(), 0);
        for (std::size_t i = 1; i < f.size(); ++i) EXPECT_GT(f[i], f[i - 1]);
    }
}


// ---------------------------------------------------------------------------
// The update of each series or shunt branch against the general chain product.

// Two doubles of the same bits: the same value and, for a 0, the same sign.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameResponse(const NetworkResponse& got, const NetworkResponse& want) {
    const struct {
        const char* name;
        double NetworkResponse::*field;
    } fields[] = {
        {"gain", &NetworkResponse::TransducerGain},      {"loss function", &NetworkResponse::LossFunction},
        {"insertion loss", &NetworkResponse::InsertionLossDb}, {"|S11|", &NetworkResponse::ReflectionLow},
        {"|S22|", &NetworkResponse::ReflectionHigh},     {"return loss 1", &NetworkResponse::ReturnLossLowDb},
        {"return loss 2", &NetworkResponse::ReturnLossHighDb}, {"VSWR 1", &NetworkResponse::VswrLow},
        {"VSWR 2", &NetworkResponse::VswrHigh},          {"phase", &NetworkResponse::PhaseS21Deg},
        {"group delay", &NetworkResponse::GroupDelayNs},
    };
    EXPECT_EQ(got.Blocked, want.Blocked);
    for (const auto& f : fields) {
        EXPECT_TRUE(SameBits(got.*f.field, want.*f.field))
            << f.name << ": " << got.*f.field << " against " << want.*f.field << " at " << want.FrequencyGHz << " GHz";
    }
}

void ExpectSameScattering(const ScatteringMatrix& got, const ScatteringMatrix& want, double f) {
    EXPECT_EQ(got.Blocked, want.Blocked);
    const std::complex<double> g[] = {got.S11, got.S21, got.S12, got.S22};
    const std::complex<double> w[] = {want.S11, want.S21, want.S12, want.S22};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(SameBits(g[k].real(), w[k].real()) && SameBits(g[k].imag(), w[k].imag()))
            << "S-parameter " << k << " at " << f << " GHz: " << g[k] << " against " << w[k];
    }
}

// Every figure of the analysis and every S-parameter the exports write, by
// the ladder update and by the general product, to the last bit, the sign of
// a zero included: the designed ladders of both families at every order (as
// computed and as printed) over their own sweeps, the window's from DC among
// them, and ladders of mixed kinds as a measured load's search gives them.
TEST(ChainProducts, TheLadderUpdateGivesTheGeneralProductsFiguresToTheBit) {
    std::vector<std::pair<std::string, Network>> networks;
    std::vector<std::vector<double>> sweeps;
    for (const Band& band : {Band{"2", "4"}, Band{"0.1", "3"}, Band{"1", "1.05"}}) {
        for (int order : {2, 4, 6, 8, 10}) {
            for (const Topology topology : {Topology::QuasiLowpass, Topology::QuasiHighpass}) {
                DesignRun run(Request(band.f1, band.f2, "50", "12.5", order, topology));
                ASSERT_EQ(run.Result.Outcome, Outcome::Completed);
                std::vector<double> f = ResponseSweepGHz(run.State, 401);
                const std::vector<double> window = SweepFrequencies(DefaultSweepRange(run.Request, run.State));
                f.insert(f.end(), window.begin(), window.end());
                const std::string name = std::string(band.f1) + "-" + band.f2 + " GHz N=" + std::to_string(order) +
                                         (topology == Topology::QuasiLowpass ? " lowpass" : " highpass");
                networks.push_back({name, run.Result.Ladder});
                sweeps.push_back(f);
                networks.push_back({name + " as printed", PrintedNetwork(run.Result.Ladder)});
                sweeps.push_back(f);
            }
        }
    }
    // Band-pass ladders from a load's terminals to the source, of one to
    // twelve elements, starting with either placement.
    const Branch mixed[] = {SeriesInductor(12),  ShuntCapacitor(3.3), SeriesCapacitor(1.8), ShuntInductor(4.7),
                            SeriesInductor(0.9), ShuntInductor(22),   SeriesCapacitor(0.6), ShuntCapacitor(0.2),
                            SeriesInductor(150), ShuntCapacitor(40),  SeriesCapacitor(9),   ShuntInductor(0.3)};
    for (std::size_t n = 1; n <= std::size(mixed); ++n) {
        for (const bool shuntFirst : {false, true}) {
            Network network{{}, 50, 50};
            for (std::size_t k = 0; k < n; ++k) network.Branches.push_back(mixed[(k + (shuntFirst ? 1 : 0)) % 12]);
            networks.push_back({"band-pass of " + std::to_string(n) + (shuntFirst ? ", shunt first" : ""), network});
            std::vector<double> f{0};
            for (int k = 0; k <= 400; ++k) f.push_back(0.05 * std::pow(400.0, k / 400.0));  // 50 MHz to 20 GHz
            sweeps.push_back(f);
        }
    }
    for (std::size_t i = 0; i < networks.size(); ++i) {
        SCOPED_TRACE(networks[i].first);
        const Network& network = networks[i].second;
        for (double f : sweeps[i]) {
            ExpectSameResponse(AnalyseNetwork(network, f), AnalyseNetwork(network, f, ChainProduct::General));
            for (const auto& [z1, z2] : {std::pair{network.SourceOhms, network.LoadOhms}, std::pair{50.0, 50.0}}) {
                ExpectSameScattering(ScatteringParameters(network, f, z1, z2),
                                     ScatteringParameters(network, f, z1, z2, ChainProduct::General), f);
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace zembro
