// The ladder in microstrip: the line model against published values of its
// closed forms, the laminates' reader, the realisation against a chain-matrix
// walk written here, and the copper's files against the sections.

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <complex>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "analysis/microstrip/layout_writers.h"
#include "analysis/microstrip/line_model.h"
#include "analysis/microstrip/realisation.h"
#include "analysis/microstrip/substrate.h"
#include "analysis/network/network_analysis.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using Complex = std::complex<double>;

// --- the line model

// Pozar, "Microwave Engineering", 4th ed., Wiley 2012, Example 3.7: a 50 ohm
// line on er 2.20, d = 0.127 cm has W = 0.391 cm and eeff = 1.87. The book
// prints three figures, from Hammerstad's simpler forms of 1975 (its eqs.
// 3.195 and 3.196), quoted as good to about 1 %; so 1 % bounds the
// difference from the 1980 forms (thin strip, quasi-static).
TEST(LineModel, MeetsThePublishedFiftyOhmLine) {
    const Substrate board{2.20, 1.27, 0, 0, CopperConductivity};
    const LineProperties line = MicrostripLine(board, 3.91, 0);
    EXPECT_NEAR(line.Z0, 50.0, 0.01 * 50.0);
    EXPECT_NEAR(line.EpsEff, 1.87, 0.01 * 1.87);
}

