// The exports of a design: the SPICE subcircuit run by ngspice between its
// terminations, the Touchstone files' two forms and their data, the element table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/exports.h"
#include "analysis/network/network_analysis.h"
#include "core/number_parsing.h"
#include "core/units.h"
#include "report/design_report.h"
#include "support/designs.h"
#include "support/export_checks.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::DesignRun;
using testing::ReadFile;
using testing::Request;
using testing::TempDir;

using testing::export_checks::Fields;
using testing::export_checks::Lines;
using testing::export_checks::Words;

// The designs every export is checked on: both families, both absorbing modes
// with zeros on either side, the widest band and largest ratio at order 10.
struct ExportCase {
    const char* name;
    DesignRequest request;
};

std::vector<ExportCase> Cases() {
    return {
        {"example, N=4 lowpass", Request("2", "4", "50", "12.5", 4)},
        {"1-9 GHz 100/1 ohm, N=10 highpass", Request("1", "9", "100", "1", 10, Topology::QuasiHighpass)},
        {"automatic series L of 1 nH, N=6", testing::AutomaticRequest(LoadType::SRL, "1", 6)},
        {"automatic shunt L of 3 nH, N=4 highpass",
         testing::AutomaticRequest(LoadType::PRL, "3", 4, "2", "4", "50", "12.5", Topology::QuasiHighpass)},
        {"manual 0.3 dB, pairs 1 and 3 right, N=8", testing::ManualRequest("0.3", 8, {1, 3})},
    };
}

// ---------------------------------------------------------------------------
// SPICE

// The subcircuit read back: every element line between .SUBCKT and .ENDS.
struct SpiceElement {
    std::string Name, From, To;
    double Value;
};

TEST(SpiceExport, TheSubcircuitIsTheListedLadderFromLoToHiOverGround) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const std::string text = SpiceSubcircuit(run.Result.Ladder, HeadingOf(run.Request, run.State), ResponseSweepGHz(run.State), "MATCH1").Text;
        const Network network = run.Result.Ladder;
        std::vector<SpiceElement> elements;
        bool inside = false;
        bool closed = false;
        for (const std::string& line : Lines(text)) {
            if (line.empty() || line[0] == '*') continue;
            const std::vector<std::string> w = Words(line);
            if (w[0] == ".SUBCKT") {
                EXPECT_EQ(w, (std::vector<std::string>{".SUBCKT", "MATCH1", "LO", "HI"}));
                inside = true;
            } else if (w[0] == ".ENDS") {
                closed = inside;
                inside = false;
            } else {
                ASSERT_TRUE(inside) << "a line outside the subcircuit: " << line;
                ASSERT_EQ(w.size(), 4u) << line;
                elements.push_back({w[0], w[1], w[2], std::strtod(w[3].c_str(), nullptr)});
            }
        }
        EXPECT_TRUE(closed);
        ASSERT_EQ(elements.size(), network.Branches.size());
        // Walk the ladder: a series branch moves the line on to a new node, a
        // shunt branch goes from the line to ground; the line starts at LO and
        // ends at HI.
        std::string node = "LO";
        std::map<std::string, int> seen{{"LO", 1}};
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Branch& b = network.Branches[i];
            const SpiceElement& e = elements[i];
            SCOPED_TRACE(e.Name);
            EXPECT_EQ(e.Name[0], b.Kind);
            EXPECT_EQ(e.From, node);
            if (b.Placement == BranchPlacement::Series) {
                EXPECT_EQ(seen[e.To]++, 0) << "a series branch must lead to a new node";
                node = e.To;
            } else {
                EXPECT_EQ(e.To, "0");
            }
            // Full precision: the text is the value's shortest digits with the
            // exponent moved by 9 or 12, so it reads back within one rounding.
            const double si = b.Value * (b.Kind == 'L' ? 1e-9 : 1e-12);
            EXPECT_NEAR(e.Value / si, 1, 4e-16);
        }
        EXPECT_EQ(node, "HI");
        // The bench: the low termination from the source to LO, the high one from HI to ground.
        const std::vector<std::string> bench = Lines(SpiceTestBench(text));
        ASSERT_EQ(bench.size(), 5u);
        EXPECT_EQ(Words(bench[1]), (std::vector<std::string>{"RLOW", "SRC", "LO", ExactNumber(network.SourceOhms)}));
        EXPECT_EQ(Words(bench[2]), (std::vector<std::string>{"XLADDER", "LO", "HI", "MATCH1"}));
        EXPECT_EQ(Words(bench[3]), (std::vector<std::string>{"RHIGH", "HI", "0", ExactNumber(network.LoadOhms)}));
    }
}

