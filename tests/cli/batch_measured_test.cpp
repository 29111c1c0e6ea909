// zembro-batch for a measured load and for real parts: each JSON run
// against the engine's own result for the same inputs (DesignMeasuredLoad,
// AnalyseDesignBuild, AnalyseBuild), the exports and the bill of materials
// written and read back, the data's faults, and the usage errors in one table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/build/bill_of_materials.h"
#include "analysis/build/build_analysis.h"
#include "analysis/network/network_exports.h"
#include "design/measured_design.h"
#include "support/batch.h"
#include "support/export_checks.h"
#include "support/load_data.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::Batch;
using testing::BatchResult;
using testing::Complex;
using testing::kExampleDesign;
using testing::ReadFile;
using testing::TempDir;
using testing::With;

// A transistor's input from 1.2 to 2.8 GHz, which none of the four models
// is, so that the refinement changes the analytic network; its file in a
// folder of its own, beside the report.
struct LoadFolder {
    TempDir Folder;
    fs::path File = Folder.Path() / "input.s1p";
    fs::path Reference = Folder.Path() / "engine";  // the engine's own report goes here

    explicit LoadFolder(std::function<Complex(double)> load = testing::TransistorInput(8, 0.6, 3, 0.4)) {
        std::ofstream(File) << testing::OnePortFile(load, testing::Frequencies(1.2, 2.8, 81));
        fs::create_directory(Reference);
    }

    std::vector<std::string> Arguments(std::initializer_list<std::string> more = {}) const {
        std::vector<std::string> a = {"--load-file", File.string(), "--f1",  "1.5", "--f2", "2.5",
                                      "--order",     "6",           "--dir", Folder.Path().string()};
        a.insert(a.end(), more);
        return a;
    }

    MeasuredDesign Engine(bool refine = true) const {
        MeasuredDesignRequest request;
        request.Inputs.LowerFreqText = "1.5";
        request.Inputs.UpperFreqText = "2.5";
        request.Inputs.Order = 6;
        request.Search.LargestOrder = 6;
        request.Refine = refine;
        return DesignMeasuredLoadFile(File, request, Reference);
    }
};

void ExpectNetwork(const nlohmann::json& json, const MatchedNetwork& matched) {
    const MatchEvaluation& e = matched.Evaluation;
    // The JSON numbers are the doubles' shortest exact digits: equal, not near.
    EXPECT_EQ(json["gamma_max"].get<double>(), e.GammaMax);
    EXPECT_EQ(json["vswr_max"].get<double>(), e.VswrMax);
    EXPECT_EQ(json["return_loss_db_min"].get<double>(), e.ReturnLossDbMin);
    EXPECT_EQ(json["worst_frequency_ghz"].get<double>(), e.WorstFrequencyGHz);
    // The JSON lists the network from the load's terminals.
    ASSERT_EQ(json["network"].size(), matched.Network.Branches.size());
    for (std::size_t i = 0; i < matched.Network.Branches.size(); ++i) {
        const nlohmann::json& b = json["network"][i];
        const Branch& branch = BranchFromLoad(matched.Network, i);
        EXPECT_EQ(b["kind"], std::string(1, branch.Kind));
        EXPECT_EQ(b["connection"], branch.Placement == BranchPlacement::Series ? "series" : "shunt");
        EXPECT_EQ(b["value"].get<double>(), branch.Value);
        EXPECT_EQ(b["unit"], branch.Kind == 'L' ? "nH" : "pF");
    }
}

