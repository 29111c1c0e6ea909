#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "cli/batch_run.h"
#include "support/batch.h"
#include "support/file_faults.h"
#include "support/significant_digits.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Batch;
using testing::BatchResult;
using testing::HoldsNonNumber;
using testing::kExampleDesign;
using testing::ReadFile;
using testing::TempDir;
using testing::With;

TEST(ZembroBatch, TheExampleDesignAsJson) {
    TempDir folder;
    const BatchResult r = Batch({"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4",
                                 "--json", "--dir", folder.Path().string()});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    EXPECT_EQ(doc["outcome"], "Completed");
    EXPECT_EQ(doc["mode"], "NoAbsorption");
    EXPECT_EQ(doc["status"], "");
    EXPECT_EQ(doc["inputs"]["zlow"], "12.5");
    const double expected[] = {1, 1.26, 0.685, 2.74, 0.314, 4};
    ASSERT_EQ(doc["element_values"].size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_TRUE(testing::RoundsTo3(doc["element_values"][k].get<double>(), expected[k])) << k;
    }
    ASSERT_EQ(doc["elements"].size(), 4u);
    EXPECT_EQ(doc["elements"][0]["kind"], "L");
    EXPECT_TRUE(testing::RoundsTo3(doc["elements"][0]["value"].get<double>(), 0.833));
    EXPECT_EQ(doc["elements"][1]["kind"], "C");
    EXPECT_TRUE(testing::RoundsTo3(doc["elements"][1]["value"].get<double>(), 2.91));
    EXPECT_EQ(doc["state"]["HalfOrder"], 2);
    EXPECT_EQ(doc["state"]["ImpedanceRatio"], 4.0);
    EXPECT_EQ(doc["state"]["ZeroSide"].size(), 11u);
    // Full precision: the JSON number reads back as the same double.
    EXPECT_EQ(doc["state"]["Pi"].get<double>(), 3.141592653589793);
    EXPECT_EQ(doc["panel"].back(), "R=50 Ohm");
    EXPECT_EQ(ReadFile(doc["report_file"].get<std::string>()),
              ReadFile(std::string(ZEMBRO_FIXTURES) + "/base_lowpass_n4.prt"));
}

TEST(ZembroBatch, PrintsThePanelAndWritesTheReportIntoTheFolder) {
    TempDir folder;
    const BatchResult r = Batch({"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4",
                                 "--dir", folder.Path().string()});
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out.substr(0, 20), "% Bandwidth =66.67 %");
    EXPECT_NE(r.Out.find("\nL=0.833 Nano-Henry\nC=2.9083 Pico-Farad\n"), std::string::npos) << r.Out;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "zembro.prt"));
}