using testing::HaveProgram;

// ngspice, in batch mode, runs the exported file as it stands, included into
// a deck of its bench lines; the AC analysis between the terminations is the
// engine's transducer gain. With a 1 V source behind Rs and the ladder loaded
// by Rl, the power into Rl is |V(HI)|^2 / Rl and the source's available power
// 1 / (4 Rs): the gain is 4 Rs / Rl |V(HI)|^2.
TEST(SpiceExport, NgspiceRunsTheSubcircuitAndFindsTheEnginesGain) {
    if (!HaveProgram("ngspice")) GTEST_SKIP() << "ngspice is not installed (Debian package ngspice)";
    double worstDb = 0;
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        TempDir folder;
        const std::string text = SpiceSubcircuit(run.Result.Ladder, HeadingOf(run.Request, run.State), ResponseSweepGHz(run.State)).Text;
        const std::filesystem::path ladder = folder.Path() / "ladder.cir";
        const std::filesystem::path data = folder.Path() / "ac.txt";
        ASSERT_TRUE(WriteExportFile(ladder, text).Written());
        std::ofstream deck(folder.Path() / "deck.cir");
        deck << "Zembro ladder between its terminations\n"
             << ".include " << ladder.string() << "\n"
             << SpiceTestBench(text) << ".control\nrun\nset numdgt=16\nset wr_singlescale\n"
             << "wrdata " << data.string() << " vr(hi) vi(hi)\nquit\n.endc\n.end\n";
        deck.close();
        const std::string command = "cd " + folder.Path().string() + " && ngspice -b deck.cir > ngspice.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder.Path() / "ngspice.log");

        const Network network = run.Result.Ladder;
        const double rs = network.SourceOhms;
        const double rl = network.LoadOhms;
        std::ifstream in(data);
        int rows = 0;
        for (double hz, re, im; in >> hz >> re >> im; ++rows) {
            const double spice = 4 * rs / rl * (re * re + im * im);
            const double engine = AnalyseNetwork(network, hz / 1e9).TransducerGain;
            const double differenceDb = std::abs(10 * std::log10(spice / engine));
            // ngspice solves the same linear circuit in double precision; its
            // matrix solution and the 16 digits it writes agree to about 1e-12.
            EXPECT_LT(differenceDb, 1e-6) << hz << " Hz";
            worstDb = std::max(worstDb, differenceDb);
        }
        EXPECT_EQ(rows, 401) << ReadFile(folder.Path() / "ngspice.log");
    }
    std::printf("largest difference between ngspice and the engine: %.3g dB\n", worstDb);
}

// ---------------------------------------------------------------------------
// Touchstone

// A Touchstone file's data rows, each the frequency and S11, S21, S12, S22.
struct TouchstoneRow {
    double GHz;
    std::complex<double> S11, S21, S12, S22;
};

std::vector<TouchstoneRow> TouchstoneRows(const std::string& text) {
    std::vector<TouchstoneRow> rows;
    for (const std::string& line : Lines(text)) {
        if (line.empty() || line[0] == '!' || line[0] == '#' || line[0] == '[') continue;
        std::vector<double> x;
        for (const std::string& w : Words(line)) x.push_back(std::strtod(w.c_str(), nullptr));
        if (x.size() != 9) return {};
        rows.push_back({x[0], {x[1], x[2]}, {x[3], x[4]}, {x[5], x[6]}, {x[7], x[8]}});
    }
    return rows;
}