// The run gives what DesignMeasuredLoad gives for the same file and inputs:
// the fit and its candidates, the analytic network and the one the search
// chose with their figures, the limit, the analytic design's panel and
// report. Without the refinement "refined" is null.
TEST(BatchMeasured, TheJsonIsTheEnginesMeasuredDesign) {
    for (const bool refine : {true, false}) {
        SCOPED_TRACE(refine ? "refined" : "--no-refine");
        const LoadFolder load;
        const BatchResult r = Batch(refine ? load.Arguments({"--json"}) : load.Arguments({"--json", "--no-refine"}));
        ASSERT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        const MeasuredDesign d = load.Engine(refine);
        ASSERT_TRUE(d.Ok());
        ASSERT_TRUE(d.Match.Analytic);

        const nlohmann::json& m = doc["measured_load"];
        EXPECT_EQ(m["file"], load.File.string());
        EXPECT_EQ(m["points_in_band"], d.BandSamples.size());
        const LoadModelFit& fit = d.Fit.Of(d.Model);
        EXPECT_EQ(m["model"], LoadModelName(d.Model));
        EXPECT_EQ(m["r_ohm"].get<double>(), fit.ResistanceOhms);
        EXPECT_EQ(m["element"].get<double>(), fit.Element());
        EXPECT_EQ(m["fit_error"].get<double>(), fit.FitError);
        std::vector<const LoadModelFit*> candidates;
        for (const LoadModelFit& f : d.Fit.Models) {
            if (f.Standing == FitStanding::Candidate) candidates.push_back(&f);
        }
        ASSERT_FALSE(candidates.empty());
        ASSERT_EQ(m["candidates"].size(), candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const nlohmann::json& c = m["candidates"][i];
            const LoadModelFit& f = *candidates[i];
            EXPECT_EQ(c["model"], LoadModelName(f.Model));
            EXPECT_EQ(c["r_ohm"].get<double>(), f.ResistanceOhms);
            EXPECT_EQ(c["element"].get<double>(), f.Element());
            EXPECT_EQ(c["fit_error"].get<double>(), f.FitError);
        }

        ExpectNetwork(doc["analytic"], *d.Match.Analytic);
        if (refine) {
            ASSERT_TRUE(d.Match.Chosen);
            ExpectNetwork(doc["refined"], *d.Match.Chosen);
            EXPECT_LT(doc["refined"]["gamma_max"].get<double>(), doc["analytic"]["gamma_max"].get<double>());
        } else {
            EXPECT_TRUE(doc["refined"].is_null());
        }
        // Every model's fit, whatever its standing, in the models' order.
        ASSERT_EQ(m["fits"].size(), d.Fit.Models.size());
        for (std::size_t i = 0; i < d.Fit.Models.size(); ++i) {
            const nlohmann::json& j = m["fits"][i];
            const LoadModelFit& f = d.Fit.Models[i];
            SCOPED_TRACE(LoadModelName(f.Model));
            EXPECT_EQ(j["model"], LoadModelName(f.Model));
            EXPECT_EQ(j["r_ohm"].get<double>(), f.ResistanceOhms);
            EXPECT_EQ(j["fit_error"].get<double>(), f.FitError);
            EXPECT_EQ(j["standing"], FitStandingName(f.Standing));
            EXPECT_EQ(j["l_nh"].is_null(), !HasInductance(f.Model));
            EXPECT_EQ(j["c_pf"].is_null(), !HasCapacitance(f.Model));
            if (HasInductance(f.Model)) {
                EXPECT_EQ(j["l_nh"].get<double>(), f.InductanceNh);
            }
            if (HasCapacitance(f.Model)) {
                EXPECT_EQ(j["c_pf"].get<double>(), f.CapacitancePf);
            }
            // An R-L-C model has two elements: no one "element" of it.
            EXPECT_EQ(j["element"].is_null(), !AbsorbableLoad(f.Model));
        }
        ASSERT_TRUE(d.Match.Limit);
        EXPECT_EQ(doc["limit"]["gamma_bound"].get<double>(), d.Match.Limit->Bound.Gamma);
        EXPECT_EQ(doc["limit"]["model"], LoadModelName(d.Model));
        EXPECT_EQ(doc["limit"]["fit_error"].get<double>(), fit.FitError);
        EXPECT_EQ(doc["limit"]["bounds_data"].get<bool>(), fit.FitError <= MeaningfulFitError);
        EXPECT_EQ(doc["outcome"], OutcomeName(d.Calculation.Outcome));
        EXPECT_EQ(doc["mode"], "AutomaticAbsorption");
        EXPECT_EQ(doc["panel"].get<std::vector<std::string>>(), d.View.Panel);
        EXPECT_EQ(doc["status"], d.View.Status);
        EXPECT_TRUE(doc["report_written"].get<bool>());
        EXPECT_EQ(ReadFile(doc["report_file"].get<std::string>()), ReadFile(load.Reference / "zembro.prt"));
        EXPECT_FALSE(doc.contains("build"));
    }
}

// --load-port picks the load among the ports of a file: port 2 of a
// two-port whose ports reach the transistor's input and a series R-L through
// a common arm, as the engine reads that port.
TEST(BatchMeasured, TheLoadPortPicksThePortOfTheFile) {
    TempDir folder;
    testing::StarNetwork star;
    star.Arms = {testing::ModelLoad(LoadType::SRL, 12.5, 1.5), testing::TransistorInput(8, 0.6, 3, 0.4)};
    star.Common = [](double) { return Complex{2, 0}; };
    const fs::path file = folder.Path() / "pair.s2p";
    std::ofstream(file) << testing::WriteTouchstone(star, {}, testing::Frequencies(1.2, 2.8, 81));
    std::vector<nlohmann::json> networks;
    for (const int port : {1, 2}) {
        SCOPED_TRACE(port);
        const BatchResult r = Batch({"--load-file", file.string(), "--load-port", std::to_string(port), "--f1", "1.5",
                                     "--f2", "2.5", "--order", "4", "--dir", folder.Path().string(), "--json"});
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        MeasuredDesignRequest request;
        request.Port = port;
        request.Inputs.LowerFreqText = "1.5";
        request.Inputs.UpperFreqText = "2.5";
        request.Inputs.Order = 4;
        request.Search.LargestOrder = 4;
        TempDir reference;
        const MeasuredDesign d = DesignMeasuredLoadFile(file, request, reference.Path());
        ASSERT_TRUE(d.Match.Chosen);
        EXPECT_EQ(doc["measured_load"]["port"], port);
        EXPECT_EQ(doc["measured_load"]["model"], LoadModelName(d.Model));
        ExpectNetwork(doc["refined"], *d.Match.Chosen);
        networks.push_back(doc["refined"]["network"]);
    }
    // Two loads, two networks.
    ASSERT_EQ(networks.size(), 2u);
    EXPECT_NE(networks[0], networks[1]);
}

