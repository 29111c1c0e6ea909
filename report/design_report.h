#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "report/report_view.h"
#include "synthesis/synthesis_report.h"

namespace zembro {

inline constexpr const char* ReportFileName = "zembro.prt";

// The blanks that start every non-empty line of the report file: its text
// starts in column 9.
inline constexpr std::string_view LeftMargin = "        ";

// One design run as text: the report file, the panel and the status line.
class DesignReport : public SynthesisReport {
public:
    DesignReport(std::filesystem::path file, ReportView& view);

    void OpenReport(HeaderStyle style, const DesignRequest& request, const DesignState& state) override;
    void WriteBaseParameters(const DesignState& state) override;
    void WriteOffsetParameters(const DesignState& state, double offsetDb) override;
    void WriteElementListing(const DesignRequest& request, const ListedLadder& ladder) override;
    void WriteZeroPlacement(const DesignState& state) override;
    void ReportOutcome(Outcome outcome, DesignMode mode) override;
    void CloseReport() override;
    // After CloseReport: false when the file could not be created or a line failed to reach it.
    bool Written() const { return !failed_; }

    const std::filesystem::path& File() const { return file_; }

private:
    void FileLine(std::string_view text);
    void BothLine(const std::string& text);

    std::filesystem::path file_;
    ReportView& view_;
    std::ofstream out_;
    bool failed_ = false;
};

// The status text of an outcome in a mode; empty for a plain completion.
std::string OutcomeStatus(Outcome outcome, DesignMode mode);

}  // namespace zembro