// S-parameters at the references z1 (port 1) and z2 (port 2) from those at
// z0 on both ports, through the chain matrix that both describe; its
// determinant AD - BC is S12 / S21, taken so rather than as the difference of
// products that far in the stopband are some 1 / |S21|^2.
TouchstoneRow Renormalised(const TouchstoneRow& r, double z0, double z1, double z2) {
    using C = std::complex<double>;
    const C one = 1.0, twice21 = 2.0 * r.S21, cross = r.S12 * r.S21;
    const C a = ((one + r.S11) * (one - r.S22) + cross) / twice21;
    const C b = z0 * ((one + r.S11) * (one + r.S22) - cross) / twice21;
    const C c = ((one - r.S11) * (one - r.S22) - cross) / (twice21 * z0);
    const C d = ((one - r.S11) * (one + r.S22) + cross) / twice21;
    const C den = a * z2 + b + c * z1 * z2 + d * z1;
    const double root = std::sqrt(z1 * z2);
    return {r.GHz, (a * z2 + b - c * z1 * z2 - d * z1) / den, 2 * root / den, 2.0 * (r.S12 / r.S21) * root / den,
            (-a * z2 + b - c * z1 * z2 + d * z1) / den};
}

// Referred to its terminations, the file is the terminated ladder as the
// analysis gives it: |S21|^2 the transducer gain, |S11| and |S22| the
// reflections the two terminations see, arg S21 its phase; the ladder is
// lossless and reciprocal. The keywords name the form and the terminations.
TEST(TouchstoneExport, ReferredToItsTerminationsTheFileIsTheAnalysedMatch) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const std::vector<double> sweep = ResponseSweepGHz(run.State, 101);
        const Network network = run.Result.Ladder;
        const std::string text =
            TouchstoneFile(run.Result.Ladder, HeadingOf(run.Request, run.State), TouchstoneReference::Terminations, ResponseSweepGHz(run.State, 101))
                .Text;
        EXPECT_EQ(testing::ExportProblem(ExportFormat::Touchstone, text, run.Request.Order, 101), "");
        const std::vector<std::string> lines = Lines(text);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "[Reference] " + ExactNumber(network.SourceOhms) + " " + ExactNumber(network.LoadOhms)),
                  lines.end());
        const std::vector<TouchstoneRow> rows = TouchstoneRows(text);
        ASSERT_EQ(rows.size(), sweep.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TouchstoneRow& r = rows[i];
            SCOPED_TRACE(r.GHz);
            EXPECT_EQ(r.GHz, sweep[i]);  // the shortest digits read back exactly
            const NetworkResponse a = AnalyseNetwork(network, r.GHz);
            // Both are rounded products of the chain: some units of the last
            // digit of order-one numbers.
            EXPECT_NEAR(std::norm(r.S21), a.TransducerGain, 1e-12);
            EXPECT_NEAR(std::abs(r.S11), a.ReflectionLow, 1e-12);
            EXPECT_NEAR(std::abs(r.S22), a.ReflectionHigh, 1e-12);
            EXPECT_NEAR(std::arg(r.S21) * 180 / Pi, a.PhaseS21Deg, 1e-9);
            EXPECT_NEAR(std::norm(r.S11) + std::norm(r.S21), 1, 1e-12);
            // Reciprocal: the chain's determinant AD - BC is 1 but for its rounding.
            EXPECT_NEAR(std::abs(r.S12 - r.S21), 0, 1e-13);
        }
    }
}