// The exports are the network the run hands on, as the engine exports it:
// the search's chosen one, or the analytic one with --no-refine.
TEST(BatchMeasured, TheExportsAreTheNetworkHandedOn) {
    for (const bool refine : {true, false}) {
        SCOPED_TRACE(refine ? "refined" : "--no-refine");
        const LoadFolder load;
        const fs::path spice = load.Folder.Path() / "match.cir";
        const fs::path touchstone = load.Folder.Path() / "match.s2p";
        const fs::path csv = load.Folder.Path() / "match.csv";
        std::vector<std::string> arguments =
            load.Arguments({"--spice", spice.string(), "--touchstone", touchstone.string(), "--csv", csv.string()});
        if (!refine) arguments.push_back("--no-refine");
        const BatchResult r = Batch(arguments);
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const MeasuredDesign d = load.Engine(refine);
        const Network& handed = refine ? d.Match.Chosen->Network : d.Match.Analytic->Network;
        const std::vector<double> frequencies = MatchExportFrequenciesGHz(d.Load);
        EXPECT_EQ(ReadFile(spice), NetworkSpiceSubcircuit(handed, d.Fit.Of(d.Model), frequencies).Text);
        EXPECT_EQ(ReadFile(touchstone), NetworkTouchstoneFile(handed, frequencies).Text);
        EXPECT_EQ(ReadFile(csv), NetworkElementTableCsv(handed).Text);
        EXPECT_EQ(testing::NetworkExportProblem(NetworkExportFormat::SpiceNetlist, ReadFile(spice)), "");
        EXPECT_EQ(testing::NetworkExportProblem(NetworkExportFormat::Touchstone, ReadFile(touchstone)), "");
        EXPECT_EQ(testing::NetworkExportProblem(NetworkExportFormat::ElementTable, ReadFile(csv)), "");
        // The panel, then the fit and the networks.
        EXPECT_NE(r.Out.find("Fitted " + std::string(LoadModelName(d.Model)) + ": R="), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("Analytic network, from the load: |Gamma| max "), std::string::npos) << r.Out;
        EXPECT_EQ(r.Out.find("Refined network") != std::string::npos, refine) << r.Out;
    }
}

// Faults of the data stop the run before the design: exit 1, one line that
// names the file (and the line the reader names), no report and no export.
TEST(BatchMeasured, FaultsOfTheDataExitOneAndWriteNothing) {
    const struct {
        const char* name;
        std::string text;       // the file's text; empty: no file
        std::string f1, f2;
        std::string expected;   // in the message after the file's name
    } cases[] = {
        {"a row of the wrong length", "# GHz S RI R 50\n1 0.1 0.2\n2 0.1\n", "1", "2", "line 3: "},
        {"a frequency that does not rise", "# GHz S RI R 50\n1 0.1 0.2\n3 0.1 0.2\n2 0.1 0.2\n", "1", "2",
         "line 4: "},
        {"no file", "", "1.5", "2.5", ""},
        {"a band beyond the file", "", "1.5", "3.5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFolder load;
        if (std::string(c.name) == "no file") fs::remove(load.File);
        if (!c.text.empty()) std::ofstream(load.File, std::ios::trunc) << c.text;
        const fs::path touchstone = load.Folder.Path() / "match.s2p";
        std::vector<std::string> arguments = {"--load-file", load.File.string(), "--f1", c.f1, "--f2", c.f2,
                                              "--dir", load.Folder.Path().string(), "--touchstone",
                                              touchstone.string(), "--json"};
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 1);
        const std::string first = r.Err.substr(0, r.Err.find('\n'));
        EXPECT_EQ(first.rfind("zembro-batch: " + load.File.string() + ": " + c.expected, 0), 0u) << r.Err;
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        EXPECT_FALSE(doc["error"]["message"].get<std::string>().empty());
        EXPECT_FALSE(fs::exists(load.Folder.Path() / "zembro.prt"));
        EXPECT_FALSE(fs::exists(touchstone));
    }
}

