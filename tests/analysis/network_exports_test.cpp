// The exports of a measured load's matching network: the Touchstone file,
// terminated in the measured data by the two-port's own algebra, gives the
// worst |Gamma| that the match reports; ngspice runs the SPICE subcircuit in
// its bench and finds the reflection of the network's analysis; the element
// table reads back to the network; whatever a double cannot hold is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/network_exports.h"
#include "design/measured_design.h"
#include "support/export_checks.h"
#include "support/load_data.h"
#include "support/measured_run.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::MeasuredRun;

using testing::Complex;
using testing::Frequencies;
using testing::ModelLoad;
using testing::ReadFile;
using testing::TempDir;

using testing::export_checks::Fields;
using testing::export_checks::Lines;
using testing::export_checks::Words;

struct LoadCase {
    const char* name;
    std::function<Complex(double)> load;
    const char* f1;
    const char* f2;
    int order;
    const char* source;
};

// Every model and its family, a network of shunt branches only (series R-L at
// N=2 leaves the ladder's shunt C), a source other than 50 ohm, and the two
// loads that are no model, so that the refined network differs from the
// analytic one.
std::vector<LoadCase> Cases() {
    return {
        {"series R-L, N=4", ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4, "50"},
        {"series R-L, N=2", ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 2, "50"},
        {"series R-C, N=6 highpass", ModelLoad(LoadType::SRC, 10, 2), "2", "4", 6, "50"},
        {"shunt R-L, N=8 highpass, 75 ohm source", ModelLoad(LoadType::PRL, 150, 8), "2", "4", 8, "75"},
        {"shunt R-C, N=10", ModelLoad(LoadType::PRC, 120, 0.8), "2", "4", 10, "50"},
        {"short antenna, N=6", testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3), "0.95", "1", 6, "50"},
        {"transistor input, N=8", testing::TransistorInput(8, 0.6, 3, 0.4), "1.5", "2.5", 8, "50"},
    };
}

double FromOf(const LoadCase& c) { return std::stod(c.f1) - (std::stod(c.f2) - std::stod(c.f1)) / 4; }
double ToOf(const LoadCase& c) { return std::stod(c.f2) + (std::stod(c.f2) - std::stod(c.f1)) / 4; }

// ---------------------------------------------------------------------------
// Touchstone

struct TwoPortRow {
    double GHz;
    Complex S11, S21, S12, S22;
};

// The file read by the rules of its version: the keywords it must hold, in
// order, and its rows of nine numbers.
struct TwoPortFile {
    std::vector<std::string> Keywords;
    double Reference1 = 0, Reference2 = 0;
    std::vector<TwoPortRow> Rows;
};

TwoPortFile ReadTwoPort(const std::string& text) {
    TwoPortFile file;
    for (const std::string& line : Lines(text)) {
        if (line.empty() || line[0] == '!') continue;
        if (line[0] == '[' || line[0] == '#') {
            file.Keywords.push_back(line);
            const std::vector<std::string> w = Words(line);
            if (w[0] == "[Reference]" && w.size() == 3) {
                file.Reference1 = std::strtod(w[1].c_str(), nullptr);
                file.Reference2 = std::strtod(w[2].c_str(), nullptr);
            }
            continue;
        }
        std::vector<double> x;
        for (const std::string& w : Words(line)) x.push_back(std::strtod(w.c_str(), nullptr));
        if (x.size() != 9) return {};
        file.Rows.push_back({x[0], {x[1], x[2]}, {x[3], x[4]}, {x[5], x[6]}, {x[7], x[8]}});
    }
    return file;
}

// Port 2 terminated in ZL, its reflection GammaL = (ZL - Z2) / (ZL + Z2) at
// port 2's reference Z2: the reflection at port 1 is
// S11 + S12 S21 GammaL / (1 - S22 GammaL).
Complex TerminatedReflection(const TwoPortRow& r, double z2, Complex zl) {
    const Complex gl = (zl - z2) / (zl + z2);
    return r.S11 + r.S12 * r.S21 * gl / (1.0 - r.S22 * gl);
}

