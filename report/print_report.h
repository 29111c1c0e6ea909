#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace zembro {

// The default printer as the Print command sees it: a document of text lines.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Starts the document; false when there is no printer or it refuses the job.
    virtual bool BeginDocument() = 0;
    // Prints one line and moves to the next, on a new page when the page is full.
    virtual bool PrintLine(const std::string& text) = 0;
    // Releases the pages to the print queue; false when the job failed.
    virtual bool EndDocument() = 0;
};

inline constexpr std::size_t MaximumReportBytes = std::size_t{16} << 20;

enum class PrintOutcome { Printed, NoReportFile, ReportUnreadable, PrinterUnavailable, PrintFailed };

// Copies the report file line by line, unchanged, to the printer. The whole
// file is read before the document starts, so nothing is printed when it
// cannot be read; it is opened without waiting and asked what it is first
// (ReadWholeFile), so that a pipe or a device at its path is refused at once,
// and so is a file of more than MaximumReportBytes, which no report makes.
PrintOutcome PrintReport(const std::filesystem::path& reportFile, PrintSink& printer);

// The status text of a print that failed; empty when it printed.
std::string PrintStatus(PrintOutcome outcome);

}  // namespace zembro
