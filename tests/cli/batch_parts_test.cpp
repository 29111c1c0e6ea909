// zembro-batch with parts that have parasitics: --parts-case, --parts-table,
// --parts-folder and --recentre, their JSON and panel against the engine's
// build, measured ideal parts against the standard values' figures, and the
// usage errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/build/build_analysis.h"
#include "support/batch.h"
#include "support/designed_network.h"
#include "support/part_files.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Batch;
using testing::BatchResult;
using testing::kExampleDesign;
using testing::TempDir;
using testing::With;
using Json = nlohmann::json;

std::vector<std::string> InFolder(const TempDir& folder, std::initializer_list<std::string> more) {
    return With(With(kExampleDesign, {"--dir", folder.Path().string()}), more);
}

TEST(BatchParts, TheJsonGivesTheFiguresWithParasiticsAndTheRecentredSet) {
    TempDir folder;
    const BatchResult r = Batch(InFolder(folder, {"--series-l", "E24", "--series-c", "E24", "--parts-case", "0402",
                                                  "--parts-table", ZEMBRO_PARTS_TABLE, "--recentre", "--json"}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const Json build = Json::parse(r.Out)["build"];
    const Json& p = build["with_parasitics"];

    // The engine's build of the same design and settings.
    const testing::DesignedNetwork designed = testing::DesignNetwork(testing::Request("2", "4", "50", "12.5", 4));
    BuildSettings settings;
    settings.Series = {ESeries::E24, ESeries::E24};
    settings.Parts.Case = CaseSize::C0402;
    settings.Parts.Table = ReadPartsTableFile(ZEMBRO_PARTS_TABLE).Table;
    settings.Parts.Recentre = true;
    const BuildAnalysis a =
        AnalyseDesignBuild(designed.Network, {designed.F1GHz, designed.F2GHz, std::nullopt}, settings);
    const ParasiticBuild& engine = *a.Parasitics;
    EXPECT_EQ(p["worst_return_loss_db"].get<double>(), engine.WithParasitics.WorstReturnLossDb);
    EXPECT_EQ(p["max_insertion_loss_db"].get<double>(), engine.WithParasitics.MaxInsertionLossDb);
    const Json& recentred = p["recentred"];
    EXPECT_EQ(recentred["worst_return_loss_db"].get<double>(), engine.Recentred->Figures.WorstReturnLossDb);
    EXPECT_GE(recentred["worst_return_loss_db"].get<double>(), p["worst_return_loss_db"].get<double>());
    EXPECT_TRUE(recentred["exhaustive"].get<bool>());
    ASSERT_EQ(recentred["elements"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Json& e = recentred["elements"][i];
        EXPECT_EQ(e["position"].get<std::size_t>(), i + 1);
        EXPECT_EQ(e["value"].get<double>(), engine.Recentred->Elements[i].Part.Value);
        EXPECT_EQ(e["model"], "case");
        EXPECT_EQ(e["case"], std::string(ToText(CaseSizeNames, *engine.Recentred->Elements[i].Part.Case)));
        // What is built, and ordered, is the re-centred set.
        EXPECT_EQ(build["elements"][i]["recentred"], e["value"]);
        EXPECT_EQ(build["elements"][i]["built"], e["value"]);
    }
    EXPECT_EQ(recentred["elements"][1]["case"], "0402");  // a capacitor keeps the case asked for

    // The bill of materials orders the re-centred parts in their cases.
    const BatchResult bom = Batch(InFolder(folder, {"--series-l", "E24", "--series-c", "E24", "--parts-case", "0402",
                                                    "--parts-table", ZEMBRO_PARTS_TABLE, "--recentre", "--bom", "-"}));
    ASSERT_EQ(bom.Exit, 0) << bom.Err;
    const std::string header = "position,kind,connection,computed_value,standard_value,chosen_value,unit,series,"
                               "tolerance_percent,q,counted_from,recentred_value,case\n";
    ASSERT_NE(bom.Out.find(header), std::string::npos) << bom.Out;
    std::istringstream rows(bom.Out.substr(bom.Out.find(header) + header.size()));
    for (std::size_t i = 0; i < 4; ++i) {
        std::string row;
        std::getline(rows, row);
        const Json& e = recentred["elements"][i];
        SCOPED_TRACE(row);
        EXPECT_EQ(std::stod(row.substr(row.rfind(",low_impedance_end,") + 19)), e["value"].get<double>());
        EXPECT_EQ(row.substr(row.rfind(',') + 1), e["case"].get<std::string>());
    }

    // The panel says the same.
    const BatchResult text = Batch(InFolder(folder, {"--series-l", "E24", "--series-c", "E24", "--parts-case",
                                                     "0402", "--parts-table", ZEMBRO_PARTS_TABLE, "--recentre"}));
    EXPECT_NE(text.Out.find("With parasitics: worst return loss "), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Re-centred with parasitics: worst return loss "), std::string::npos) << text.Out;

    // Without parts that have parasitics there is nothing to show with them.
    const BatchResult plain = Batch(InFolder(folder, {"--series-l", "E24", "--json"}));
    EXPECT_TRUE(Json::parse(plain.Out)["build"]["with_parasitics"].is_null());
}

TEST(BatchParts, MeasuredIdealPartsGiveTheStandardValuesFigures) {
    TempDir folder;
    const testing::ScratchFolder parts;
    // The standard values the example snaps to, over its band of 1001 frequencies.
    const testing::DesignedNetwork designed = testing::DesignNetwork(testing::Request("2", "4", "50", "12.5", 4));
    const Network snapped = SnapToStandardValues(designed.Network, {ESeries::E24, ESeries::E24});
    const std::vector<double> f = InBandFrequenciesGHz(designed.F1GHz, designed.F2GHz);
    for (const Branch& b : snapped.Branches) {
        parts.Write(MeasuredParts::FileNameOf(b.Kind, b.Value), testing::SeriesFixtureText(b.Kind, b.Value, f));
    }
    const BatchResult r = Batch(InFolder(folder, {"--series-l", "E24", "--series-c", "E24", "--parts-folder",
                                                  parts.Path().string(), "--json"}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const Json build = Json::parse(r.Out)["build"];
    // The same ladder analysed two ways, to the rounding of the files' digits.
    EXPECT_NEAR(build["with_parasitics"]["worst_return_loss_db"].get<double>(),
                build["worst_return_loss_db"]["standard"].get<double>(), 1e-9);
    EXPECT_NEAR(build["with_parasitics"]["max_insertion_loss_db"].get<double>(),
                build["max_insertion_loss_db"]["standard"].get<double>(), 1e-9);

    // A series whose values the folder has no part for: the build says which, and the run fails.
    const BatchResult missing = Batch(InFolder(folder, {"--series-l", "E12", "--series-c", "E12", "--parts-folder",
                                                        parts.Path().string(), "--json"}));
    EXPECT_EQ(missing.Exit, 1);
    const Json p = Json::parse(missing.Out)["build"]["with_parasitics"];
    EXPECT_NE(p["problem"].get<std::string>().find("no measured part"), std::string::npos) << p;
    EXPECT_NE(missing.Err.find("no measured part"), std::string::npos) << missing.Err;
}

TEST(BatchParts, UsageErrorsExitTwoWithOneLine) {
    TempDir folder;
    const testing::ScratchFolder scratch;
    scratch.Write("bad.txt", "# parts\ncase 0201\ninductor_q_at_1ghz -1\n");
    const std::string bad = (scratch.Path() / "bad.txt").string();
    const struct {
        std::vector<std::string> Options;
        const char* Message;
    } cases[] = {
        {{"--parts-case", "0805"}, "--parts-case"},
        {{"--parts-case", "0402", "--parts-table", bad}, "bad.txt: line 3: inductor_q_at_1ghz must be a finite number above 0"},
        {{"--parts-case", "0402", "--parts-table", scratch.Path().string()}, "a folder"},
        {{"--parts-table", ZEMBRO_PARTS_TABLE}, "--parts-case"},
        {{"--parts-folder", (scratch.Path() / "none").string()}, "no folder of measured parts"},
        {{"--parts-folder", scratch.Path().string()}, "no measured part"},
        {{"--recentre"}, "the re-centring needs the parts' case or a folder of measured parts"},
        {{"--recentre", "--parts-case", "0402", "--parts-table", ZEMBRO_PARTS_TABLE},
         "the re-centring needs a series"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        std::vector<std::string> arguments = InFolder(folder, {});
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "zembro.prt"));
    }
}

}  // namespace
}  // namespace zembro