TEST(ZembroBatch, AnInputErrorExitsOneWithItsMessageAndNoNonNumber) {
    TempDir folder;
    const BatchResult r = Batch({"--f1", "4", "--f2", "2", "--zhigh", "50", "--zlow", "12.5", "--json", "--dir",
                                 folder.Path().string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err, "F2 MUST BE ABOVE F1\n");
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    EXPECT_EQ(doc["outcome"], "BandInverted");
    EXPECT_EQ(doc["status"], "F2 MUST BE ABOVE F1");
    EXPECT_TRUE(doc["panel"].empty());
    EXPECT_TRUE(doc["elements"].empty());
    EXPECT_FALSE(HoldsNonNumber(r.Out));
    EXPECT_FALSE(HoldsNonNumber(ReadFile(folder.Path() / "zembro.prt")));

    // Missing texts are empty texts, as empty boxes are.
    const BatchResult empty = Batch({"--f1", "2", "--f2", "4", "--dir", folder.Path().string()});
    EXPECT_EQ(empty.Exit, 1);
    EXPECT_EQ(empty.Err, "PORT Z MUST BE ABOVE 0\n");
    EXPECT_EQ(empty.Out, "");
}

TEST(ZembroBatch, RunsTheAbsorbingModesWithTheirOutcomesAndExitStatus) {
    TempDir folder;
    const std::vector<std::string> band = {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5",
                                           "--order", "4", "--json", "--dir", folder.Path().string()};
    const struct {
        std::vector<std::string> arguments;
        const char* outcome;
        int exit;
        const char* status;
    } cases[] = {
        {{"--mode", "auto", "--load", "SRL", "--element", "1"}, "Completed", 0, ""},
        {{"--mode", "auto", "--load", "PRC", "--element", "2"}, "Completed", 0, ""},
        {{"--mode", "auto", "--element", "0.1"}, "MinimumQCase", 0, "          - MINIMUM Q CASE -"},
        {{"--mode", "auto", "--element", "2.5"}, "DesiredQTooLarge", 1, "        DESIRED Q IS TOO LARGE"},
        {{"--mode", "auto", "--topology", "highpass", "--load", "PRL", "--element", "0"}, "LoadElementZero", 1,
         "LOAD ELEMENT CANNOT BE 0"},
        {{"--mode", "auto", "--load", "SRL", "--element", "-5"}, "LoadElementNegative", 1,
         "LOAD MUST NOT BE NEGATIVE"},
        {{"--mode", "auto", "--load", "PRC", "--element", "-1e-300"}, "LoadElementNegative", 1,
         "LOAD MUST NOT BE NEGATIVE"},
        {{"--mode", "auto", "--load", "SRL", "--element", "-0"}, "MinimumQCase", 0, "          - MINIMUM Q CASE -"},
        {{"--mode", "manual", "--offset", "0.1", "--right", "1"}, "Completed", 0, ""},
        {{"--mode", "manual", "--offset", "1.2", "--offset-unit", "vswr"}, "Completed", 0, ""},
        {{"--mode", "manual", "--offset", "0.0009"}, "MinimumQCase", 0, "          - MINIMUM Q CASE -"},
        {{"--mode", "manual", "--offset", "3"}, "OffsetTooLarge", 1, "OFFSET TOO LARGE FOR PORTS"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = band;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments.back());
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, c.exit);
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        EXPECT_EQ(doc["outcome"], c.outcome);
        EXPECT_EQ(doc["status"], c.status);
        EXPECT_EQ(r.Err, std::string(c.status).empty() ? "" : std::string(c.status) + "\n");
        EXPECT_EQ(doc["elements"].size(), c.exit == 0 ? 4u : 0u);
        EXPECT_FALSE(HoldsNonNumber(r.Out));
    }
    // The search's figures come with the state: the 1 nH search ends at its offset.
    std::vector<std::string> arguments = band;
    for (const char* a : {"--mode", "auto", "--element", "1"}) arguments.push_back(a);
    const nlohmann::json doc = nlohmann::json::parse(Batch(arguments).Out);
    EXPECT_TRUE(testing::RoundsTo3(doc["state"]["OffsetFactor"].get<double>(), 0.00954));
    EXPECT_EQ(doc["state"]["ZeroSide"][3], -1);
    EXPECT_EQ(doc["search"]["passes"], 10);
    EXPECT_EQ(doc["search"]["cycles"].size(), 5u);
}

// An empty text given as "--name=" stays empty and takes nothing from the next argument.
TEST(ZembroBatch, AnEmptyTextAfterTheEqualsSignIsEmpty) {
    TempDir folder;
    const BatchResult r = Batch({"--f1=1", "--f2=9", "--zhigh=1000", "--zlow=1", "--mode=manual", "--element=",
                                 "--offset=22", "--json", "--dir=" + folder.Path().string()});
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    EXPECT_EQ(doc["inputs"]["element"], "");
    EXPECT_EQ(doc["inputs"]["offset"], "22");
    EXPECT_EQ(doc["outcome"], "SolutionOutOfRange");
    EXPECT_EQ(r.Exit, 1);
    // A text that itself ends in an equals sign is taken whole.
    const BatchResult equals = Batch({"--f1=2", "--f2=4", "--zhigh=50=", "--zlow=12.5", "--json",
                                      "--dir=" + folder.Path().string()});
    EXPECT_EQ(nlohmann::json::parse(equals.Out)["inputs"]["zhigh"], "50=");
}

