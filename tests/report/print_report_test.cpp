#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "report/print_report.h"
#include "support/swapped_file.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::DesignRun;
using testing::TempDir;

class RecordingPrinter : public PrintSink {
public:
    bool BeginDocument() override {
        ++Documents;
        return Accepts;
    }
    bool PrintLine(const std::string& text) override {
        Lines.push_back(text);
        return true;
    }
    bool EndDocument() override {
        ++Ended;
        return Finishes;
    }
    bool Accepts = true;
    bool Finishes = true;
    int Documents = 0;
    int Ended = 0;
    std::vector<std::string> Lines;
};

TEST(PrintReport, CopiesTheFileLineByLineWithItsMarginAndEmptyLines) {
    DesignRun run(testing::Request("2", "4", "50", "12.5", 10));
    RecordingPrinter printer;
    EXPECT_EQ(PrintReport(run.Folder.Path() / "zembro.prt", printer), PrintOutcome::Printed);
    const std::string report = run.Report();
    std::string reassembled;
    for (const std::string& line : printer.Lines) reassembled += line + "\r\n";
    EXPECT_EQ(reassembled, report);
    EXPECT_EQ(printer.Lines[2], "");
    EXPECT_EQ(printer.Lines.back(), "        R=50 Ohm");
    EXPECT_EQ(printer.Ended, 1);
}

TEST(PrintReport, FailuresPrintNothingAndSaySo) {
    TempDir folder;
    const auto file = folder.Path() / "zembro.prt";
    RecordingPrinter printer;
    EXPECT_EQ(PrintReport(file, printer), PrintOutcome::NoReportFile);
    EXPECT_EQ(PrintStatus(PrintOutcome::NoReportFile), "NO REPORT TO PRINT");

    std::filesystem::create_directory(file);
    EXPECT_EQ(PrintReport(file, printer), PrintOutcome::ReportUnreadable);
    std::filesystem::remove(file);

    DesignRun run(testing::Request("2", "4", "50", "12.5", 2));
    const auto written = run.Folder.Path() / "zembro.prt";
    RecordingPrinter none;
    none.Accepts = false;
    EXPECT_EQ(PrintReport(written, none), PrintOutcome::PrinterUnavailable);
    EXPECT_TRUE(none.Lines.empty());
    EXPECT_EQ(none.Ended, 0);

    RecordingPrinter refusing;
    refusing.Finishes = false;
    EXPECT_EQ(PrintReport(written, refusing), PrintOutcome::PrintFailed);
    EXPECT_EQ(printer.Documents, 0);
    for (PrintOutcome o : {PrintOutcome::ReportUnreadable, PrintOutcome::PrinterUnavailable, PrintOutcome::PrintFailed}) {
        EXPECT_FALSE(PrintStatus(o).empty());
    }
}

TEST(PrintReport, AnUnreadableFileIsReportedWhenPermissionsApply) {
    DesignRun run(testing::Request("2", "4", "50", "12.5", 2));
    const auto file = run.Folder.Path() / "zembro.prt";
    ::chmod(file.c_str(), 0);
    std::ifstream probe(file);
    if (probe) GTEST_SKIP() << "running as a user who reads files without permission (root)";
    RecordingPrinter printer;
    EXPECT_EQ(PrintReport(file, printer), PrintOutcome::ReportUnreadable);
    EXPECT_EQ(printer.Documents, 0);
}

// The open file is asked what it is: a pipe renamed onto the report while
// Print opens it is refused, never waited on (the windows would freeze), and
// a pipe at the path from the start is refused at once.
TEST(PrintReport, APipeAtTheReportsPathIsRefusedAtOnce) {
    TempDir folder;
    const auto path = folder.Path() / "zembro.prt";
    const std::string report = "        ZEMBRO IMPEDANCE MATCH\r\n\r\n        R=50 Ohm\r\n";
    const testing::SwappedReads found = testing::ReadWhilePipeAndFileSwap(path, report, [&]() -> std::string {
        RecordingPrinter printer;
        const PrintOutcome outcome = PrintReport(path, printer);
        const std::vector<std::string> lines = {"        ZEMBRO IMPEDANCE MATCH", "", "        R=50 Ohm"};
        if (outcome == PrintOutcome::Printed && printer.Lines == lines) return "plain";
        if (outcome == PrintOutcome::ReportUnreadable && printer.Documents == 0) return "pipe";
        return PrintStatus(outcome) + " after " + std::to_string(printer.Lines.size()) + " lines";
    });
    EXPECT_EQ(found.Others, std::vector<std::string>{});
    EXPECT_GT(found.Plain, 0);
    EXPECT_GT(found.Pipe, 0);
}

}  // namespace
}  // namespace zembro