// The file, read back and terminated in the measured load at every in-band
// sample, shows the worst |Gamma| that the match reports, for both networks;
// at every other frequency it holds the bare network, lossless and reciprocal.
TEST(NetworkTouchstoneExport, TerminatedInTheMeasuredLoadItGivesTheReportedWorstReflection) {
    for (const LoadCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, FromOf(c), ToOf(c), 121, c.source);
        const MeasuredDesign& d = run.Design;
        ASSERT_TRUE(d.Match.Analytic);
        ASSERT_TRUE(d.Match.Refined);
        const std::vector<double> frequencies = MatchExportFrequenciesGHz(d.Load);
        ASSERT_EQ(frequencies.size(), d.Load.Samples.size());  // no sample at 0 Hz
        for (const MatchedNetwork* matched : {&*d.Match.Analytic, &*d.Match.Refined}) {
            SCOPED_TRACE(matched == &*d.Match.Analytic ? "analytic" : "refined");
            const ExportText text = NetworkTouchstoneFile(matched->Network, frequencies);
            ASSERT_FALSE(text.Refused());
            const TwoPortFile file = ReadTwoPort(text.Text);
            EXPECT_EQ(file.Keywords,
                      (std::vector<std::string>{"[Version] 2.0", "# GHz S RI", "[Number of Ports] 2",
                                                "[Two-Port Data Order] 21_12",
                                                "[Number of Frequencies] " + std::to_string(frequencies.size()),
                                                "[Reference] " + ExactNumber(d.SourceOhms) + " 50",
                                                "[Network Data]", "[End]"}));
            EXPECT_EQ(file.Reference1, d.SourceOhms);
            EXPECT_EQ(file.Reference2, MatchLoadPortOhms);
            ASSERT_EQ(file.Rows.size(), frequencies.size());
            std::map<double, const TwoPortRow*> byFrequency;
            for (std::size_t i = 0; i < file.Rows.size(); ++i) {
                const TwoPortRow& r = file.Rows[i];
                EXPECT_EQ(r.GHz, frequencies[i]);  // the shortest digits read back exactly
                byFrequency[r.GHz] = &r;
                // Lossless and reciprocal, some roundings of order-one numbers.
                EXPECT_NEAR(std::norm(r.S11) + std::norm(r.S21), 1, 1e-12) << r.GHz;
                EXPECT_NEAR(std::abs(r.S12 - r.S21), 0, 1e-12) << r.GHz;
            }
            double worst = 0;
            for (const LoadSample& s : d.BandSamples) {
                ASSERT_EQ(byFrequency.count(s.FrequencyGHz), 1u) << s.FrequencyGHz;
                worst = std::max(worst, std::abs(TerminatedReflection(*byFrequency[s.FrequencyGHz],
                                                                      file.Reference2, s.ImpedanceOhms)));
            }
            // The file's digits are exact; the cascade and the network's walk
            // round differently some order-one products apart.
            EXPECT_NEAR(worst, matched->Evaluation.GammaMax, 1e-9);
        }
    }
}

// ---------------------------------------------------------------------------
// SPICE

struct SpiceLine {
    std::string Name, From, To, Value;
};

// The subcircuit's lines between .SUBCKT and .ENDS, and its header.
struct Subcircuit {
    std::vector<std::string> Header;
    std::vector<SpiceLine> Elements;
    bool Closed = false;
};

Subcircuit ReadSubcircuit(const std::string& text) {
    Subcircuit s;
    bool inside = false;
    for (const std::string& line : Lines(text)) {
        if (line.empty() || line[0] == '*') continue;
        const std::vector<std::string> w = Words(line);
        if (w[0] == ".SUBCKT") {
            s.Header = w;
            inside = true;
        } else if (w[0] == ".ENDS") {
            s.Closed = inside;
            inside = false;
        } else if (inside && w.size() == 4) {
            s.Elements.push_back({w[0], w[1], w[2], w[3]});
        } else {
            ADD_FAILURE() << "a line that is no element of the subcircuit: " << line;
        }
    }
    return s;
}

