#pragma once

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "report/report_view.h"

namespace zembro {

inline constexpr const char* ReportFileName = "zembro.prt";

// The blanks that start every non-empty line of the report file: its text
// starts in column 9.
inline constexpr std::string_view LeftMargin = "        ";

enum class HeaderStyle { BaseHeader, OffsetHeader };

// One listed element of the ladder, in the report's units.
struct ListedElement {
    char Kind;     // 'L' (nH) or 'C' (pF)
    double Value;  // nH or pF
};

// The N elements of the ladder from the low-impedance end, denormalised from
// ElementValues[1..N] for the request's topology.
std::vector<ListedElement> ListElements(const DesignRequest& request, const DesignState& state,
                                        std::span<const double> elementValues);

// One design run as text: the report file, the panel and the status line.
class DesignReport {
public:
    DesignReport(std::filesystem::path file, ReportView& view);

    void OpenReport(HeaderStyle style, const DesignRequest& request, const DesignState& state);
    void WriteBaseParameters(const DesignState& state);
    void WriteOffsetParameters(const DesignState& state, double offsetDb);
    void WriteElementListing(const DesignRequest& request, const DesignState& state,
                             std::span<const double> elementValues);
    void WriteZeroPlacement(const DesignState& state);
    // Status text and file lines of an outcome that is not a plain completion.
    void ReportOutcome(Outcome outcome, DesignMode mode);
    void CloseReport();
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
