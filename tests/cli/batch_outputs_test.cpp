// zembro-batch's output files: links planted where they go, two outputs on
// one file, exports whose numbers would not be finite, and messages that
// quote a path.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/network/exports.h"
#include "support/batch.h"
#include "support/export_checks.h"
#include "support/designs.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::Batch;
using testing::BatchResult;
using testing::kExampleDesign;
using testing::ReadFile;
using testing::TempDir;
using testing::With;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A shared folder "work" beside a folder "outside" holding the file that a
// planted link aims at.
struct SharedFolder {
    TempDir root;
    fs::path work = root.Path() / "work";
    fs::path outside = root.Path() / "outside";
    fs::path victim = outside / "victim";
    SharedFolder() {
        fs::create_directory(work);
        fs::create_directory(outside);
        std::ofstream(victim) << "the victim's own text\n";
    }
};

// A link planted at the report or at an export is replaced by the file
// itself; the file it named is kept as it was, and a dangling link makes
// nothing where it points.
TEST(BatchOutputs, ALinkPlantedAtAnOutputIsReplacedNeverWrittenThrough) {
    // The files of a run into a clean folder, to compare with.
    TempDir clean;
    const fs::path cleanTable = clean.Path() / "ladder.csv";
    ASSERT_EQ(Batch(With(kExampleDesign, {"--dir", clean.Path().string(), "--csv", cleanTable.string()})).Exit, 0);
    const std::string report = ReadFile(clean.Path() / "zembro.prt");
    const std::string table = ReadFile(clean.Path() / "ladder.csv");

    const struct {
        const char* name;
        std::function<void(const fs::path& victim, const fs::path& at)> plant;
    } links[] = {
        {"a link to a file outside", [](const fs::path& v, const fs::path& at) { fs::create_symlink(v, at); }},
        {"a hard link to a file outside", [](const fs::path& v, const fs::path& at) { fs::create_hard_link(v, at); }},
        {"a dangling link",
         [](const fs::path& v, const fs::path& at) { fs::create_symlink(v.parent_path() / "made", at); }},
    };
    for (const char* output : {"zembro.prt", "ladder.csv"}) {
        for (const auto& link : links) {
            SCOPED_TRACE(std::string(link.name) + " at " + output);
            SharedFolder f;
            link.plant(f.victim, f.work / output);
            const BatchResult r =
                Batch(With(kExampleDesign, {"--dir", f.work.string(), "--csv", (f.work / "ladder.csv").string()}));
            EXPECT_EQ(r.Exit, 0) << r.Err;
            EXPECT_EQ(ReadFile(f.victim), "the victim's own text\n");
            EXPECT_EQ(Names(f.outside), std::set<std::string>{"victim"});
            EXPECT_EQ(Names(f.work), (std::set<std::string>{"ladder.csv", "zembro.prt"}));
            for (const char* name : {"zembro.prt", "ladder.csv"}) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.work / name))) << name;
                EXPECT_EQ(fs::hard_link_count(f.work / name), 1u) << name;
            }
            EXPECT_EQ(ReadFile(f.work / "zembro.prt"), report);
            EXPECT_EQ(ReadFile(f.work / "ladder.csv"), table);
        }
    }
}