// Referred to 50 ohm, the file is a Touchstone 1.1 one of the same ladder:
// renormalised to the terminations, its S-parameters are those of the file
// referred to them.
TEST(TouchstoneExport, ReferredTo50OhmTheFileRenormalisesToTheMatch) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const Network network = run.Result.Ladder;
        const std::string fifty =
            TouchstoneFile(run.Result.Ladder, HeadingOf(run.Request, run.State), TouchstoneReference::FiftyOhm, ResponseSweepGHz(run.State, 101)).Text;
        EXPECT_EQ(testing::ExportProblem(ExportFormat::Touchstone50Ohm, fifty, run.Request.Order, 101), "");
        const std::vector<TouchstoneRow> at50 = TouchstoneRows(fifty);
        const std::vector<TouchstoneRow> atTerminations = TouchstoneRows(
            TouchstoneFile(run.Result.Ladder, HeadingOf(run.Request, run.State), TouchstoneReference::Terminations, ResponseSweepGHz(run.State, 101))
                .Text);
        ASSERT_EQ(at50.size(), 101u);
        ASSERT_EQ(atTerminations.size(), 101u);
        double worst = 0;
        for (std::size_t i = 0; i < at50.size(); ++i) {
            const TouchstoneRow& r = at50[i];
            SCOPED_TRACE(r.GHz);
            EXPECT_EQ(r.GHz, atTerminations[i].GHz);
            // Lossless and reciprocal at any reference.
            EXPECT_NEAR(std::norm(r.S11) + std::norm(r.S21), 1, 1e-12);
            EXPECT_NEAR(std::abs(r.S11), std::abs(r.S22), 1e-12);
            EXPECT_NEAR(std::abs(r.S12 - r.S21), 0, 1e-13);
            const TouchstoneRow m = Renormalised(r, 50, network.SourceOhms, network.LoadOhms);
            const TouchstoneRow& t = atTerminations[i];
            // Each to 1e-12 of its size: S21 of 1e-9 in the far stopband
            // as well as S11 of nearly 1 there.
            for (const auto& [x, y] : {std::pair{m.S11, t.S11}, {m.S21, t.S21}, {m.S12, t.S12}, {m.S22, t.S22}}) {
                const double relative = std::abs(x - y) / std::abs(y);
                worst = std::max(worst, relative);
                EXPECT_LT(relative, 1e-12) << x << " against " << y;
            }
        }
        std::printf("%s: largest relative difference of the renormalised S-parameters %.3g\n", c.name, worst);
    }
}

// ---------------------------------------------------------------------------
// CSV

TEST(ElementTableExport, ListsEveryBranchAndTerminationWithItsNormalisedValue) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const std::vector<Branch> listed = testing::ListedElementsOf(run.Request, run.State, run.Workspace.ElementValues);
        const std::vector<std::string> lines = Lines(ElementTableCsv(run.Result.Ladder, run.Workspace.ElementValues).Text);
        const std::size_t n = listed.size();
        ASSERT_EQ(lines.size(), n + 3);
        EXPECT_EQ(lines[0], "position,placement,kind,value,unit,normalized");
        for (std::size_t row = 1; row < lines.size(); ++row) {
            const std::size_t position = row - 1;
            SCOPED_TRACE("position " + std::to_string(position));
            const std::vector<std::string> f = Fields(lines[row]);
            ASSERT_EQ(f.size(), 6u);
            EXPECT_EQ(f[0], std::to_string(position));
            // Values in full: the text reads back as the very double.
            EXPECT_EQ(std::strtod(f[5].c_str(), nullptr), run.Workspace.ElementValues[position]);
            if (position == 0 || position == n + 1) {
                EXPECT_EQ(f[1], "termination");
                EXPECT_EQ(f[2], "R");
                EXPECT_EQ(f[3], position == 0 ? run.Request.LowZText : run.Request.HighZText);
                EXPECT_EQ(f[4], "ohm");
                continue;
            }
            const Branch& e = listed[position - 1];
            EXPECT_EQ(f[1], position % 2 == 1 ? "series" : "shunt");
            EXPECT_EQ(f[2], std::string(1, e.Kind));
            EXPECT_EQ(std::strtod(f[3].c_str(), nullptr), e.Value);
            EXPECT_EQ(f[4], e.Kind == 'L' ? "nH" : "pF");
        }
    }
}