// After the data, the design or the build can stop the run: exit 1. A load
// the order cannot absorb leaves no analytic network, and without the
// refinement no network and no export; a load with no
// resistance at one in-band frequency is matched, but no part is analysed
// against it and no bill of materials written, and the message names its line.
TEST(BatchMeasured, ADesignThatStopsOrALoadNoPartSuitsExitsOne) {
    {
        SCOPED_TRACE("20 nH in series with 12.5 ohm at N=2");
        const LoadFolder load(testing::ModelLoad(LoadType::SRL, 12.5, 20));
        const fs::path touchstone = load.Folder.Path() / "match.s2p";
        std::vector<std::string> arguments =
            load.Arguments({"--json", "--no-refine", "--touchstone", touchstone.string()});
        arguments[7] = "2";  // the order
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 1);
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        EXPECT_EQ(doc["outcome"], "DesiredQTooLarge");
        EXPECT_TRUE(doc["analytic"].is_null());
        EXPECT_TRUE(doc["refined"].is_null());
        EXPECT_TRUE(doc["limit"].contains("smallest_order"));
        EXPECT_NE(r.Err.find("DESIRED Q IS TOO LARGE\n"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("zembro-batch: no design to write to " + touchstone.string() + "\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(touchstone));
        EXPECT_TRUE(fs::exists(load.Folder.Path() / "zembro.prt"));
    }
    {
        SCOPED_TRACE("a resistance below 0 at one frequency");
        // The 41st of 81 frequencies, 2 GHz, on the file's line 42.
        const LoadFolder load([](double f) {
            const Complex z = testing::TransistorInput(8, 0.6, 3, 0.4)(f);
            return std::abs(f - 2) < 1e-9 ? Complex{-1, z.imag()} : z;
        });
        const fs::path bom = load.Folder.Path() / "parts.csv";
        const BatchResult r =
            Batch(load.Arguments({"--json", "--load-model", "SRC", "--series-c", "E24", "--bom", bom.string()}));
        EXPECT_EQ(r.Exit, 1);
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        EXPECT_FALSE(doc["refined"].is_null());
        EXPECT_TRUE(doc["build"].is_null());
        EXPECT_NE(r.Err.find("zembro-batch: " + load.File.string() + ": line 42: the measured load's resistance at 2 GHz"),
                  std::string::npos)
            << r.Err;
        EXPECT_FALSE(fs::exists(bom));
    }
}

// The bound a measured design shows is the fitted model's, named with its
// fit error; a model that does not describe the load (picked by the user)
// gives no bound for the data. A series resonance in the band, which none of
// the four describes: an R-L-C model of it cannot be designed, and without a
// pick it is matched by the search alone; without the refinement the refusal
// lists all six fits.
TEST(BatchMeasured, TheBoundIsTheFittedModels) {
    const auto resonant = [](double f) {
        const double w = testing::OmegaOf(f);
        return Complex{5, w * 8e-9 - 1 / (w * 0.79e-12)};
    };
    const LoadFolder exact(testing::ModelLoad(LoadType::SRL, 12.5, 1.5));
    const LoadFolder poor(resonant);
    const MeasuredDesign poorFit = poor.Engine();
    ASSERT_TRUE(poorFit.Ok());
    ASSERT_FALSE(poorFit.ModelFits);  // no model suits it: the search alone matches it
    const LoadModelFit* meaningless = nullptr;
    for (const LoadModelFit& f : poorFit.Fit.Models) {
        if (!meaningless && f.Standing == FitStanding::Meaningless) meaningless = &f;
    }
    ASSERT_TRUE(meaningless);
    const std::string picked = LoadModelName(meaningless->Model);
    const struct {
        const char* name;
        const LoadFolder& load;
        std::vector<std::string> more;
        bool bounds;
    } cases[] = {
        {"a load that is the model", exact, {}, true},
        {"a model picked that does not describe the load", poor, {"--load-model", picked}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string>& more = c.more;
        std::vector<std::string> arguments = c.load.Arguments();
        arguments.insert(arguments.end(), more.begin(), more.end());
        const BatchResult r = Batch(arguments);
        arguments.push_back("--json");
        const BatchResult j = Batch(arguments);
        MeasuredDesignRequest request;
        request.Inputs.LowerFreqText = "1.5";
        request.Inputs.UpperFreqText = "2.5";
        request.Inputs.Order = 6;
        if (!more.empty()) request.Inputs.Model = LoadModelFromName(more[1]);
        const MeasuredDesign d = DesignMeasuredLoadFile(c.load.File, request, c.load.Reference);
        ASSERT_TRUE(d.Ok()) << d.Error->Text();
        ASSERT_TRUE(d.Match.Limit);
        const LoadModelFit& fit = d.Fit.Of(d.Model);
        std::ostringstream line;
        line << "Bode-Fano bound of the fitted " << LoadModelName(d.Model) << " model (fit error ";
        const std::size_t at = r.Out.find(line.str());
        ASSERT_NE(at, std::string::npos) << r.Out;
        const std::string shown = r.Out.substr(at, r.Out.find('\n', at) - at);
        EXPECT_NE(shown.find("): |Gamma| >= "), std::string::npos) << shown;
        EXPECT_EQ(shown.find("no bound for the data") != std::string::npos, !c.bounds) << shown;
        const nlohmann::json doc = nlohmann::json::parse(j.Out);
        EXPECT_EQ(doc["limit"]["model"], LoadModelName(d.Model));
        EXPECT_EQ(doc["limit"]["fit_error"].get<double>(), fit.FitError);
        EXPECT_EQ(doc["limit"]["bounds_data"].get<bool>(), c.bounds);
        EXPECT_EQ(doc["limit"]["gamma_bound"].get<double>(), d.Match.Limit->Bound.Gamma);
    }
    {
        SCOPED_TRACE("the series R-L-C picked");
        const BatchResult r = Batch(poor.Arguments({"--json", "--load-model", "SRLC"}));
        EXPECT_EQ(r.Exit, 1);
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        const std::string message = doc["error"]["message"];
        EXPECT_EQ(message.rfind("the SRLC model cannot be designed: no analytic design absorbs an R-L-C load (R 5 ohm, "
                                "L 8 nH, C 0.79 pF, fit error ",
                                0),
                  0u)
            << message;
    }
    {
        SCOPED_TRACE("no model picked");
        const BatchResult searched = Batch(poor.Arguments());
        EXPECT_EQ(searched.Exit, 0) << searched.Err;
        EXPECT_NE(searched.Out.find("No load model suits the load"), std::string::npos) << searched.Out;
        const BatchResult r = Batch(poor.Arguments({"--no-refine"}));
        EXPECT_EQ(r.Exit, 1);
        for (const char* name : {" SRL, ", " SRC, ", " PRL, ", " PRC, ", " SRLC, ", " PRLC, "}) {
            EXPECT_NE(r.Err.find(name), std::string::npos) << name << " in " << r.Err;
        }
        EXPECT_NE(r.Err.find("SRLC, no analytic design absorbs a series R-L-C load (R 5 ohm, L 8 nH, C 0.79 pF"),
                  std::string::npos)
            << r.Err;
    }
}

// --- real parts

const std::vector<std::string> kRealParts = {"--series-l", "E12",         "--series-c",    "E24",  "--best-combination",
                                             "--q-l",      "40",          "--q-c",         "300",  "--tolerance-l",
                                             "5",          "--tolerance-c", "2",           "--samples", "500",
                                             "--seed",     "7",           "--rl-limit",    "15"};

BuildSettings RealPartsSettings() {
    BuildSettings s;
    s.Series.Inductors = ESeries::E12;
    s.Series.Capacitors = ESeries::E24;
    s.BestCombination = true;
    s.Q = {40, 300};
    s.Tolerance = {5, 2};
    s.Samples = 500;
    s.Seed = 7;
    s.ReturnLossLimitDb = 15;
    return s;
}

void ExpectFigure(const nlohmann::json& json, const BuildFigure& f) {
    EXPECT_EQ(json["computed"].get<double>(), f.Computed);
    EXPECT_EQ(json["lossy"].get<double>(), f.Lossy);
    if (f.Standard) {
        EXPECT_EQ(json["standard"].get<double>(), *f.Standard);
    } else {
        EXPECT_TRUE(json["standard"].is_null());
    }
    if (f.Chosen) {
        EXPECT_EQ(json["chosen"].get<double>(), *f.Chosen);
    } else {
        EXPECT_TRUE(json["chosen"].is_null());
    }
}

// "build" against the engine's analysis: positions as the JSON counts them
// (from the low-impedance end for a design, from the load for a measured
// load's network, whose analysis runs from the source).
void ExpectBuild(const nlohmann::json& json, const BuildAnalysis& a, bool fromTheLoad) {
    const std::size_t n = a.Elements.size();
    ASSERT_EQ(json["elements"].size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const BuiltElement& e = a.Elements[fromTheLoad ? n - 1 - i : i];
        const nlohmann::json& j = json["elements"][i];
        SCOPED_TRACE(i);
        EXPECT_EQ(j["position"], i + 1);
        EXPECT_EQ(j["kind"], std::string(1, e.Kind));
        EXPECT_EQ(j["value"].get<double>(), e.Value);
        EXPECT_EQ(j["standard"].is_null(), !e.Standard);
        if (e.Standard) {
            EXPECT_EQ(j["standard"].get<double>(), *e.Standard);
        }
        EXPECT_EQ(j["chosen"].is_null(), !e.Chosen);
        if (e.Chosen) {
            EXPECT_EQ(j["chosen"].get<double>(), *e.Chosen);
        }
        EXPECT_EQ(j["built"].get<double>(), e.Built);
    }
    ExpectFigure(json["worst_return_loss_db"], a.WorstReturnLossDb);
    ExpectFigure(json["max_insertion_loss_db"], a.MaxInsertionLossDb);
    if (a.MonteCarlo) {
        const nlohmann::json& m = json["monte_carlo"];
        EXPECT_EQ(m["samples"], a.MonteCarlo->Samples);
        EXPECT_EQ(m["seed"], a.MonteCarlo->Seed);
        EXPECT_EQ(m["yield"].get<double>(), a.MonteCarlo->Yield);
        EXPECT_EQ(m["return_loss_db"]["p1"].get<double>(), a.MonteCarlo->ReturnLossDb.P1);
        EXPECT_EQ(m["return_loss_db"]["p10"].get<double>(), a.MonteCarlo->ReturnLossDb.P10);
        EXPECT_EQ(m["return_loss_db"]["p50"].get<double>(), a.MonteCarlo->ReturnLossDb.P50);
        EXPECT_EQ(m["return_loss_db"]["p90"].get<double>(), a.MonteCarlo->ReturnLossDb.P90);
    } else {
        EXPECT_TRUE(json["monte_carlo"].is_null());
    }
    ASSERT_EQ(json["sensitivity"].size(), a.Sensitivity.size());
    for (const ElementSensitivity& s : a.Sensitivity) {
        const std::size_t position = fromTheLoad ? n + 1 - s.Position : s.Position;
        const auto found = std::find_if(json["sensitivity"].begin(), json["sensitivity"].end(),
                                        [&](const nlohmann::json& j) { return j["position"] == position; });
        ASSERT_NE(found, json["sensitivity"].end()) << position;
        EXPECT_EQ((*found)["db_per_percent"].get<double>(), s.DbPerPercent);
    }
}

// A design's build is AnalyseDesignBuild of its ladder with the settings the
// options give, every figure to the last digit; only what was asked for is
// filled.
TEST(BatchBuild, TheJsonIsTheEnginesAnalysisOfTheDesign) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        BuildSettings settings;
    } cases[] = {
        {"every option", kRealParts, RealPartsSettings()},
        {"standard inductors alone", {"--series-l", "E6"}, [] {
             BuildSettings s;
             s.Series.Inductors = ESeries::E6;
             return s;
         }()},
        {"lossy parts alone", {"--q-l", "25"}, [] {
             BuildSettings s;
             s.Q.Inductor = 25;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path bom = folder.Path() / "parts.csv";
        std::vector<std::string> arguments = With(kExampleDesign, {"--json", "--dir", folder.Path().string(), "--bom",
                                                                   bom.string()});
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const BatchResult r = Batch(arguments);
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        testing::DesignRun run(testing::Request("2", "4", "50", "12.5", 4));
        const BuildAnalysis a = AnalyseDesignBuild(run.Result.Ladder, DesignedBuildOf(run.Request, run.State), c.settings);
        ExpectBuild(doc["build"], a, false);
        EXPECT_EQ(ReadFile(bom), BillOfMaterialsCsv(a, c.settings).Text);
        EXPECT_EQ(testing::BillOfMaterialsFileProblem(ReadFile(bom)), "");
    }
    // Without a build option there is no "build".
    TempDir folder;
    const BatchResult plain = Batch(With(kExampleDesign, {"--json", "--dir", folder.Path().string()}));
    EXPECT_FALSE(nlohmann::json::parse(plain.Out).contains("build"));
}

// With a measured load the build is that of the chosen network against the
// measured load at the band's samples, counted from the load.
TEST(BatchBuild, AMeasuredLoadsNetworkIsBuiltAgainstTheMeasuredLoad) {
    const LoadFolder load;
    const fs::path bom = load.Folder.Path() / "parts.csv";
    std::vector<std::string> arguments = load.Arguments({"--json", "--bom", bom.string()});
    arguments.insert(arguments.end(), kRealParts.begin(), kRealParts.end());
    const BatchResult r = Batch(arguments);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    const MeasuredDesign d = load.Engine();
    ASSERT_TRUE(d.Match.Chosen);
    const BuildAnalysis a = AnalyseBuild(d.Match.Chosen->Network,
                                         MeasuredBandTermination(d.SourceOhms, d.BandSamples), RealPartsSettings());
    ExpectBuild(doc["build"], a, true);
    // Lossless, as computed, the build's worst return loss is the refined network's.
    EXPECT_NEAR(doc["build"]["worst_return_loss_db"]["computed"].get<double>(),
                doc["refined"]["return_loss_db_min"].get<double>(), 1e-9);
    // The bill of materials lists the parts from the load, as the JSON does.
    const std::vector<std::string> rows = [&] {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(bom));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }();
    ASSERT_EQ(rows.size(), a.Elements.size() + 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].substr(0, rows[i].find(',')), std::to_string(i));
        EXPECT_EQ(rows[i][rows[i].find(',') + 1], doc["build"]["elements"][i - 1]["kind"].get<std::string>()[0]);
        EXPECT_EQ(rows[i].substr(rows[i].rfind(',') + 1), "load");
    }
}