// A text in another encoding than UTF-8 stands in the report as typed and in
// the JSON as the replacement character.
TEST(ZembroBatch, TextsThatAreNotUtf8StillGiveValidJson) {
    TempDir folder;
    const BatchResult r = Batch({"--f1", "2", "--f2", "4", "--zhigh", "50 \xb5", "--zlow", "12.5", "--json",
                                 "--dir", folder.Path().string()});
    EXPECT_EQ(r.Exit, 0);
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    EXPECT_EQ(doc["inputs"]["zhigh"], "50 \xef\xbf\xbd");
    EXPECT_NE(ReadFile(folder.Path() / "zembro.prt").find("=50 \xb5 Ohms"), std::string::npos);
}

TEST(ZembroBatch, UsageErrorsExitTwoWithOneLine) {
    TempDir folder;
    const std::vector<std::vector<std::string>> cases = {
        {"--order", "3"},
        {"--order", "twelve"},
        {"--topology", "bandpass"},
        {"--mode", "semi"},
        {"--load", "SLC"},
        // An absorbed load of the other family: the windows offer only the family's own.
        {"--mode", "auto", "--topology", "highpass", "--load", "SRL", "--element", "1"},
        {"--mode", "auto", "--topology", "highpass", "--load", "PRC", "--element", "1"},
        {"--mode", "auto", "--load", "SRC", "--element", "1"},
        {"--mode", "auto", "--load", "PRL", "--element", "1"},
        {"--offset-unit", "percent"},
        {"--right", "3"},
        {"--right", "0"},
        {"--frequency", "2"},
        {"stray"},
        {"stray\nline"},
        // Texts that would break the report file's lines.
        {"--zlow", "12.5\r\n        R=1 Ohm"},
        {"--f1", std::string("2\0", 2)},
        {"--element", "1\x1b[2J"},
        {"--offset", "0.1\x7f"},
        // And characters beyond ASCII that a text view takes for a line's end.
        {"--f2", "4\xc2\x85" "5"},
        {"--zhigh", "50\xc2\x9b" "2J"},
        {"--zlow", "12.5\xe2\x80\xa8" "R=1 Ohm"},
        {"--f1", "2\xe2\x80\xa9"},
    };
    const std::vector<std::string> design = {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5",
                                             "--order", "4", "--dir", folder.Path().string()};
    for (const std::vector<std::string>& wrong : cases) {
        std::string shown;
        for (const std::string& argument : wrong) shown += argument + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> arguments = design;
        arguments.insert(arguments.end(), wrong.begin(), wrong.end());
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "zembro.prt"));
    }
    EXPECT_EQ(Batch(design).Exit, 0);
    // A tab is a blank the number reading drops.
    std::vector<std::string> tabbed = design;
    tabbed[7] = "12\t.5";
    EXPECT_EQ(Batch(tabbed).Exit, 0);
}

// Report files that cannot be written: the design still shows, the run says
// why on standard error and exits non-zero, and what stood at the report's
// place is left as it was.
TEST(ZembroBatch, AReportFileThatCannotBeWrittenExitsOne) {
    const struct {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path&)> prepare;  // gives --dir
        const char* why;
    } faults[] = {
        {"zembro.prt is a folder",
         [](const std::filesystem::path& d) {
             std::filesystem::create_directory(d / "zembro.prt");
             return d;
         },
         "it is not a plain file"},
        {"zembro.prt is read-only",
         [](const std::filesystem::path& d) {
             std::ofstream(d / "zembro.prt") << "kept\r\n";
             std::filesystem::permissions(d / "zembro.prt", std::filesystem::perms::owner_read);
             return d;
         },
         "the file is read-only and is kept as it is"},
        {"a folder that does not exist", [](const std::filesystem::path& d) { return d / "missing" / "deeper"; },
         "its folder takes no new file (No such file or directory)"},
        {"a folder of the system's",
         [](const std::filesystem::path&) { return std::filesystem::path("/proc/self"); },
         "it is one of the system's files (under /dev, /proc or /sys) and is kept as it is"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempDir folder;
        const std::filesystem::path dir = fault.prepare(folder.Path());
        const std::string before = ReadFile(dir / "zembro.prt");
        const BatchResult r = Batch(With(kExampleDesign, {"--dir", dir.string()}));
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err.rfind("REPORT FILE NOT WRITTEN\nzembro-batch: cannot write " +
                                  (dir / "zembro.prt").string() + ": " + fault.why,
                              0),
                  0u)
            << r.Err;
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 2) << r.Err;
        EXPECT_NE(r.Out.find("R=50 Ohm"), std::string::npos);  // the panel still shows the design
        EXPECT_EQ(ReadFile(dir / "zembro.prt"), before);
    }
}