// Two outputs on one file, by its path or as one existing file, or an export
// on the report: a usage error of one line, before anything is written.
TEST(BatchOutputs, OutputsOnOneFileAreAUsageError) {
    const struct {
        const char* name;
        // The outputs given, for a shared folder d; prepare makes what exists before.
        std::function<std::vector<std::string>(const fs::path& d)> outputs;
        std::function<void(const fs::path& d)> prepare;
        const char* message;  // the start of the message, the folder shown as D
    } cases[] = {
        {"one path twice",
         [](const fs::path& d) { return std::vector<std::string>{"--csv", d / "a.out", "--spice", d / "a.out"}; },
         [](const fs::path&) {}, "--spice and --csv name the same file D/a.out"},
        {"one path spelt two ways",
         [](const fs::path& d) {
             return std::vector<std::string>{"--touchstone", d / "sub" / ".." / "a.s2p",  //
                                             "--response", d / "." / "a.s2p"};
         },
         [](const fs::path& d) { fs::create_directory(d / "sub"); }, "--touchstone and --response name the same file"},
        {"both Touchstone forms on one file",
         [](const fs::path& d) {
             return std::vector<std::string>{"--touchstone-50", d / "a.s2p", "--touchstone", d / "a.s2p"};
         },
         [](const fs::path&) {}, "--touchstone and --touchstone-50 name the same file D/a.s2p"},
        {"a folder by its link",
         [](const fs::path& d) {
             return std::vector<std::string>{"--csv", d / "sub" / "a.csv", "--spice", d / "linked" / "a.csv"};
         },
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             fs::create_directory_symlink(d / "sub", d / "linked");
         },
         "--spice and --csv name the same file D/sub/a.csv"},
        {"two hard links of one file",
         [](const fs::path& d) { return std::vector<std::string>{"--csv", d / "a.csv", "--response", d / "b.csv"}; },
         [](const fs::path& d) {
             std::ofstream(d / "a.csv") << "old\n";
             fs::create_hard_link(d / "a.csv", d / "b.csv");
         },
         "--csv and --response name the same file D/b.csv"},
        {"a link to another output",
         [](const fs::path& d) { return std::vector<std::string>{"--csv", d / "a.csv", "--spice", d / "b.cir"}; },
         [](const fs::path& d) {
             std::ofstream(d / "a.csv") << "old\n";
             fs::create_symlink(d / "a.csv", d / "b.cir");
         },
         "--spice and --csv name the same file D/a.csv"},
        {"an export on the report",
         [](const fs::path& d) { return std::vector<std::string>{"--response", d / "zembro.prt"}; },
         [](const fs::path&) {}, "--response names the report file D/zembro.prt"},
        {"an export on the report by another spelling",
         [](const fs::path& d) { return std::vector<std::string>{"--spice", d / "sub" / ".." / "zembro.prt"}; },
         [](const fs::path& d) { fs::create_directory(d / "sub"); }, "--spice names the report file D/zembro.prt"},
        {"a link at an export to the report",
         [](const fs::path& d) { return std::vector<std::string>{"--touchstone", d / "a.s2p"}; },
         [](const fs::path& d) {
             std::ofstream(d / "zembro.prt") << "an earlier report\r\n";
             fs::create_symlink(d / "zembro.prt", d / "a.s2p");
         },
         "--touchstone names the report file D/zembro.prt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path d = folder.Path();
        c.prepare(d);
        const std::set<std::string> before = Names(d);
        std::map<std::string, std::string> contents;
        for (const std::string& name : before) {
            if (fs::is_regular_file(d / name)) contents[name] = ReadFile(d / name);
        }
        std::vector<std::string> arguments = With(kExampleDesign, {"--dir", d.string()});
        for (const std::string& a : c.outputs(d)) arguments.push_back(a);
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(LineCount(r.Err), 1u) << r.Err;
        std::string expected = "zembro-batch: " + std::string(c.message);
        for (std::size_t at; (at = expected.find(" D/")) != std::string::npos;) expected.replace(at + 1, 1, d.string());
        EXPECT_EQ(r.Err.rfind(expected, 0), 0u) << r.Err;
        EXPECT_EQ(Names(d), before);
        for (const auto& [name, text] : contents) EXPECT_EQ(ReadFile(d / name), text) << name;
    }
    // Five outputs on five files are no collision.
    TempDir folder;
    const fs::path d = folder.Path();
    EXPECT_EQ(Batch(With(kExampleDesign, {"--dir", d.string(), "--spice", d / "a.cir", "--touchstone", d / "a.s2p",
                                          "--touchstone-50", d / "b.s2p", "--csv", d / "a.csv", "--response",
                                          d / "r.csv"}))
                  .Exit,
              0);
    EXPECT_EQ(Names(d), (std::set<std::string>{"a.cir", "a.csv", "a.s2p", "b.s2p", "r.csv", "zembro.prt"}));
}