// Walked from LOAD, the subcircuit is the network from the load's terminals
// to SRC: a series branch leads on to a new node (the last one onto SRC), a
// shunt branch goes to ground, each value in full precision; with no series
// branch, a 0 V source joins SRC to LOAD.
TEST(NetworkSpiceExport, TheSubcircuitIsTheNetworkFromTheLoadToTheSource) {
    bool linked = false;
    for (const LoadCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, FromOf(c), ToOf(c), 121, c.source);
        const MeasuredDesign& d = run.Design;
        ASSERT_TRUE(d.Match.Refined);
        const Network& network = d.Match.Refined->Network;
        const std::string text =
            NetworkSpiceSubcircuit(network, d.Fit.Of(d.Model), MatchExportFrequenciesGHz(d.Load), "M1").Text;
        const Subcircuit s = ReadSubcircuit(text);
        EXPECT_EQ(s.Header, (std::vector<std::string>{".SUBCKT", "M1", "SRC", "LOAD"}));
        EXPECT_TRUE(s.Closed);
        bool anySeries = false;
        for (const Branch& b : network.Branches) anySeries = anySeries || b.Placement == BranchPlacement::Series;
        ASSERT_EQ(s.Elements.size(), network.Branches.size() + (anySeries ? 0 : 1));
        std::string node = "LOAD";
        std::map<std::string, int> seen{{"LOAD", 1}};
        for (std::size_t i = 0; i < network.Branches.size(); ++i) {
            const Branch& b = BranchFromLoad(network, i);
            const SpiceLine& e = s.Elements[i];
            SCOPED_TRACE(e.Name);
            EXPECT_EQ(e.Name, std::string(1, b.Kind) + std::to_string(i + 1));
            EXPECT_EQ(e.From, node);
            if (b.Placement == BranchPlacement::Series) {
                EXPECT_EQ(seen[e.To]++, 0) << "a series branch must lead to a new node";
                node = e.To;
            } else {
                EXPECT_EQ(e.To, "0");
            }
            // The value's shortest digits with the exponent moved by 9 or 12.
            const double si = b.Value * (b.Kind == 'L' ? 1e-9 : 1e-12);
            EXPECT_NEAR(std::strtod(e.Value.c_str(), nullptr) / si, 1, 4e-16);
        }
        if (anySeries) {
            EXPECT_EQ(node, "SRC");
        } else {
            linked = true;
            const SpiceLine& link = s.Elements.back();
            EXPECT_EQ(link.Name + " " + link.From + " " + link.To + " " + link.Value, "VLINK SRC LOAD 0");
        }
        // The bench: the source's resistance into SRC, the subcircuit, the
        // fitted model from LOAD to ground.
        const std::vector<std::string> bench = Lines(SpiceTestBench(text));
        ASSERT_EQ(bench.size(), 6u);
        EXPECT_EQ(Words(bench[1]), (std::vector<std::string>{"RSOURCE", "IN", "SRC", ExactNumber(d.SourceOhms)}));
        EXPECT_EQ(Words(bench[2]), (std::vector<std::string>{"XMATCH", "SRC", "LOAD", "M1"}));
        EXPECT_EQ(Words(bench[3])[0], "RLOAD");
        EXPECT_EQ(Words(bench[3])[3], ExactNumber(d.Fit.Of(d.Model).ResistanceOhms));
    }
    EXPECT_TRUE(linked) << "the series R-L at N=2 leaves a network of its shunt C alone";
}

using testing::HaveProgram;

// ngspice runs the exported file in its own bench, the network terminated in
// the fitted model: with the 1 V source behind Rs, Gamma = 2 V(SRC) - 1 at
// each frequency is the reflection the network's evaluation gives against
// the model's impedance there.
TEST(NetworkSpiceExport, NgspiceRunsTheBenchAndFindsTheNetworksReflection) {
    if (!HaveProgram("ngspice")) GTEST_SKIP() << "ngspice is not installed (Debian package ngspice)";
    double worst = 0;
    for (const LoadCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, FromOf(c), ToOf(c), 121, c.source);
        const MeasuredDesign& d = run.Design;
        ASSERT_TRUE(d.Match.Refined);
        const Network& network = d.Match.Refined->Network;
        const LoadModelFit& model = d.Fit.Of(d.Model);
        const std::vector<double> frequencies = MatchExportFrequenciesGHz(d.Load);
        TempDir folder;
        const std::string text = NetworkSpiceSubcircuit(network, model, frequencies).Text;
        const std::filesystem::path subcircuit = folder.Path() / "match.cir";
        const std::filesystem::path data = folder.Path() / "ac.txt";
        ASSERT_TRUE(WriteExportFile(subcircuit, text).Written());
        std::ofstream deck(folder.Path() / "deck.cir");
        deck << "Zembro matching network in its bench\n"
             << ".include " << subcircuit.string() << "\n"
             << SpiceTestBench(text) << ".control\nrun\nset numdgt=16\nset wr_singlescale\n"
             << "wrdata " << data.string() << " vr(src) vi(src)\nquit\n.endc\n.end\n";
        deck.close();
        const std::string command = "cd " + folder.Path().string() + " && ngspice -b deck.cir > ngspice.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder.Path() / "ngspice.log");
        std::ifstream in(data);
        int rows = 0;
        for (double hz, re, im; in >> hz >> re >> im; ++rows) {
            const double spice = std::abs(2.0 * Complex{re, im} - 1.0);
            const double ghz = hz / 1e9;
            const LoadSample sample{ghz, ModelImpedance(model.Model, model.ResistanceOhms, model.InductanceNh, model.CapacitancePf, ghz), 0};
            const double engine = EvaluateMatch(network, std::span(&sample, 1)).GammaMax;
            // ngspice solves the same linear circuit in double precision and
            // writes 16 digits: they agree to about 1e-12.
            EXPECT_NEAR(spice, engine, 1e-9) << hz << " Hz";
            worst = std::max(worst, std::abs(spice - engine));
        }
        EXPECT_EQ(rows, static_cast<int>(frequencies.size())) << ReadFile(folder.Path() / "ngspice.log");
    }
    std::printf("largest difference of |Gamma| between ngspice and the engine: %.3g\n", worst);
}