TEST(ResponseExport, TheSweepHoldsTheDesignedAndBothAnalysedCurves) {
    DesignRun run(testing::AutomaticRequest(LoadType::SRL, "1", 4));
    ASSERT_TRUE(IsCompleted(run.Result.Outcome));
    const std::vector<std::string> lines = Lines(ResponseCsv(run.Result.Ladder, PassbandOf(run.Request, run.State), ResponseSweepGHz(run.State, 201)).Text);
    ASSERT_EQ(lines.size(), 202u);
    const std::vector<std::string> header = Fields(lines[0]);
    ASSERT_EQ(header.size(), 16u);
    EXPECT_EQ(header[0], "frequency_ghz");
    EXPECT_EQ(header[1], "designed_insertion_loss_db");
    EXPECT_EQ(header[2], "insertion_loss_db");
    EXPECT_EQ(header[9], "printed_insertion_loss_db");
    const double peakDb = 10 * std::log10(1 + run.State.OffsetFactor + run.State.EpsilonSq);
    const double offsetDb = 10 * std::log10(1 + run.State.OffsetFactor);
    double bandMax = 0;
    double bandMin = 1e9;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 16u);
        const double ghz = std::strtod(f[0].c_str(), nullptr);
        const double designed = std::strtod(f[1].c_str(), nullptr);
        const double computed = std::strtod(f[2].c_str(), nullptr);
        const double printed = std::strtod(f[9].c_str(), nullptr);
        // The computed ladder is the designed response (1e-9 of the loss);
        // the printed one is 4 decimals of nH and pF off it, some 1e-4 dB.
        EXPECT_NEAR(computed, designed, 1e-8 * (1 + designed)) << ghz;
        EXPECT_NEAR(printed, designed, 0.01) << ghz;
        // The return loss and VSWR of the same point describe one reflection.
        const double gamma = std::pow(10, -std::strtod(f[3].c_str(), nullptr) / 20);
        EXPECT_NEAR(std::strtod(f[4].c_str(), nullptr), (1 + gamma) / (1 - gamma), 1e-9) << ghz;
        if (ghz >= 2 && ghz <= 4) {
            bandMax = std::max(bandMax, computed);
            bandMin = std::min(bandMin, computed);
        }
    }
    // In the band the loss runs between the offset and offset plus ripple.
    EXPECT_LE(bandMax, peakDb + 1e-9);
    EXPECT_GE(bandMin, offsetDb - 1e-9);
}

// Designs at the edges of a double: every export holds finite numbers, or is
// refused for what lies beyond the analysis.
TEST(Exports, HoldFiniteNumbersOrAreRefusedForWhatIsBeyondRange) {
    using R = ExportRefusal;
    const struct {
        const char* name;
        DesignRequest request;
        R refusals[5];   // SPICE, Touchstone at the terminations, at 50 ohm, element table, response
        bool printedOpen;  // the printed ladder is blocked in some rows
    } cases[] = {
        {"the example", Request("2", "4", "50", "12.5", 4), {R::None, R::None, R::None, R::None, R::None}, false},
        {"a printed 0 pF in series", Request("1", "2", "5e10", "50", 4, Topology::QuasiHighpass),
         {R::None, R::None, R::None, R::None, R::None}, true},
        {"a printed 0 nH across the line", Request("1", "2", "50", "1e-8", 4, Topology::QuasiHighpass),
         {R::None, R::None, R::None, R::None, R::None}, true},
        {"a band that overflows in radians per second", Request("1e300", "1e301", "50", "10", 2),
         {R::FrequenciesBeyondRange, R::FrequenciesBeyondRange, R::FrequenciesBeyondRange, R::None,
          R::FrequenciesBeyondRange},
         false},
        {"the top of the sweep just beyond", Request("1e298", "2e298", "50", "10", 2),
         {R::FrequenciesBeyondRange, R::FrequenciesBeyondRange, R::FrequenciesBeyondRange, R::None,
          R::FrequenciesBeyondRange},
         false},
        {"terminations whose product underflows", Request("2", "4", "1e-300", "1e-309", 2),
         {R::ElementsBeyondRange, R::TerminationsBeyondRange, R::ElementsBeyondRange, R::None,
          R::TerminationsBeyondRange},
         false},
        {"terminations whose product underflows, elements in range", Request("2", "4", "1e-150", "1e-160", 4),
         {R::None, R::TerminationsBeyondRange, R::None, R::None, R::TerminationsBeyondRange}, false},
        {"terminations whose product overflows", Request("2", "4", "1e160", "1e150", 4),
         {R::None, R::TerminationsBeyondRange, R::None, R::None, R::TerminationsBeyondRange}, false},
    };
    const ExportFormat formats[] = {ExportFormat::SpiceNetlist, ExportFormat::Touchstone,
                                    ExportFormat::Touchstone50Ohm, ExportFormat::ElementTable, ExportFormat::Response};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome)) << OutcomeName(run.Result.Outcome);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            const ExportText e = MakeExport(formats[k], DesignedLadderOf(run.Result.Ladder, run.Request, run.State, run.Workspace.ElementValues));
            EXPECT_EQ(e.Refusal, c.refusals[k]);
            if (e.Refused()) {
                EXPECT_EQ(e.Text, "");
                EXPECT_FALSE(ExportRefusalText(e.Refusal).empty());
                continue;
            }
            EXPECT_EQ(testing::ExportProblem(formats[k], e.Text, run.Request.Order), "");
            EXPECT_FALSE(testing::HoldsNonNumber(e.Text));
        }
        // The printed ladder's blocked rows: its fields empty, the computed ladder's all numbers.
        const ExportText response = ResponseCsv(run.Result.Ladder, PassbandOf(run.Request, run.State), ResponseSweepGHz(run.State));
        if (response.Refused()) continue;
        int blocked = 0;
        for (const std::string& line : Lines(response.Text)) {
            const std::vector<std::string> f = testing::export_checks::Fields(line);
            for (std::size_t i = 2; i < 9; ++i) EXPECT_FALSE(f[i].empty()) << line;
            blocked += f[9].empty();
        }
        EXPECT_EQ(blocked > 0, c.printedOpen);
    }
}