// Exports of completed designs hold finite numbers only. A printed element of
// 0 leaves the response's blocked fields empty; a band or terminations beyond
// what the analysis represents refuse the export, which is not written.
TEST(BatchOutputs, ExportsHoldFiniteNumbersOrAreRefused) {
    const char* const beyondBand = "the band's frequencies are beyond what the analysis can represent";
    const char* const beyondTerminations = "the terminations are beyond what the analysis can represent";
    const char* const beyondElements = "the element values are beyond what the analysis can represent";
    const struct {
        const char* name;
        std::vector<std::string> design;
        int order;
        // Per export (--spice, --touchstone, --touchstone-50, --csv, --response): empty when it is
        // written, else the refusal.
        const char* refusals[5];
    } cases[] = {
        {"a printed 0 pF in series (highpass, 5e10 to 50 ohm)",
         {"--f1", "1", "--f2", "2", "--zhigh", "5e10", "--zlow", "50", "--order", "4", "--topology", "highpass"}, 4,
         {"", "", "", "", ""}},
        {"printed 0 nH and 0 pF that short and open nothing (lowpass, 1e12 GHz)",
         {"--f1", "1e12", "--f2", "2e12", "--zhigh", "50", "--zlow", "10", "--order", "6"}, 6, {"", "", "", "", ""}},
        {"radians per second that overflow",
         {"--f1", "1e300", "--f2", "1e301", "--zhigh", "50", "--zlow", "10", "--order", "2"}, 2,
         {beyondBand, beyondBand, beyondBand, "", beyondBand}},
        {"terminations whose product underflows",
         {"--f1", "2", "--f2", "4", "--zhigh", "1e-300", "--zlow", "1e-309", "--order", "2"}, 2,
         {beyondElements, beyondTerminations, beyondElements, "", beyondTerminations}},
        {"terminations whose product underflows, elements in range",
         {"--f1", "2", "--f2", "4", "--zhigh", "1e-150", "--zlow", "1e-160", "--order", "4"}, 4,
         {"", beyondTerminations, "", "", beyondTerminations}},
    };
    const char* const options[] = {"--spice", "--touchstone", "--touchstone-50", "--csv", "--response"};
    const ExportFormat formats[] = {ExportFormat::SpiceNetlist, ExportFormat::Touchstone,
                                    ExportFormat::Touchstone50Ohm, ExportFormat::ElementTable, ExportFormat::Response};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        std::vector<std::string> arguments = c.design;
        for (const std::string& a : {std::string("--dir"), folder.Path().string()}) arguments.push_back(a);
        std::string expectedErr;
        bool refused = false;
        for (int k = 0; k < 5; ++k) {
            const std::string file = (folder.Path() / ("export" + std::to_string(k))).string();
            arguments.push_back(options[k]);
            arguments.push_back(file);
            if (*c.refusals[k] != '\0') {
                expectedErr += "zembro-batch: not exported to " + file + ": " + c.refusals[k] + "\n";
                refused = true;
            }
        }
        const BatchResult r = Batch(arguments);
        ASSERT_FALSE(testing::HoldsNonNumber(r.Out)) << r.Out;  // the design itself completed
        EXPECT_EQ(r.Exit, refused ? 1 : 0);
        EXPECT_EQ(r.Err, expectedErr);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(options[k]);
            const fs::path file = folder.Path() / ("export" + std::to_string(k));
            if (*c.refusals[k] != '\0') {
                EXPECT_FALSE(fs::exists(file));
                continue;
            }
            const std::string text = ReadFile(file);
            EXPECT_EQ(testing::ExportProblem(formats[k], text, c.order), "");
            EXPECT_FALSE(testing::HoldsNonNumber(text));
        }
    }
}

