#include "report/print_report.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace zembro {

PrintOutcome PrintReport(const std::filesystem::path& reportFile, PrintSink& printer) {
    std::error_code error;
    if (!std::filesystem::exists(reportFile, error)) return PrintOutcome::NoReportFile;
    if (!std::filesystem::is_regular_file(reportFile, error)) return PrintOutcome::ReportUnreadable;
    std::ifstream in(reportFile, std::ios::binary);
    if (!in) return PrintOutcome::ReportUnreadable;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    if (in.bad()) return PrintOutcome::ReportUnreadable;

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