// Every usage error: exit 2, one line, nothing printed or written.
TEST(BatchMeasured, UsageErrorsOfTheNewOptionsExitTwoAndWriteNothing) {
    const LoadFolder load;
    const std::string report = (load.Folder.Path() / "zembro.prt").string();
    const std::string design = (load.Folder.Path() / "design.zembro").string();
    const std::vector<std::string> measured = load.Arguments();
    const std::vector<std::string> example = With(kExampleDesign, {"--dir", load.Folder.Path().string()});
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"--zhigh with a load file", With(measured, {"--zhigh", "50"}), "--zhigh excludes --load-file"},
        {"--zlow with a load file", With(measured, {"--zlow", "5"}), "--zlow excludes --load-file"},
        {"--load with a load file", With(measured, {"--load", "SRL"}), "--load excludes --load-file"},
        {"--element with a load file", With(measured, {"--element", "1"}), "--element excludes --load-file"},
        {"--mode with a load file", With(measured, {"--mode", "auto"}), "--mode excludes --load-file"},
        {"--design with a load file", With(measured, {"--design", design}), "excludes"},
        {"--touchstone-50 with a load file", With(measured, {"--touchstone-50", "x.s2p"}), "excludes"},
        {"--response with a load file", With(measured, {"--response", "x.csv"}), "excludes"},
        {"a load file without --f1", {"--load-file", load.File.string(), "--f2", "2.5"}, "requires --f1"},
        {"--zsource without a load file", With(example, {"--zsource", "50"}), "--zsource requires --load-file"},
        {"--load-port without a load file", With(example, {"--load-port", "1"}), "requires --load-file"},
        {"--load-model without a load file", With(example, {"--load-model", "SRL"}), "requires --load-file"},
        {"--no-refine without a load file", With(example, {"--no-refine"}), "requires --load-file"},
        {"a port of 0", With(measured, {"--load-port", "0"}), "--load-port"},
        {"a port beyond 64", With(measured, {"--load-port", "65"}), "--load-port"},
        {"an unknown model", With(measured, {"--load-model", "RLC"}), "--load-model"},
        {"an export onto the load file", With(measured, {"--touchstone", load.File.string()}),
         "--touchstone names the load file"},
        {"the bill of materials onto the report", With(example, {"--bom", report}), "--bom names the report file"},
        {"the bill of materials onto an export", With(example, {"--bom", "a.csv", "--csv", "a.csv"}),
         "name the same file"},
        {"the load file named as the report file",
         {"--load-file", report, "--f1", "1.5", "--f2", "2.5", "--dir", load.Folder.Path().string()},
         "--load-file names the report file"},
        {"an unknown series", With(example, {"--series-l", "E7"}), "--series-l"},
        {"a Q of 0", With(example, {"--q-l", "0"}), "the Q of the inductors must be a number above 0"},
        {"a negative Q", With(example, {"--q-c", "-3"}), "the Q of the capacitors must be a number above 0"},
        {"a Q that is no number", With(example, {"--q-c", "nan"}), "the Q of the capacitors"},
        {"a tolerance of 100 %", With(example, {"--tolerance-l", "100"}), "the tolerance of the inductors"},
        {"a negative tolerance", With(example, {"--tolerance-c", "-1"}), "the tolerance of the capacitors"},
        {"too many samples", With(example, {"--samples", "1000001"}), "the number of samples must be at most 1000000"},
        {"a negative sample count", With(example, {"--samples", "-1"}), "must not be negative"},
        {"a sample count that is no whole number", With(example, {"--samples", "1e3"}), "--samples"},
        {"a limit that is no number", With(example, {"--samples", "10", "--rl-limit", "inf"}),
         "the return-loss limit: \"inf\" is not a decimal number"},
        {"a limit beyond any double", With(example, {"--samples", "10", "--rl-limit", "1e999"}),
         "the return-loss limit must be a finite number of dB"},
        {"a seed without samples", With(example, {"--seed", "3"}), "--seed requires --samples"},
        {"a negative seed", With(example, {"--samples", "10", "--seed", "-1"}), "the seed must not be negative"},
        {"a sample count in hexadecimal", With(example, {"--samples", "0x10"}),
         "the number of samples must be a whole number in decimal digits"},
        {"a limit without samples", With(example, {"--rl-limit", "3"}), "--rl-limit requires --samples"},
        {"the best combination without a series", With(example, {"--best-combination"}),
         "the best combination needs a series"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchResult r = Batch(c.arguments);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        EXPECT_NE(r.Err.find(c.expected), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(report));
        EXPECT_FALSE(fs::exists(load.Folder.Path() / "a.csv"));
    }
    // Load data kept in a file of the report's name stays as it is: the
    // report would replace it.
    fs::copy_file(load.File, report);
    const BatchResult onReport =
        Batch({"--load-file", report, "--f1", "1.5", "--f2", "2.5", "--dir", load.Folder.Path().string()});
    EXPECT_EQ(onReport.Exit, 2) << onReport.Err;
    EXPECT_EQ(ReadFile(report), ReadFile(load.File));
    fs::remove(report);
    // The same runs without the fault design.
    EXPECT_EQ(Batch(measured).Exit, 0);
    EXPECT_EQ(Batch(With(example, {"--samples", "10", "--seed", "3", "--rl-limit", "12"})).Exit, 0);
}