// Hammerstad's forms of 1975 ("Equations for microstrip circuit design",
// Proc. 5th European Microwave Conference), computed here, narrow strips
// (u <= 1) with their term 0.04 (1 - u)^2, against the 1980 forms over
// ratios and permittivities of boards: within the 1 % the earlier forms are
// quoted with.
TEST(LineModel, AgreesWithTheSimplerFormsWithinTheirAccuracy) {
    const double eta0 = 376.730313668;
    for (double er : {2.2, 3.66, 4.4, 9.9}) {
        for (double u : {0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
            SCOPED_TRACE("er " + std::to_string(er) + ", W/h " + std::to_string(u));
            const double narrow = u <= 1 ? 0.04 * (1 - u) * (1 - u) : 0;
            const double ee = (er + 1) / 2 + (er - 1) / 2 * (1 / std::sqrt(1 + 12 / u) + narrow);
            const double z0 = u <= 1 ? 60 / std::sqrt(ee) * std::log(8 / u + u / 4)
                                     : eta0 / (std::sqrt(ee) * (u + 1.393 + 0.667 * std::log(u + 1.444)));
            const LineProperties line = MicrostripLine({er, 1, 0, 0, CopperConductivity}, u, 0);
            EXPECT_NEAR(line.EpsEff, ee, 0.01 * ee);
            EXPECT_NEAR(line.Z0, z0, 0.01 * z0);
        }
    }
}

// Physics the closed forms must keep: a thicker strip acts wider (a lower
// impedance, a lower eeff); the dispersion raises eeff from its static value
// towards er, never past it, and the losses grow with frequency.
TEST(LineModel, ThicknessAndDispersionGoTheWayOfThePhysics) {
    const Substrate thin{3.66, 0.508, 0, 0.0037, CopperConductivity};
    const Substrate thick{3.66, 0.508, 35, 0.0037, CopperConductivity};
    const LineProperties a = MicrostripLine(thin, 1.1, 0), b = MicrostripLine(thick, 1.1, 0);
    EXPECT_LT(b.Z0, a.Z0);
    EXPECT_LT(b.EpsEff, a.EpsEff);
    double previous = b.EpsEff, previousLoss = 0;
    for (double f : {1e9, 3e9, 10e9, 30e9, 100e9, 1e12}) {
        SCOPED_TRACE(f);
        const LineProperties line = MicrostripLine(thick, 1.1, f);
        EXPECT_GT(line.EpsEff, previous);
        EXPECT_LT(line.EpsEff, 3.66);
        EXPECT_GT(line.Propagation.real(), previousLoss);
        previous = line.EpsEff;
        previousLoss = line.Propagation.real();
    }
    // Far above the band of any board the field lies in the substrate (0.5 %:
    // the forms approach er slowly).
    EXPECT_NEAR(MicrostripLine(thick, 1.1, 1e12).EpsEff, 3.66, 0.005 * 3.66);
    // f = 0 is the quasi-static line.
    const LineProperties dc = MicrostripLine(thick, 1.1, 0);
    EXPECT_EQ(dc.Z0, dc.Z0Static);
    EXPECT_EQ(dc.EpsEff, dc.EpsEffStatic);
}

// Kirschning, Jansen and Koster's open end (stated within 2.5 % of numerical
// results) against Hammerstad's form of 1975, dl/h = 0.412 (eeff + 0.3)
// (u + 0.264) / ((eeff - 0.258)(u + 0.8)), stated within 4 %: the two may
// differ by their sum, 6.5 %, over the middle ratios; the earlier form falls
// short on wide strips, which is why the later one is the model.
TEST(LineModel, OpenEndAgreesWithTheEarlierForm) {
    for (double er : {2.2, 3.66, 9.9}) {
        for (double u : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE("er " + std::to_string(er) + ", W/h " + std::to_string(u));
            const Substrate board{er, 1, 0, 0, CopperConductivity};
            const double ee = MicrostripLine(board, u, 0).EpsEff;
            const double earlier = 0.412 * (ee + 0.3) * (u + 0.264) / ((ee - 0.258) * (u + 0.8));
            EXPECT_NEAR(OpenEndExtensionMm(board, u, 0), earlier, 0.065 * earlier);
        }
    }
    const Substrate board{3.66, 0.508, 35, 0.0037, CopperConductivity};
    // A step to the same width is no step; to a line of no width, an open end.
    EXPECT_EQ(StepExtensionMm(board, 2, 2, 3e9), 0);
    EXPECT_NEAR(StepExtensionMm(board, 2, 1e-9, 3e9), OpenEndExtensionMm(board, 2, 3e9), 1e-9);
}

// The width found for an impedance has it (1e-9 relative: the bisection runs
// to the last digit of the width).
// The stub's T-junction: a thin stub leaves the main line as it is (its
// displacement below a fiftieth of the main line's width, the transformers 1:1
// within 1e-3 at 3 GHz, far below the first higher mode near 40 GHz), its
// own reference plane inside the main line's parallel-plate half width; a
// stub wider than the main line displaces the main line's planes the more,
// and the transformers fall from 1:1 as the frequency nears that mode.
TEST(LineModel, TeeJunctionLeavesTheMainLineUnderAThinStub) {
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    const double main = *WidthForImpedance(board, 50, 3e9);
    const LineProperties line = MicrostripLine(board, main, 3e9);
    const double plate = 376.730313668 / line.Z0 * board.HeightMm / std::sqrt(line.EpsEff);
    const TeeJunction thin = MicrostripTee(board, main, main, 0.02, 3e9);
    EXPECT_LT(thin.MainShiftAMm, 0.02 * main);
    EXPECT_EQ(thin.MainShiftAMm, thin.MainShiftBMm);
    EXPECT_NEAR(thin.TurnsA2, 1, 1e-3);
    EXPECT_GT(thin.StubShiftMm, 0);
    EXPECT_LT(thin.StubShiftMm, plate / 2);
    const TeeJunction wide = MicrostripTee(board, main, main, 4 * main, 3e9);
    EXPECT_GT(wide.MainShiftAMm, 10 * thin.MainShiftAMm);
    EXPECT_LT(MicrostripTee(board, main, main, 4 * main, 30e9).TurnsA2, wide.TurnsA2);
    // Arms of two widths: each its own displacement, the narrower (higher
    // impedance) arm the larger.
    const TeeJunction uneven = MicrostripTee(board, main, main / 4, main, 3e9);
    EXPECT_GT(uneven.MainShiftBMm, uneven.MainShiftAMm);
}

TEST(LineModel, WidthForImpedanceGivesTheImpedance) {
    const Substrate board{3.66, 0.508, 35, 0.0037, CopperConductivity};
    for (double z : {20.0, 50.0, 120.0}) {
        SCOPED_TRACE(z);
        const std::optional<double> w = WidthForImpedance(board, z, 3e9);
        ASSERT_TRUE(w);
        EXPECT_NEAR(MicrostripLine(board, *w, 3e9).Z0, z, 1e-9 * z);
    }
    EXPECT_FALSE(WidthForImpedance(board, 1e4, 3e9));
    EXPECT_FALSE(WidthForImpedance(board, 0.01, 3e9));
}

// --- the laminates

TEST(Laminates, TheShippedFileReadsWhole) {
    const LaminateReading reading = ReadLaminates(ShippedLaminatesText());
    ASSERT_TRUE(reading.Read()) << reading.Problem;
    EXPECT_GE(reading.Laminates.size(), 5u);
    const std::optional<Substrate> board = ShippedLaminate("RO4350B-0.508");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->RelativePermittivity, 3.66);
    EXPECT_EQ(board->HeightMm, 0.508);
    EXPECT_EQ(board->CopperUm, 35);
    EXPECT_EQ(board->LossTangent, 0.0037);
    EXPECT_FALSE(ShippedLaminate("RO4350B"));
}