// --points sets the frequencies of the response and both Touchstone exports,
// from the design's own sweep start to its end, and leaves the netlist's
// bench at the design's 401; outside 2 to 20001, in another form than
// decimal digits or without such an export it is a usage error that writes
// nothing.
TEST(BatchOutputs, PointsSetTheSweepOfTheResponseAndTouchstoneExports) {
    testing::DesignRun run(testing::Request("2", "4", "50", "12.5", 4));
    for (const int points : {2, 1001, 20001}) {
        SCOPED_TRACE(points);
        TempDir folder;
        const fs::path dir = folder.Path();
        const BatchResult r =
            Batch(With(kExampleDesign, {"--dir", dir.string(), "--points", std::to_string(points), "--response",
                                        (dir / "r.csv").string(), "--touchstone", (dir / "t.s2p").string(),
                                        "--touchstone-50", (dir / "f.s2p").string(), "--spice", (dir / "n.cir").string()}));
        ASSERT_EQ(r.Exit, 0) << r.Err;
        DesignedLadder design =
            DesignedLadderOf(run.Result.Ladder, run.Request, run.State, run.Workspace.ElementValues);
        EXPECT_EQ(ReadFile(dir / "n.cir"), MakeExport(ExportFormat::SpiceNetlist, design).Text);
        design.SweepGHz = ResponseSweepGHz(run.State, points);
        EXPECT_EQ(ReadFile(dir / "r.csv"), MakeExport(ExportFormat::Response, design).Text);
        EXPECT_EQ(ReadFile(dir / "t.s2p"), MakeExport(ExportFormat::Touchstone, design).Text);
        EXPECT_EQ(ReadFile(dir / "f.s2p"), MakeExport(ExportFormat::Touchstone50Ohm, design).Text);
        EXPECT_EQ(LineCount(ReadFile(dir / "r.csv")), static_cast<std::size_t>(points) + 1);
    }
    const struct {
        const char* name;
        std::vector<std::string> more;
        const char* message;
    } errors[] = {
        {"one point", {"--points", "1", "--response", "r.csv"}, "--points: the number of frequencies must be at least 2 and at most 20001"},
        {"beyond the window's most", {"--points", "20002", "--response", "r.csv"}, "must be at most 20001"},
        {"beyond a 64-bit count", {"--points", "18446744073709551616", "--touchstone", "t.s2p"}, "must be at most 20001"},
        {"an exponent", {"--points", "1e3", "--response", "r.csv"}, "must be a whole number in decimal digits"},
        {"hexadecimal", {"--points", "0x10", "--response", "r.csv"}, "must be a whole number in decimal digits"},
        {"negative", {"--points", "-5", "--response", "r.csv"}, "must not be negative"},
        {"without a swept export", {"--points", "11", "--csv", "e.csv"}, "--points sets the sweep of a design's"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.name);
        TempDir folder;
        std::vector<std::string> arguments = kExampleDesign;
        arguments.push_back("--dir");
        arguments.push_back(folder.Path().string());
        for (const std::string& a : e.more) {
            arguments.push_back(a.find('.') != std::string::npos ? (folder.Path() / a).string() : a);
        }
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_NE(r.Err.find(e.message), std::string::npos) << r.Err;
        EXPECT_EQ(LineCount(r.Err), 1u) << r.Err;
        EXPECT_TRUE(Names(folder.Path()).empty());
    }
}

// A message that quotes a path shows its control characters as "?", so that
// it stays one line, whatever the path holds.
TEST(BatchOutputs, MessagesQuotingAPathStayOneLine) {
    TempDir folder;
    const std::string d = folder.Path().string();
    const std::string forged = "\nzembro-batch: all fine";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exit;
        std::string err;
    } cases[] = {
        {"an export that cannot be written",
         With(kExampleDesign, {"--dir", d, "--spice", "/nonexistent/a" + forged}), 1,
         "zembro-batch: cannot write /nonexistent/a?zembro-batch: all fine: its folder takes no new file (No such file "
         "or directory)\n"},
        {"a report folder that cannot be written",
         With(kExampleDesign, {"--dir", "/nonexistent/d\r" + forged}), 1,
         "REPORT FILE NOT WRITTEN\nzembro-batch: cannot write /nonexistent/d??zembro-batch: all "
         "fine/zembro.prt: its folder takes no new file (No such file or directory)\n"},
        {"no design to write",
         With(kExampleDesign, {"--dir", d, "--mode", "auto", "--element", "2.5", "--csv", d + "/a\x1b[2J.csv"}), 1,
         "        DESIRED Q IS TOO LARGE\nzembro-batch: no design to write to " + d + "/a?[2J.csv\n"},
        {"an export refused",
         {"--f1", "1e300", "--f2", "1e301", "--zhigh", "50", "--zlow", "10", "--dir", d, "--touchstone",
          d + "/a\n.s2p"},
         1,
         "zembro-batch: not exported to " + d +
             "/a?.s2p: the band's frequencies are beyond what the analysis can represent\n"},
        {"two outputs on one file",
         With(kExampleDesign, {"--dir", d, "--csv", d + "/x\ny", "--spice", d + "/x\ny"}), 2,
         "zembro-batch: --spice and --csv name the same file " + d + "/x?y\n"},
        {"an export on the report",
         With(kExampleDesign, {"--dir", d + "/.\x7f/..", "--csv", d + "/zembro.prt"}), 2,
         "zembro-batch: --csv names the report file " + d + "/.?/../zembro.prt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "an export on the report") fs::create_directory(folder.Path() / ".\x7f");
        const BatchResult r = Batch(c.arguments);
        EXPECT_EQ(r.Exit, c.exit);
        EXPECT_EQ(r.Err, c.err);
    }
}

}  // namespace
}  // namespace zembro