// Every number an option gives is one plain decimal number, the whole text,
// within its range: nothing read as something else. Each text of the table
// against each option: a usage error that names the reason, or a run.
TEST(BatchOptions, EveryNumberOfAnOptionIsOneDecimalNumberInItsRange) {
    const LoadFolder load;
    const std::vector<std::string> measured = load.Arguments();
    const std::vector<std::string> example = With(kExampleDesign, {"--dir", load.Folder.Path().string()});
    const std::vector<std::string> sampled = With(example, {"--samples", "10"});
    const std::vector<std::string> unordered = {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5",
                                                "--dir", load.Folder.Path().string()};
    const std::string notDecimal = "is not a decimal number";
    const std::string notWhole = "is not a whole number in decimal digits";
    const std::string q = "the Q of the inductors must be a number above 0, and finite";
    const std::string tolerance = "the tolerance of the inductors must be at least 0 and below 100 percent";
    const std::string limit = "the return-loss limit must be a finite number of dB";
    const std::string source = "the source's resistance must be a finite number of ohms above 0";
    const std::string samples = "the number of samples must";
    const std::string seed = "the seed must";
    const std::string order = "--order";
    const std::string run = "";            // the run goes
    const std::string taken = "!";        // taken: whatever the design makes of it, no usage error
    const struct Option {
        const char* name;
        const std::vector<std::string>* base;
        const char* good;  // a text the option takes, for the option's run
    } options[] = {
        {"--q-l", &example, "40"},      {"--tolerance-l", &example, "5"}, {"--rl-limit", &sampled, "10"},
        {"--samples", &example, "10"},  {"--seed", &sampled, "3"},        {"--order", &unordered, "4"},
        {"--load-port", &measured, "1"}, {"--zsource", &measured, "50"},  {"--right", &example, "1"},
        {"--min-l", &measured, "0.2"},   {"--rl-target", &measured, "10"},
    };
    const char* texts[] = {"0x10", "inf", "nan", "1e999", "12,5", "5%", "18446744073709551616", "-0"};
    // Per option, what each text of texts gives.
    const std::vector<std::vector<std::string>> expected = {
        {notDecimal, notDecimal, notDecimal, q, notDecimal, notDecimal, run, q},
        {notDecimal, notDecimal, notDecimal, tolerance, notDecimal, notDecimal, tolerance, run},
        {notDecimal, notDecimal, notDecimal, limit, notDecimal, notDecimal, run, run},
        {samples + " be a whole number in decimal digits", samples + " be a whole number in decimal digits",
         samples + " be a whole number in decimal digits", samples + " be a whole number in decimal digits",
         samples + " be a whole number in decimal digits", samples + " be a whole number in decimal digits",
         samples + " be at most 1000000", samples + " not be negative"},
        {seed + " be a whole number in decimal digits", seed + " be a whole number in decimal digits",
         seed + " be a whole number in decimal digits", seed + " be a whole number in decimal digits",
         seed + " be a whole number in decimal digits", seed + " be a whole number in decimal digits",
         seed + " be at most 18446744073709551615", seed + " not be negative"},
        {notWhole, notWhole, notWhole, notWhole, notWhole, notWhole, notWhole, order},
        {notWhole, notWhole, notWhole, notWhole, notWhole, notWhole, notWhole, "--load-port"},
        {notDecimal, notDecimal, notDecimal, source, notDecimal, notDecimal, taken, source},
        // A list of zero pairs: "12,5" is pairs 12 and 5.
        {notWhole, notWhole, notWhole, notWhole, "zero pair 12 is not one of 1 to 2", notWhole, notWhole,
         "--right: zero pair 0"},
        {notDecimal, notDecimal, notDecimal, "the least inductance must be a finite number of nH above 0", notDecimal,
         notDecimal, "--min-l 18446744073709551616 nH is not below --max-l 1000 nH",
         "the least inductance must be a finite number of nH above 0"},
        {notDecimal, notDecimal, notDecimal, "the wanted return loss must be a finite number of dB above 0", notDecimal,
         notDecimal, taken, "the wanted return loss must be a finite number of dB above 0"},
    };
    ASSERT_EQ(std::size(options), expected.size());
    for (std::size_t o = 0; o < std::size(options); ++o) {
        const Option& option = options[o];
        {
            SCOPED_TRACE(std::string(option.name) + " " + option.good);
            const BatchResult good = Batch(With(*option.base, {option.name, option.good}));
            EXPECT_EQ(good.Exit, 0) << good.Err;
        }
        for (std::size_t t = 0; t < std::size(texts); ++t) {
            SCOPED_TRACE(std::string(option.name) + " " + texts[t]);
            const BatchResult r = Batch(With(*option.base, {option.name, texts[t]}));
            if (expected[o][t].empty()) {
                EXPECT_EQ(r.Exit, 0) << r.Err;
                continue;
            }
            if (expected[o][t] == taken) {
                EXPECT_NE(r.Exit, 2) << r.Err;
                continue;
            }
            EXPECT_EQ(r.Exit, 2);
            EXPECT_EQ(r.Out, "");
            EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
            EXPECT_NE(r.Err.find(expected[o][t]), std::string::npos) << r.Err;
        }
    }
}

