#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <functional>
#include <sstream>

#include "cli/batch_run.h"
#include "support/significant_digits.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::HoldsNonNumber;
using testing::ReadFile;
using testing::TempDir;

struct BatchResult {
    int Exit;
    std::string Out;
    std::string Err;
};

BatchResult Batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zembro-batch");
    std::ostringstream out;
    std::ostringstream err;
    const int exit = RunBatch(arguments, out, err);
    return {exit, out.str(), err.str()};
}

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
    EXPECT_EQ(r.Err, "UPPER BAND EDGE MUST LIE ABOVE LOWER\n");
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    EXPECT_EQ(doc["outcome"], "BandInverted");
    EXPECT_EQ(doc["status"], "UPPER BAND EDGE MUST LIE ABOVE LOWER");
    EXPECT_TRUE(doc["panel"].empty());
    EXPECT_TRUE(doc["elements"].empty());
    EXPECT_FALSE(HoldsNonNumber(r.Out));
    EXPECT_FALSE(HoldsNonNumber(ReadFile(folder.Path() / "zembro.prt")));

    // Missing texts are empty texts, as empty boxes are.
    const BatchResult empty = Batch({"--f1", "2", "--f2", "4", "--dir", folder.Path().string()});
    EXPECT_EQ(empty.Exit, 1);
    EXPECT_EQ(empty.Err, "TERMINATIONS MUST BE POSITIVE\n");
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
        {{"--mode", "auto", "--load", "PRL", "--element", "0"}, "LoadElementZero", 1, "LOAD ELEMENT CANNOT BE 0"},
        {{"--mode", "manual", "--offset", "0.1", "--right", "1"}, "Completed", 0, ""},
        {{"--mode", "manual", "--offset", "1.2", "--offset-unit", "vswr"}, "Completed", 0, ""},
        {{"--mode", "manual", "--offset", "0.0009"}, "MinimumQCase", 0, "          - MINIMUM Q CASE -"},
        {{"--mode", "manual", "--offset", "3"}, "OffsetTooLarge", 1, "OFFSET MUST BE BELOW THE MISMATCH LOSS"},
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
    };
    const std::vector<std::string> design = {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5",
                                             "--order", "4", "--dir", folder.Path().string()};
    for (const std::vector<std::string>& wrong : cases) {
        SCOPED_TRACE(wrong[0] + (wrong.size() > 1 ? " " + wrong[1] : ""));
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
// why on standard error and exits non-zero.
TEST(ZembroBatch, AReportFileThatCannotBeWrittenExitsOne) {
    const struct {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path&)> prepare;  // gives --dir
    } faults[] = {
        {"zembro.prt is a folder",
         [](const std::filesystem::path& d) {
             std::filesystem::create_directory(d / "zembro.prt");
             return d;
         }},
        {"a full disk",
         [](const std::filesystem::path& d) {
             std::filesystem::create_symlink("/dev/full", d / "zembro.prt");
             return d;
         }},
        {"a folder that does not exist", [](const std::filesystem::path& d) { return d / "missing" / "deeper"; }},
        {"a folder of a read-only file system", [](const std::filesystem::path&) {
             return std::filesystem::path("/proc/self");
         }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempDir folder;
        const std::filesystem::path dir = fault.prepare(folder.Path());
        const BatchResult r =
            Batch({"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--dir", dir.string()});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find("REPORT FILE COULD NOT BE WRITTEN"), std::string::npos);
        EXPECT_NE(r.Err.find("zembro-batch: cannot write " + (dir / "zembro.prt").string()), std::string::npos);
        EXPECT_NE(r.Out.find("R=50 Ohm"), std::string::npos);  // the panel still shows the design
    }
}

TEST(ZembroBatch, AReadOnlyFolderIsReportedWhenPermissionsApply) {
    TempDir folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (std::ofstream(folder.Path() / "probe")) {
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "running as a user who writes without permission (root)";
    }
    const BatchResult r = Batch({"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--dir",
                                 folder.Path().string()});
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("REPORT FILE COULD NOT BE WRITTEN"), std::string::npos);
}

}  // namespace
}  // namespace zembro