TEST(ExportFile, IsWrittenWholeOrReportedAsNotWritten) {
    TempDir folder;
    EXPECT_TRUE(WriteExportFile(folder.Path() / "a.csv", "x,y\n1,2\n").Written());
    EXPECT_EQ(ReadFile(folder.Path() / "a.csv"), "x,y\n1,2\n");
    EXPECT_EQ(WriteExportFile(folder.Path() / "missing" / "a.csv", "x").Fault, WholeFileFault::NoNewFile);
}

// The exports of a design as one value: each format's text is the ladder's own
// over the design's sweep of 401 frequencies, the Touchstone file referred as
// its format asks, the element table with the normalised ladder.
TEST(Exports, ADesignsExportsAreItsListedLadderOverItsSweep) {
    const struct {
        const char* name;
        DesignRequest request;
    } cases[] = {
        {"plain quasi-lowpass, N=4", Request("2", "4", "50", "12.5", 4)},
        {"automatic series L of 1 nH, N=6", testing::AutomaticRequest(LoadType::SRL, "1", 6)},
        {"quasi-highpass, N=6", Request("2", "4", "50", "12.5", 6, Topology::QuasiHighpass)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome));
        const DesignedLadder design =
            DesignedLadderOf(run.Result.Ladder, run.Request, run.State, run.Workspace.ElementValues);
        const std::vector<double> sweep = ResponseSweepGHz(run.State);
        ASSERT_EQ(design.SweepGHz.size(), 401u);
        EXPECT_EQ(design.SweepGHz, sweep);
        const LadderHeading heading = HeadingOf(run.Request, run.State);
        EXPECT_EQ(heading.Order, run.Request.Order);
        EXPECT_EQ(MakeExport(ExportFormat::SpiceNetlist, design).Text,
                  SpiceSubcircuit(run.Result.Ladder, heading, sweep).Text);
        const std::string touchstone = MakeExport(ExportFormat::Touchstone, design).Text;
        EXPECT_EQ(touchstone,
                  TouchstoneFile(run.Result.Ladder, heading, TouchstoneReference::Terminations, sweep).Text);
        EXPECT_NE(touchstone.find("[Reference]"), std::string::npos);
        const std::string fifty = MakeExport(ExportFormat::Touchstone50Ohm, design).Text;
        EXPECT_EQ(fifty, TouchstoneFile(run.Result.Ladder, heading, TouchstoneReference::FiftyOhm, sweep).Text);
        EXPECT_EQ(fifty.find("[Reference]"), std::string::npos);
        EXPECT_EQ(MakeExport(ExportFormat::ElementTable, design).Text,
                  ElementTableCsv(run.Result.Ladder, run.Workspace.ElementValues).Text);
        // One row per branch and termination, and a header.
        EXPECT_EQ(Lines(MakeExport(ExportFormat::ElementTable, design).Text).size(),
                  run.Result.Ladder.Branches.size() + 3);
        const std::string response = MakeExport(ExportFormat::Response, design).Text;
        EXPECT_EQ(response, ResponseCsv(run.Result.Ladder, PassbandOf(run.Request, run.State), sweep).Text);
        EXPECT_EQ(Lines(response).size(), sweep.size() + 1);
    }
}

}  // namespace
}  // namespace zembro