// Parts so lossy that no sample has a finite figure: the yield is 0, the
// samples are counted apart, there are no percentiles; and where only some
// overflow, the percentiles are those of the others.
TEST(BatchBuild, SamplesWithoutFiniteFiguresFailTheLimitAndAreCountedApart) {
    TempDir folder;
    const std::vector<std::string> lossy =
        With(kExampleDesign, {"--dir", folder.Path().string(), "--q-l", "1e-80", "--samples", "100",
                              "--tolerance-l", "1"});
    const BatchResult text = Batch(lossy);
    EXPECT_EQ(text.Exit, 0) << text.Err;
    EXPECT_NE(text.Out.find("Yield: 0 % of 100 samples at 10 dB return loss; 100 samples with no finite figure, "
                            "failing the limit; no percentiles: no sample has a finite figure\n"),
              std::string::npos)
        << text.Out;
    const BatchResult json = Batch(With(lossy, {"--json"}));
    ASSERT_EQ(json.Exit, 0) << json.Err;
    const nlohmann::json m = nlohmann::json::parse(json.Out)["build"]["monte_carlo"];
    EXPECT_EQ(m["yield"], 0.0);
    EXPECT_EQ(m["non_finite_samples"], 100);
    for (const char* p : {"p1", "p10", "p50", "p90"}) EXPECT_TRUE(m["return_loss_db"][p].is_null()) << p;

    const BatchResult some = Batch(With(kExampleDesign, {"--dir", folder.Path().string(), "--json", "--q-l", "1e-76",
                                                         "--samples", "200", "--tolerance-l", "50",
                                                         "--tolerance-c", "50", "--rl-limit", "-1"}));
    ASSERT_EQ(some.Exit, 0) << some.Err;
    const nlohmann::json mc = nlohmann::json::parse(some.Out)["build"]["monte_carlo"];
    const std::size_t apart = mc["non_finite_samples"].get<std::size_t>();
    ASSERT_GT(apart, 0u);
    ASSERT_LT(apart, 200u);
    // Every finite figure of so lossy a ladder meets -1 dB; none of the others does.
    EXPECT_EQ(mc["yield"].get<double>(), static_cast<double>(200 - apart) / 200);
    EXPECT_TRUE(mc["return_loss_db"]["p50"].is_number());
    const BatchResult someText = Batch(With(kExampleDesign, {"--dir", folder.Path().string(), "--q-l", "1e-76",
                                                             "--samples", "200", "--tolerance-l", "50",
                                                             "--tolerance-c", "50", "--rl-limit", "-1"}));
    EXPECT_NE(someText.Out.find(std::to_string(apart) + " samples with no finite figure, failing the limit; p1 "),
              std::string::npos)
        << someText.Out;
    EXPECT_NE(someText.Out.find(" dB of the " + std::to_string(200 - apart) + " others\n"), std::string::npos)
        << someText.Out;
}

// A seed beyond 64 bits is refused, the largest is the seed of the run.
TEST(BatchOptions, TheLargestSeedIsTakenAsItIs) {
    TempDir folder;
    const BatchResult r = Batch(With(kExampleDesign, {"--json", "--dir", folder.Path().string(), "--samples", "10",
                                                      "--seed", "18446744073709551615"}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(nlohmann::json::parse(r.Out)["build"]["monte_carlo"]["seed"].get<std::uint64_t>(),
              18446744073709551615u);
}

}  // namespace
}  // namespace zembro