// A full disk (a tmpfs of its own, filled to the brim, in a child process)
// and a file size limit below the report: the earlier report stays whole.
TEST(ZembroBatch, AWriteThatFailsPartWayKeepsTheEarlierReport) {
    const struct {
        const char* name;
        std::function<std::string(const std::filesystem::path&)> fault;
        const char* why;
    } cases[] = {
        {"a full disk",
         [](const std::filesystem::path& d) {
             if (std::string skip = testing::MountPrivateTmpfs(d, 64); !skip.empty()) return skip;
             std::ofstream(d / "zembro.prt") << "an earlier report\r\n";
             return testing::FillToTheBrim(d);
         },
         "the text could not be written whole (No space left on device)"},
        {"a file size limit",
         [](const std::filesystem::path& d) {
             std::ofstream(d / "zembro.prt") << "an earlier report\r\n";
             return testing::LimitFileSize(100);
         },
         "the text could not be written whole (File too large)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string found = testing::InChildProcess([&]() -> std::string {
            if (std::string why = c.fault(folder.Path()); !why.empty()) return why;
            const BatchResult r = Batch(With(kExampleDesign, {"--dir", folder.Path().string()}));
            std::string wrong;
            if (r.Exit != 1) wrong += "exit " + std::to_string(r.Exit) + "; ";
            const std::string message = "REPORT FILE NOT WRITTEN\nzembro-batch: cannot write " +
                                        (folder.Path() / "zembro.prt").string() + ": " + c.why + "\n";
            if (r.Err != message) wrong += "standard error: " + r.Err + "; ";
            if (ReadFile(folder.Path() / "zembro.prt") != "an earlier report\r\n") wrong += "the report changed; ";
            for (const auto& e : std::filesystem::directory_iterator(folder.Path())) {
                const std::string name = e.path().filename().string();
                if (name != "zembro.prt" && name != "filler") wrong += "left behind: " + name + "; ";
            }
            return wrong;
        });
        if (found.rfind(testing::SkipPrefix, 0) == 0) {
            std::cout << "[ skipped  ] " << c.name << ": " << found << "\n";
            continue;
        }
        EXPECT_EQ(found, "");
    }
}

// A folder without write permission, for a user without the privileges of
// root (a child process becomes one when the tests run as root): no report is
// made, and one that stands there, writable, is not written in place.
TEST(ZembroBatch, AFolderWithoutWritePermissionKeepsItsReport) {
    const std::string found = testing::InChildProcess([]() -> std::string {
        if (std::string why = testing::BecomeUnprivileged(); !why.empty()) return why;
        const std::filesystem::path folder = testing::MakeChildFolder();
        if (folder.empty()) return std::string(testing::SkipPrefix) + "no folder for an unprivileged user";
        namespace fs = std::filesystem;
        std::string wrong;
        for (const bool earlier : {false, true}) {
            if (earlier) {
                std::ofstream(folder / "zembro.prt") << "an earlier report\r\n";
                fs::permissions(folder / "zembro.prt", fs::perms::all);
            }
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            const BatchResult r = Batch(With(kExampleDesign, {"--dir", folder.string()}));
            fs::permissions(folder, fs::perms::owner_all);
            const std::string message = "REPORT FILE NOT WRITTEN\nzembro-batch: cannot write " +
                                        (folder / "zembro.prt").string() +
                                        ": its folder takes no new file (Permission denied)\n";
            if (r.Exit != 1 || r.Err != message) wrong += "exit " + std::to_string(r.Exit) + ": " + r.Err;
            if (earlier && ReadFile(folder / "zembro.prt") != "an earlier report\r\n") wrong += "report changed; ";
            if (!earlier && fs::exists(folder / "zembro.prt")) wrong += "a report was made; ";
        }
        fs::remove_all(folder);
        return wrong;
    });
    if (found.rfind(testing::SkipPrefix, 0) == 0) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace zembro

namespace zembro {
namespace {

using testing::Batch;
using testing::BatchResult;
using testing::kExampleDesign;
using testing::ReadFile;
using testing::TempDir;
using testing::With;

std::string FirstLineStarting(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) == 0) return line;
    }
    return "";
}