TEST(Laminates, EveryFaultIsRefusedWithItsLine) {
    const struct {
        const char* Text;
        const char* Problem;
    } cases[] = {
        {"A 3.66 0.508 35 0.0037\n", "line 1: a laminate is a name and five numbers"},
        {"# c\n\nA 3.66 0.508 35 0.0037 5.8e7 9\n", "line 3: a laminate is a name and five numbers"},
        {"A 3.66 0.508 35 0.0037 5.8e7\nB 0x10 0.508 35 0.0037 5.8e7\n", "line 2: the relative permittivity \"0x10\""},
        {"A 3,66 0.508 35 0.0037 5.8e7\n", "line 1: the relative permittivity \"3,66\""},
        {"A 0.5 0.508 35 0.0037 5.8e7\n", "line 1: the relative permittivity must be"},
        {"A 3.66 0 35 0.0037 5.8e7\n", "line 1: the height must be"},
        {"A 3.66 0.508 600 0.0037 5.8e7\n", "line 1: the copper thickness must be"},
        {"A 3.66 0.508 35 1 5.8e7\n", "line 1: the loss tangent must be"},
        {"A 3.66 0.508 35 0.0037 inf\n", "line 1: the conductivity \"inf\""},
        {"A/B 3.66 0.508 35 0.0037 5.8e7\n", "line 1: the name \"A/B\""},
        {"A 3.66 0.508 35 0.0037 5.8e7\nA 3.55 0.508 35 0.0027 5.8e7\n", "line 2: the laminate A is named twice"},
        {"A 3.66 0.508 35 0.0037 5.8e7\rB\n", "line 1: a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const LaminateReading reading = ReadLaminates(c.Text);
        EXPECT_TRUE(reading.Laminates.empty());
        EXPECT_EQ(reading.Problem.rfind(c.Problem, 0), 0u) << reading.Problem;
    }
    // Comments, blanks, tabs and CR LF line ends are no faults.
    const LaminateReading good = ReadLaminates("# boards\r\n\tA\t3.66 0.508 35 0.0037 5.8e7 # note\r\n\r\n");
    ASSERT_TRUE(good.Read()) << good.Problem;
    ASSERT_EQ(good.Laminates.size(), 1u);
    EXPECT_EQ(good.Laminates[0].Name, "A");
}

// --- the realisation

// The chain matrix of the listed sections, walked here from the line model's
// parts: each line lengthened by the steps where its neighbour along the path
// is narrower and shortened by the displacement of a stub's junction next to
// it; each stub lengthened by its open end and shortened by its junction's
// displacement, its admittance and the junction's susceptance between the
// junction's transformers.
double WalkedReflection(const MicrostripNetwork& n, double f) {
    Complex a = 1, b = 0, c = 0, d = 1;
    const int count = static_cast<int>(n.Sections.size());
    const auto at = [&](int j) -> const MicrostripSection& { return n.Sections[static_cast<std::size_t>(j)]; };
    const auto lineAt = [&](int k, int step) {
        for (int j = k + step; j >= 0 && j < count; j += step) {
            if (at(j).Kind == SectionKind::Line) return j;
        }
        return -1;
    };
    // The junction of stub j, a missing arm taken as the other's width.
    const auto junction = [&](int j) {
        const double before = j > 0 ? at(j - 1).WidthMm : at(j + 1).WidthMm;
        const double after = j + 1 < count ? at(j + 1).WidthMm : at(j - 1).WidthMm;
        return MicrostripTee(n.Substrate, before, after, at(j).WidthMm, f);
    };
    for (int k = 0; k < count; ++k) {
        const MicrostripSection& s = at(k);
        const LineProperties line = MicrostripLine(n.Substrate, s.WidthMm, f);
        double metres = s.LengthMm;
        Complex ma, mb, mc, md;
        if (s.Kind == SectionKind::OpenStub) {
            const TeeJunction t = junction(k);
            metres += OpenEndExtensionMm(n.Substrate, s.WidthMm, f) - t.StubShiftMm;
            const Complex y = Complex(0, t.SusceptanceS) + std::tanh(line.Propagation * metres / 1000.0) / line.Z0;
            const double na = std::sqrt(t.TurnsA2), nb = std::sqrt(t.TurnsB2);
            ma = nb / na, mb = 0, mc = na * nb * y, md = na / nb;
        } else {
            for (int step : {-1, 1}) {
                const int j = lineAt(k, step);
                if (j >= 0 && at(j).WidthMm < s.WidthMm) {
                    metres += StepExtensionMm(n.Substrate, s.WidthMm, at(j).WidthMm, f);
                }
            }
            if (k + 1 < count && at(k + 1).Kind == SectionKind::OpenStub) metres -= junction(k + 1).MainShiftAMm;
            if (k > 0 && at(k - 1).Kind == SectionKind::OpenStub) metres -= junction(k - 1).MainShiftBMm;
            const Complex gl = line.Propagation * metres / 1000.0;
            ma = md = std::cosh(gl);
            mb = line.Z0 * std::sinh(gl);
            mc = std::sinh(gl) / line.Z0;
        }
        const Complex na = a * ma + b * mc, nb = a * mb + b * md, nc = c * ma + d * mc, nd = c * mb + d * md;
        a = na, b = nb, c = nc, d = nd;
    }
    const Complex zin = (a * n.LoadOhms + b) / (c * n.LoadOhms + d);
    return std::abs((zin - n.SourceOhms) / (zin + n.SourceOhms));
}

Network ExampleLadder(int order, const char* f1 = "2", const char* f2 = "4", const char* low = "12.5") {
    testing::DesignRun run(testing::Request(f1, f2, "50", low, order));
    EXPECT_TRUE(IsCompleted(run.Result.Outcome));
    return run.Result.Ladder;
}

// The README's example (2 to 4 GHz, 12.5 to 50 ohm, N = 4) on 0.508 mm of er
// 3.66: the distributed worst |Gamma| within 0.02 of the lumped one; the
// listed figure is the walk's over the band's 1001 frequencies (1e-9); every
// section within the limits; the other orders too, those from 6 on with stubs.
TEST(Realisation, FollowsTheLumpedLadderAndListsItsOwnFigure) {
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    const MicrostripLimits limits;
    const struct {
        const char* Name;
        Network Lumped;
        double F1, F2;
        double Within;  // of the lumped worst |Gamma|
    } cases[] = {
        {"the README's example", ExampleLadder(4), 2, 4, 0.02},
        {"order 6, with stubs", ExampleLadder(6), 2, 4, 0.02},
        {"order 8", ExampleLadder(8), 2, 4, 0.02},
        {"order 10", ExampleLadder(10), 2, 4, 0.02},
    };
    bool stubs = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const MicrostripRealisation r = RealiseInMicrostrip(c.Lumped, board, limits, c.F1, c.F2);
        ASSERT_TRUE(r.Made()) << r.Problem;
        ASSERT_EQ(r.Network.Sections.size(), c.Lumped.Branches.size());
        EXPECT_NEAR(r.GammaMax, r.LumpedGammaMax, c.Within);
        EXPECT_LE(std::abs(r.GammaMax - r.LumpedGammaMax), std::abs(r.StartGammaMax - r.LumpedGammaMax) + 1e-12);
        double walked = 0, lumped = 0;
        for (double f : MicrostripBandFrequencies(c.F1, c.F2)) {
            walked = std::max(walked, WalkedReflection(r.Network, f));
            lumped = std::max(lumped, AnalyseNetwork(c.Lumped, f / 1e9).ReflectionLow);
        }
        EXPECT_NEAR(r.GammaMax, walked, 1e-9);
        EXPECT_NEAR(r.LumpedGammaMax, lumped, 1e-12);
        const double centre = (c.F1 + c.F2) / 2 * 1e9;
        for (std::size_t k = 0; k < r.Network.Sections.size(); ++k) {
            const MicrostripSection& s = r.Network.Sections[k];
            SCOPED_TRACE(k + 1);
            EXPECT_EQ(s.Element, c.Lumped.Branches[k].Kind);
            EXPECT_GE(s.WidthMm, limits.WMinMm);
            const LineProperties line = MicrostripLine(board, s.WidthMm, centre);
            EXPECT_EQ(s.Z0Ohm, line.Z0);
            EXPECT_EQ(s.EpsEff, line.EpsEff);
            EXPECT_GE(s.Z0Ohm, limits.ZMinOhm * (1 - 1e-9));
            EXPECT_LE(s.Z0Ohm, limits.ZMaxOhm * (1 + 1e-9));
            EXPECT_EQ(s.Connection == BranchPlacement::Shunt, s.Kind == SectionKind::OpenStub);
            stubs = stubs || s.Kind == SectionKind::OpenStub;
            // Its copper reaches past every reference plane it acts from: no
            // section acts as a line of negative length anywhere in the band.
            for (double f : MicrostripBandFrequencies(c.F1, c.F2, 21)) {
                EXPECT_GT(s.LengthMm + SectionExtensionMm(r.Network, static_cast<int>(k), f), 0) << f;
            }
        }
    }
    EXPECT_TRUE(stubs) << "no case reached an open stub";
}

