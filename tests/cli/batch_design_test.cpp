// zembro-batch --design: a design file saved by the windows in place of the
// design's options, giving the same run as those options; a file that is no
// design, or one given with the options it replaces, a usage error.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "io/design_files.h"
#include "support/batch.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::Batch;
using testing::BatchResult;
using testing::ReadFile;
using testing::TempDir;
using testing::With;

// A design as the windows save it and the options that give the same design.
struct DesignCase {
    const char* name;
    SavedDesign design;
    std::vector<std::string> options;
};

SavedDesign Design(DesignRequest request, ShownWindows windows = {}) { return {std::move(request), windows}; }

std::vector<DesignCase> Cases() {
    DesignRequest automatic = testing::Request("2", "4", "50", "12.5", 4, Topology::QuasiHighpass);
    automatic.Absorb = true;
    automatic.LoadType = LoadType::SRC;
    automatic.LoadElementText = "2";
    DesignRequest manual = testing::Request(" 2,0", "4 GHz", "50", "12.5", 8);
    manual.Absorb = true;
    manual.AbsorbAutomatic = false;
    manual.LoadType = LoadType::PRC;
    manual.OffsetText = "1.2";
    manual.OffsetUnit = OffsetUnit::Vswr;
    manual.ZeroRight[1] = manual.ZeroRight[3] = true;
    // No absorption, with the absorption window's choices as another design left them.
    DesignRequest plain = testing::Request("1", "9", "100", "1", 10, Topology::QuasiHighpass);
    plain.AbsorbAutomatic = false;
    plain.LoadType = LoadType::PRL;
    plain.LoadElementText = "7";
    DesignRequest tooLarge = automatic;
    tooLarge.Topology = Topology::QuasiLowpass;
    tooLarge.LoadType = LoadType::SRL;
    tooLarge.LoadElementText = "2.5";
    return {
        {"the example", Design(testing::Request("2", "4", "50", "12.5", 4)),
         {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4"}},
        {"automatic series C, highpass", Design(automatic, {true, false, true}),
         {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4", "--topology", "highpass",
          "--mode", "auto", "--load", "SRC", "--element", "2"}},
        {"manual, texts read in part, pairs 1 and 3 right", Design(manual, {true, true, false}),
         {"--f1", " 2,0", "--f2", "4 GHz", "--zhigh", "50", "--zlow", "12.5", "--order", "8", "--mode", "manual",
          "--load", "PRC", "--offset", "1.2", "--offset-unit", "vswr", "--right", "1,3"}},
        {"no absorption, other choices left in the absorption window", Design(plain),
         {"--f1", "1", "--f2", "9", "--zhigh", "100", "--zlow", "1", "--order", "10", "--topology", "highpass",
          "--load", "PRL", "--element", "7"}},
        {"a design that stops", Design(tooLarge),
         {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4", "--mode", "auto",
          "--element", "2.5"}},
    };
}

// The same panel, status, exit status and report file, and the same JSON, as
// the options give, and the same exports.
TEST(BatchDesign, ADesignFileRunsAsTheOptionsOfItsDesign) {
    for (const DesignCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path d = folder.Path();
        const fs::path file = d / "design.zembro";
        ASSERT_TRUE(SaveDesignFile(file, c.design).Written());
        for (const std::vector<std::string>& extra :
             {std::vector<std::string>{}, std::vector<std::string>{"--json"},
              std::vector<std::string>{"--csv", (d / "elements.csv").string()}}) {
            std::vector<std::string> byOptions = c.options;
            std::vector<std::string> byFile = {"--design", file.string()};
            for (std::vector<std::string>* arguments : {&byOptions, &byFile}) {
                arguments->insert(arguments->end(), {"--dir", d.string()});
                arguments->insert(arguments->end(), extra.begin(), extra.end());
            }
            const BatchResult options = Batch(byOptions);
            const std::string report = ReadFile(d / "zembro.prt");
            const std::string table = extra.size() == 2 ? ReadFile(d / "elements.csv") : "";
            fs::remove(d / "zembro.prt");
            fs::remove(d / "elements.csv");
            const BatchResult design = Batch(byFile);
            EXPECT_EQ(design.Exit, options.Exit);
            EXPECT_EQ(design.Out, options.Out);
            EXPECT_EQ(design.Err, options.Err);
            EXPECT_EQ(ReadFile(d / "zembro.prt"), report);
            if (extra.size() == 2) {
                EXPECT_EQ(ReadFile(d / "elements.csv"), table);
            }
        }
        // The file is read, never written.
        EXPECT_EQ(ReadFile(file), DesignFileText(c.design));
    }
}

std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// A design file and an option of the design it replaces: which one is meant
// cannot be told, so nothing is run.
TEST(BatchDesign, ADesignFileWithTheOptionsItReplacesIsAUsageError) {
    TempDir folder;
    const fs::path file = folder.Path() / "design.zembro";
    ASSERT_TRUE(SaveDesignFile(file, Design(testing::Request("2", "4", "50", "12.5", 4))).Written());
    const std::vector<std::vector<std::string>> options = {
        {"--f1", "2"},       {"--f2", "4"},         {"--zhigh", "50"},          {"--zlow", "12.5"},
        {"--order", "4"},    {"--topology", "lowpass"}, {"--mode", "none"},     {"--load", "SRL"},
        {"--element", "1"},  {"--offset", "0.3"},   {"--offset-unit", "vswr"}, {"--right", "1"},
    };
    for (const std::vector<std::string>& option : options) {
        SCOPED_TRACE(option[0]);
        for (const bool designFirst : {true, false}) {
            std::vector<std::string> arguments = {"--dir", folder.Path().string()};
            const std::vector<std::string> design = {"--design", file.string()};
            for (const std::vector<std::string>* part : designFirst ? std::vector{&design, &option}
                                                                    : std::vector{&option, &design}) {
                arguments.insert(arguments.end(), part->begin(), part->end());
            }
            const BatchResult r = Batch(arguments);
            EXPECT_EQ(r.Exit, 2);
            EXPECT_EQ(r.Out, "");
            EXPECT_EQ(LineCount(r.Err), 1u) << r.Err;
            EXPECT_NE(r.Err.find("excludes"), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find(option[0]), std::string::npos) << r.Err;
            EXPECT_FALSE(fs::exists(folder.Path() / "zembro.prt"));
        }
    }
}

// The design file read is no place for an output: each option aimed at it
// is refused before anything is written, and the file stays as it was.
TEST(BatchDesign, NoOutputReplacesTheDesignFileItReads) {
    TempDir folder;
    const fs::path file = folder.Path() / "design.zembro";
    ASSERT_TRUE(SaveDesignFile(file, Design(testing::Request("2", "4", "50", "12.5", 4))).Written());
    const std::string saved = testing::ReadFile(file);
    for (const char* option : {"--spice", "--touchstone", "--touchstone-50", "--csv", "--response", "--bom"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> arguments = {"--dir", folder.Path().string(), "--design", file.string(), option,
                                              file.string()};
        if (std::string(option) == "--bom") arguments.insert(arguments.end(), {"--series-l", "E12"});
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_NE(r.Err.find(std::string(option) + " names the design file"), std::string::npos) << r.Err;
        EXPECT_EQ(testing::ReadFile(file), saved);
        EXPECT_FALSE(fs::exists(folder.Path() / "zembro.prt"));
    }
}

// A design file kept as the report file, zembro.prt in --dir, by any name of
// it: the run would replace the design it reads. A usage error before
// anything is written, the design file kept whole.
TEST(BatchDesign, TheReportFileIsNoDesignFile) {
    const struct {
        const char* name;
        // Puts the design where the run's report goes; gives --design's path.
        std::function<fs::path(const fs::path& dir, const std::string& text)> place;
    } cases[] = {
        {"the report file by its name",
         [](const fs::path& d, const std::string& text) {
             std::ofstream(d / "zembro.prt", std::ios::binary) << text;
             return d / "zembro.prt";
         }},
        {"the report file by a longer way",
         [](const fs::path& d, const std::string& text) {
             std::ofstream(d / "zembro.prt", std::ios::binary) << text;
             fs::create_directory(d / "sub");
             return d / "sub" / ".." / "." / "zembro.prt";
         }},
        {"a hard link to the report file",
         [](const fs::path& d, const std::string& text) {
             std::ofstream(d / "zembro.prt", std::ios::binary) << text;
             fs::create_directory(d / "kept");
             fs::create_hard_link(d / "zembro.prt", d / "kept" / "match.zembro");
             return d / "kept" / "match.zembro";
         }},
        {"a link to the report file",
         [](const fs::path& d, const std::string& text) {
             std::ofstream(d / "zembro.prt", std::ios::binary) << text;
             fs::create_symlink(d / "zembro.prt", d / "match.zembro");
             return d / "match.zembro";
         }},
    };
    const std::string text = DesignFileText(Design(testing::Request("2", "4", "50", "12.5", 4)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path design = c.place(folder.Path(), text);
        const BatchResult r = Batch({"--design", design.string(), "--dir", folder.Path().string()});
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(LineCount(r.Err), 1u) << r.Err;
        EXPECT_NE(r.Err.find("--design names the report file"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFile(folder.Path() / "zembro.prt"), text);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.Path() / "zembro.prt")));
    }
    // A design file that merely has the report's name, in another folder, is read.
    TempDir kept;
    TempDir out;
    std::ofstream(kept.Path() / "zembro.prt", std::ios::binary) << text;
    const BatchResult r = Batch({"--design", (kept.Path() / "zembro.prt").string(), "--dir", out.Path().string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ReadFile(kept.Path() / "zembro.prt"), text);
    EXPECT_NE(ReadFile(out.Path() / "zembro.prt").find("R=50 Ohm"), std::string::npos);
}

// A file that is no design of this version: a usage error that names the
// file and says what is wrong in one line; no report and no export written.
TEST(BatchDesign, AFileThatIsNoDesignIsAUsageErrorThatWritesNothing) {
    TempDir folder;
    const fs::path d = folder.Path();
    const std::string good = DesignFileText(Design(testing::Request("2", "4", "50", "12.5", 4)));
    std::string badOrder = good;
    badOrder.replace(badOrder.find("order = 4"), 9, "order = 3");
    std::string lineFeed = good;
    lineFeed.replace(lineFeed.find("f1 = \"2\""), 8, "f1 = \"2\\x0A\"");
    const struct {
        const char* name;
        std::string text;  // written as the file; none for a missing one
        std::string message;
    } cases[] = {
        {"a missing file", "", "cannot be read (No such file or directory)"},
        {"a report file", "        ZEMBRO IMPEDANCE MATCH\r\n",
         "not a Zembro design file: its first line is not \"zembro-design 1\""},
        {"a later version", "zembro-design 2\n" + good.substr(16),
         "a design file of version \"2\", this Zembro reads version 1"},
        {"an unknown key", good + "colour = red\n", "line 20: unknown key \"colour\""},
        {"a missing key", good.substr(0, good.find("response-window")), "no line gives response-window"},
        {"a bad value", badOrder, "line 8: order \"3\" is not 2, 4, 6, 8 or 10"},
        {"not text", good + "\xff\n", "not a text file: line 20 holds a byte that is not UTF-8"},
        {"a text no box holds", lineFeed,
         "line 4: f1 \"\"2\\x0A\"\" holds a control character other than the tab, which no input box holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const fs::path file = d / "design\n.zembro";  // a name that a message must keep on one line
        fs::remove(file);
        if (name != "a missing file") std::ofstream(file, std::ios::binary) << c.text;
        const BatchResult r = Batch({"--design", file.string(), "--dir", d.string(), "--csv", (d / "e.csv").string()});
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "zembro-batch: " + d.string() + "/design?.zembro: " + c.message + "\n");
        EXPECT_FALSE(fs::exists(d / "zembro.prt"));
        EXPECT_FALSE(fs::exists(d / "e.csv"));
    }
}

}  // namespace
}  // namespace zembro