// ---------------------------------------------------------------------------
// CSV

TEST(NetworkElementTableExport, TheTableReadsBackAsTheNetworkAndItsSource) {
    for (const LoadCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const MeasuredRun run(c.load, c.f1, c.f2, c.order, FromOf(c), ToOf(c), 121, c.source);
        ASSERT_TRUE(run.Design.Match.Refined);
        const Network& network = run.Design.Match.Refined->Network;
        const ExportText text = NetworkElementTableCsv(network);
        ASSERT_FALSE(text.Refused());
        const std::vector<std::string> lines = Lines(text.Text);
        ASSERT_EQ(lines.size(), network.Branches.size() + 2);
        EXPECT_EQ(lines[0], "position,connection,kind,value,unit");
        for (std::size_t i = 0; i < network.Branches.size(); ++i) {
            const Branch& b = BranchFromLoad(network, i);
            const std::vector<std::string> f = Fields(lines[i + 1]);
            ASSERT_EQ(f.size(), 5u) << lines[i + 1];
            EXPECT_EQ(f[0], std::to_string(i + 1));
            EXPECT_EQ(f[1], b.Placement == BranchPlacement::Series ? "series" : "shunt");
            EXPECT_EQ(f[2], std::string(1, b.Kind));
            EXPECT_EQ(std::strtod(f[3].c_str(), nullptr), b.Value);  // exact digits
            EXPECT_EQ(f[4], b.Kind == 'L' ? "nH" : "pF");
        }
        EXPECT_EQ(Fields(lines.back()), (std::vector<std::string>{std::to_string(network.Branches.size() + 1),
                                                                  "source", "R", ExactNumber(network.SourceOhms),
                                                                  "ohm"}));
    }
}

// ---------------------------------------------------------------------------
// Refusals and the entry points