// Each export option writes its file of the completed design; the panel and
// the report stay as they are without them.
TEST(ZembroBatch, TheExportOptionsWriteTheirFilesBesideTheUnchangedReport) {
    TempDir folder;
    const std::filesystem::path spice = folder.Path() / "ladder.cir";
    const std::filesystem::path s2p = folder.Path() / "ladder.s2p";
    const std::filesystem::path s2p50 = folder.Path() / "ladder-50ohm.s2p";
    const std::filesystem::path csv = folder.Path() / "elements.csv";
    const std::filesystem::path sweep = folder.Path() / "response.csv";
    const BatchResult plain = Batch(With(kExampleDesign, {"--dir", folder.Path().string()}));
    const std::string report = ReadFile(folder.Path() / "zembro.prt");
    const BatchResult r = Batch(With(kExampleDesign, {"--dir", folder.Path().string(), "--spice", spice.string(),
                                                      "--touchstone", s2p.string(), "--touchstone-50",
                                                      s2p50.string(), "--csv", csv.string(), "--response",
                                                      sweep.string()}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, plain.Out);
    EXPECT_EQ(ReadFile(folder.Path() / "zembro.prt"), report);
    EXPECT_EQ(FirstLineStarting(ReadFile(spice), ".SUBCKT"), ".SUBCKT ZEMBRO_LADDER LO HI");
    EXPECT_EQ(FirstLineStarting(ReadFile(spice), "L1 "), "L1 LO N1 8.329722975223396e-10");
    // Touchstone 2.0 with each port at its termination; 1.1 at 50 ohm.
    EXPECT_EQ(FirstLineStarting(ReadFile(s2p), "["), "[Version] 2.0");
    EXPECT_EQ(FirstLineStarting(ReadFile(s2p), "[Reference]"), "[Reference] 12.5 50");
    EXPECT_EQ(FirstLineStarting(ReadFile(s2p50), "#"), "# GHZ S RI R 50");
    EXPECT_EQ(FirstLineStarting(ReadFile(s2p50), "["), "");
    EXPECT_EQ(FirstLineStarting(ReadFile(csv), "1,"), "1,series,L,0.8329722975223396,nH,1.2560926322591968");
    EXPECT_EQ(FirstLineStarting(ReadFile(sweep), "frequency_ghz,").substr(0, 45),
              "frequency_ghz,designed_insertion_loss_db,inse");
    // 401 frequencies and a header.
    const std::string response = ReadFile(sweep);
    EXPECT_EQ(std::count(response.begin(), response.end(), '\n'), 402);
}

// A design that stopped has no ladder to export, and a file that cannot be
// written is named: both exit 1 with a line each on standard error.
TEST(ZembroBatch, AnExportWithoutADesignOrItsFolderExitsOne) {
    TempDir folder;
    const std::filesystem::path spice = folder.Path() / "ladder.cir";
    const BatchResult stopped = Batch(With(kExampleDesign, {"--dir", folder.Path().string(), "--mode", "auto",
                                                            "--element", "2.5", "--spice", spice.string()}));
    EXPECT_EQ(stopped.Exit, 1);
    EXPECT_EQ(stopped.Err, "        DESIRED Q IS TOO LARGE\nzembro-batch: no design to write to " + spice.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(spice));

    const std::string missing = (folder.Path() / "missing" / "ladder.csv").string();
    const BatchResult unwritable = Batch(With(kExampleDesign, {"--dir", folder.Path().string(), "--csv", missing}));
    EXPECT_EQ(unwritable.Exit, 1);
    EXPECT_EQ(unwritable.Err,
              "zembro-batch: cannot write " + missing + ": its folder takes no new file (No such file or directory)\n");
    // The report is written all the same.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "zembro.prt"));
}

// The automatic mode's JSON carries the limit: the bound for the load, the
// design's own largest in-band reflection, and after DesiredQTooLarge what
// the order can absorb and which order would absorb the load.
TEST(ZembroBatch, TheAutomaticModeReportsTheGainBandwidthLimit) {
    TempDir folder;
    const std::vector<std::string> json = With(kExampleDesign, {"--json", "--dir", folder.Path().string()});

    const nlohmann::json done = nlohmann::json::parse(Batch(With(json, {"--mode", "auto", "--element", "1"})).Out);
    ASSERT_EQ(done["outcome"], "Completed");
    const nlohmann::json& limit = done["limit"];
    // A series 1 nH on 12.5 ohm over 2 to 4 GHz: exp(-pi 12.5 / (1e-9 2 pi 2e9)) = exp(-3.125).
    EXPECT_NEAR(limit["gamma_bound"].get<double>(), std::exp(-3.125), 1e-15);
    EXPECT_NEAR(limit["vswr_bound"].get<double>(), (1 + std::exp(-3.125)) / (1 - std::exp(-3.125)), 1e-14);
    // The design's peak is the report's VSWR.
    const double gamma = limit["gamma_design"].get<double>();
    EXPECT_NEAR(limit["vswr_design"].get<double>(), done["state"]["RippleVswr"].get<double>(), 1e-12);
    EXPECT_NEAR((1 + gamma) / (1 - gamma), done["state"]["RippleVswr"].get<double>(), 1e-12);
    EXPECT_GT(gamma, limit["gamma_bound"].get<double>());
    EXPECT_FALSE(limit.contains("largest_absorbable_q"));
    EXPECT_FALSE(limit.contains("smallest_order"));

    const struct {
        const char* element;    // series L, nH
        const char* order;
        double largestQ;        // the realised Q at the top of its curve, as the scan finds it
        nlohmann::json smallest;  // the smallest order that absorbs the load
    } tooLarge[] = {
        {"2.5", "4", 3.2296293854, nullptr},
        {"1.8", "2", 2.5980762114, 4},
    };
    for (const auto& c : tooLarge) {
        SCOPED_TRACE(std::string(c.element) + " nH, N=" + c.order);
        const BatchResult r = Batch({"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", c.order,
                                     "--mode", "auto", "--element", c.element, "--json", "--dir",
                                     folder.Path().string()});
        EXPECT_EQ(r.Exit, 1);
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        ASSERT_EQ(doc["outcome"], "DesiredQTooLarge");
        const nlohmann::json& l = doc["limit"];
        EXPECT_TRUE(l["gamma_bound"].is_number());
        EXPECT_TRUE(l["gamma_design"].is_null());
        EXPECT_TRUE(l["vswr_design"].is_null());
        // The largest load Q the search absorbs: the search aims 1e-4 above a
        // load's Q and ends within 5e-5 of its aim, so the edge lies between
        // the realised top divided by 1.0001 and the top itself.
        const double largest = l["largest_absorbable_q"].get<double>();
        EXPECT_GT(largest, c.largestQ / 1.0001);
        EXPECT_LT(largest, c.largestQ * (1 - 4e-5));
        EXPECT_LT(largest, doc["state"]["LoadQ"].get<double>());
        EXPECT_EQ(l["smallest_order"], c.smallest);
        EXPECT_FALSE(HoldsNonNumber(r.Out));
    }

    // No load is absorbed in the other modes.
    for (const char* mode : {"none", "manual"}) {
        const nlohmann::json doc = nlohmann::json::parse(Batch(With(json, {"--mode", mode})).Out);
        EXPECT_FALSE(doc.contains("limit")) << mode;
    }
}

}  // namespace
}  // namespace zembro