// A least width above the high-impedance line's takes its place, and the
// lines keep it.
TEST(Realisation, KeepsTheLeastWidth) {
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    MicrostripLimits limits;
    limits.WMinMm = 0.3;
    const MicrostripRealisation r = RealiseInMicrostrip(ExampleLadder(4), board, limits, 2, 4);
    ASSERT_TRUE(r.Made()) << r.Problem;
    for (const MicrostripSection& s : r.Network.Sections) {
        if (s.Element == 'L') {
            EXPECT_EQ(s.WidthMm, 0.3);
            EXPECT_LT(s.Z0Ohm, limits.ZMaxOhm);
        }
    }
}

TEST(Realisation, RefusesWhatCannotBeBuilt) {
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    const Network lowpass = ExampleLadder(4);
    testing::DesignRun highpass(testing::Request("2", "4", "50", "12.5", 4, Topology::QuasiHighpass));
    Substrate noBoard = board;
    noBoard.HeightMm = 0;
    MicrostripLimits crossed;
    crossed.ZMinOhm = 120;
    crossed.ZMaxOhm = 20;
    MicrostripLimits tooWide;
    tooWide.WMinMm = 50;
    // A ladder of 100 to 200 THz: the line model's figures are no numbers there.
    testing::DesignRun terahertz(testing::Request("1e5", "2e5", "50", "12.5", 6));
    const struct {
        const char* Name;
        MicrostripRealisation Result;
        const char* Problem;
    } cases[] = {
        {"a quasi-highpass ladder", RealiseInMicrostrip(highpass.Result.Ladder, board, {}, 2, 4), "microstrip takes a quasi-lowpass"},
        {"no substrate", RealiseInMicrostrip(lowpass, noBoard, {}, 2, 4), "the height must be"},
        {"crossed limits", RealiseInMicrostrip(lowpass, board, crossed, 2, 4), "the least impedance must be below"},
        {"a least width past the wide line", RealiseInMicrostrip(lowpass, board, tooWide, 2, 4), "the least width leaves"},
        {"a band at 0 Hz", RealiseInMicrostrip(lowpass, board, {}, 0, 4), "the band must lie above"},
        {"a band beyond the line model", RealiseInMicrostrip(terahertz.Result.Ladder, board, {}, 1e5, 2e5),
         "the line model gives no finite response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(c.Result.Made());
        EXPECT_EQ(c.Result.Problem.rfind(c.Problem, 0), 0u) << c.Result.Problem;
    }
}

// --- the copper's files

// The footprint's copper read back by a small reader of its S-expressions:
// one filled rectangle on F.Cu a section, a line's its width and its length
// along the path, a stub's across it, each to KiCad's 1 nm; the pads at the
// two ports' ends.
TEST(Footprint, HoldsEverySectionsWidthAndLength) {
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    const MicrostripRealisation r = RealiseInMicrostrip(ExampleLadder(6), board, {}, 2, 4);
    ASSERT_TRUE(r.Made());
    const std::string text = MicrostripFootprint(r.Network, "ladder");
    const std::regex rect(R"re(\(fp_rect \(start (\S+) (\S+)\) \(end (\S+) (\S+)\) \(layer "F\.Cu"\) \(width 0\) \(fill solid\)\))re");
    std::vector<std::array<double, 4>> rects;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), rect); m != std::sregex_iterator(); ++m) {
        rects.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4])});
    }
    ASSERT_EQ(rects.size(), r.Network.Sections.size());
    double x = 0;
    for (std::size_t k = 0; k < rects.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const MicrostripSection& s = r.Network.Sections[k];
        const auto& [x1, y1, x2, y2] = rects[k];
        const bool line = s.Kind == SectionKind::Line;
        EXPECT_NEAR(line ? x2 - x1 : y2 - y1, s.LengthMm, 1e-6);
        EXPECT_NEAR(line ? y2 - y1 : x2 - x1, s.WidthMm, 1e-6);
        EXPECT_NEAR(line ? x1 : (x1 + x2) / 2, x, 1e-6);
        if (line) x += s.LengthMm;
    }
    const std::regex pad(R"re(\(pad "(\d)" smd rect \(at (\S+) (\S+)\) \(size (\S+) (\S+)\))re");
    std::vector<std::array<double, 5>> pads;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), pad); m != std::sregex_iterator(); ++m) {
        pads.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4]), std::stod((*m)[5])});
    }
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_NEAR(pads[0][1] - pads[0][3] / 2, 0, 1e-6);   // pad 1 from port 1's end
    EXPECT_NEAR(pads[1][1] + pads[1][3] / 2, x, 1e-6);   // pad 2 to port 2's end
    EXPECT_NEAR(pads[0][4], r.Network.Sections.front().WidthMm, 1e-6);
}