// What a double cannot hold is refused whole: no text, and the reason the
// message names.
TEST(NetworkExports, WhatADoubleCannotHoldIsRefusedWithoutText) {
    // From the source: a series L, then a shunt C across the load's terminals.
    const Network good{{SeriesInductor(3.4), ShuntCapacitor(1.2)}, 50, MatchLoadPortOhms};
    const LoadModelFit model{LoadModel::PRC, 120, 0, 0.8, 0.01, FitStanding::Candidate};
    const std::vector<double> band{1, 2, 3};
    const struct {
        const char* name;
        Network network;
        std::vector<double> frequencies;
        LoadModelFit model;
        ExportRefusal spice, touchstone;
    } cases[] = {
        {"a frequency of 0", good, {0, 1, 2}, model, ExportRefusal::FrequenciesBeyondRange,
         ExportRefusal::FrequenciesBeyondRange},
        {"no frequency", good, {}, model, ExportRefusal::FrequenciesBeyondRange, ExportRefusal::FrequenciesBeyondRange},
        {"a frequency whose radians overflow", good, {1, 1e300}, model, ExportRefusal::FrequenciesBeyondRange,
         ExportRefusal::FrequenciesBeyondRange},
        {"an element of 0", {{SeriesInductor(3.4), ShuntCapacitor(0)}, 50, MatchLoadPortOhms}, band,
         model, ExportRefusal::ElementsBeyondRange, ExportRefusal::ElementsBeyondRange},
        {"an element below a normal double",
         {{SeriesInductor(1e-300), ShuntCapacitor(1.2)}, 50, MatchLoadPortOhms}, band, model,
         ExportRefusal::ElementsBeyondRange, ExportRefusal::ElementsBeyondRange},
        {"a source whose product with 50 ohm overflows", {good.Branches, 1e307, MatchLoadPortOhms}, band, model,
         ExportRefusal::TerminationsBeyondRange, ExportRefusal::TerminationsBeyondRange},
        {"a source of 0 ohm", {good.Branches, 0, MatchLoadPortOhms}, band, model, ExportRefusal::TerminationsBeyondRange,
         ExportRefusal::TerminationsBeyondRange},
        {"a bench model of no element", good, band, {LoadModel::PRC, 120, 0, 0, 0.01, FitStanding::Candidate},
         ExportRefusal::ElementsBeyondRange, ExportRefusal::None},
        {"a bench model of infinite R", good, band,
         {LoadModel::SRL, std::numeric_limits<double>::infinity(), 1, 0, 0.01, FitStanding::Candidate},
         ExportRefusal::TerminationsBeyondRange, ExportRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportText spice = NetworkSpiceSubcircuit(c.network, c.model, c.frequencies);
        EXPECT_EQ(spice.Refusal, c.spice);
        EXPECT_EQ(spice.Text.empty(), spice.Refused());
        const ExportText touchstone = NetworkTouchstoneFile(c.network, c.frequencies);
        EXPECT_EQ(touchstone.Refusal, c.touchstone);
        EXPECT_EQ(touchstone.Text.empty(), touchstone.Refused());
    }
    // An element value past a double is no number the table can hold.
    const Network infinite{{SeriesInductor(std::numeric_limits<double>::infinity())}, 50, MatchLoadPortOhms};
    EXPECT_TRUE(NetworkElementTableCsv(infinite).Refused());
    EXPECT_TRUE(NetworkElementTableCsv(infinite).Text.empty());
}

// MakeMeasuredExport hands on the search's chosen network where it ran
// and the analytic one where it did not, over the file's frequencies above
// 0 Hz; after a design that stopped, not refined, there is nothing to export.
TEST(NetworkExports, AMeasuredDesignExportsTheNetworkItHandsOn) {
    // A series R-L is finite at 0 Hz, where its file starts.
    const auto load = ModelLoad(LoadType::SRL, 12.5, 1.5);
    for (const bool refine : {true, false}) {
        SCOPED_TRACE(refine ? "refined" : "not refined");
        const MeasuredRun run(load, "2", "4", 4, 0, 4.4, 121, "50", refine);
        const MeasuredDesign& d = run.Design;
        ASSERT_TRUE(d.Match.Analytic);
        ASSERT_EQ(d.Match.Refined.has_value(), refine);
        const MatchedNetwork* handed = NetworkToExport(d);
        ASSERT_NE(handed, nullptr);
        EXPECT_EQ(handed, refine ? &*d.Match.Chosen : &*d.Match.Analytic);
        // The file starts at 0 Hz, which the exports leave out.
        ASSERT_EQ(d.Load.Samples.front().FrequencyGHz, 0);
        const std::vector<double> frequencies = MatchExportFrequenciesGHz(d.Load);
        EXPECT_EQ(frequencies.size(), d.Load.Samples.size() - 1);
        for (const NetworkExportFormat format :
             {NetworkExportFormat::SpiceNetlist, NetworkExportFormat::Touchstone, NetworkExportFormat::ElementTable}) {
            const std::optional<ExportText> text = MakeMeasuredExport(format, d);
            ASSERT_TRUE(text);
            EXPECT_FALSE(text->Refused());
            EXPECT_EQ(text->Text,
                      MakeNetworkExport(format, handed->Network, d.Fit.Of(d.Model), frequencies).Text);
        }
        EXPECT_EQ(MakeNetworkExport(NetworkExportFormat::Touchstone, handed->Network, d.Fit.Of(d.Model), frequencies)
                      .Text,
                  NetworkTouchstoneFile(handed->Network, frequencies).Text);
    }
    // 20 nH in series with 12.5 ohm is far beyond what order 2 absorbs over 2 to 4 GHz.
    // Without the search nothing else is designed.
    const MeasuredRun stopped(ModelLoad(LoadType::SRL, 12.5, 20), "2", "4", 2, 1.8, 4.4, 121, "50", false);
    ASSERT_EQ(stopped.Design.Calculation.Outcome, Outcome::DesiredQTooLarge);
    EXPECT_EQ(NetworkToExport(stopped.Design), nullptr);
    EXPECT_FALSE(MakeMeasuredExport(NetworkExportFormat::Touchstone, stopped.Design));
}

}  // namespace
}  // namespace zembro
