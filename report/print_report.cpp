#include "report/print_report.h"

#include <cerrno>
#include <sstream>
#include <vector>

#include "io/whole_file.h"

namespace zembro {

PrintOutcome PrintReport(const std::filesystem::path& reportFile, PrintSink& printer) {
    const WholeFileReading read = ReadWholeFile(reportFile, MaximumReportBytes);
    if (read.Fault == ReadFault::OpenFailed && (read.Error == ENOENT || read.Error == ENOTDIR)) {
        return PrintOutcome::NoReportFile;
    }
    if (!read.Read()) return PrintOutcome::ReportUnreadable;
    std::vector<std::string> lines;
    std::istringstream in(read.Text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }

    if (!printer.BeginDocument()) return PrintOutcome::PrinterUnavailable;
    bool printed = true;
    for (const std::string& line : lines) printed = printer.PrintLine(line) && printed;
    printed = printer.EndDocument() && printed;
    return printed ? PrintOutcome::Printed : PrintOutcome::PrintFailed;
}

std::string PrintStatus(PrintOutcome outcome) {
    switch (outcome) {
    case PrintOutcome::Printed: return "";
    case PrintOutcome::NoReportFile: return "NO REPORT TO PRINT";
    case PrintOutcome::ReportUnreadable: return "REPORT FILE CANNOT BE READ";
    case PrintOutcome::PrinterUnavailable: return "NO PRINTER AVAILABLE";
    case PrintOutcome::PrintFailed: return "PRINTER REFUSED THE JOB";
    }
    return "";
}

}  // namespace zembro