// The DXF holds the same copper: a closed polyline of four vertices a
// rectangle, the sections' and the two pads', y upwards.
TEST(Footprint, TheDxfDrawsTheSameCopper) {
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    const MicrostripRealisation r = RealiseInMicrostrip(ExampleLadder(4), board, {}, 2, 4);
    ASSERT_TRUE(r.Made());
    const std::string dxf = MicrostripDxf(r.Network);
    const CopperLayout layout = LayoutCopper(r.Network);
    std::vector<double> values;
    const std::regex vertex("VERTEX\n8\n\\w+\n10\n(\\S+)\n20\n(\\S+)\n");
    for (auto m = std::sregex_iterator(dxf.begin(), dxf.end(), vertex); m != std::sregex_iterator(); ++m) {
        values.push_back(std::stod((*m)[1]));
        values.push_back(std::stod((*m)[2]));
    }
    ASSERT_EQ(values.size(), 8 * (layout.Sections.size() + 2));
    for (std::size_t k = 0; k < layout.Sections.size(); ++k) {
        const CopperRectangle& c = layout.Sections[k];
        EXPECT_NEAR(values[8 * k + 0], c.X1, 1e-6);
        EXPECT_NEAR(values[8 * k + 1], -c.Y1, 1e-6);
        EXPECT_NEAR(values[8 * k + 4], c.X2, 1e-6);
        EXPECT_NEAR(values[8 * k + 5], -c.Y2, 1e-6);
    }
    const std::string end = "0\nENDSEC\n0\nEOF\n";
    EXPECT_EQ(dxf.substr(dxf.size() - end.size()), end);
}

}  // namespace
}  // namespace zembro
