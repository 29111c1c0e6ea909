#pragma once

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

// One design run as text: the report file's text, the panel and the status
// line. The file's text is gathered as the run goes; the caller writes it
// whole as the report file.
class DesignReport : public SynthesisReport {
public:
    explicit DesignReport(ReportView& view);

    void OpenReport(HeaderStyle style, const DesignRequest& request, const DesignState& state) override;
    void WriteBaseParameters(const DesignState& state) override;
    void WriteOffsetParameters(const DesignState& state, double offsetDb) override;
    void WriteElementListing(const DesignRequest& request, const Network& ladder) override;
    void WriteZeroPlacement(const DesignState& state) override;
    void ReportOutcome(Outcome outcome, DesignMode mode) override;
    void CloseReport() override;
    // The file's text of the last run, CR LF line ends included.
    const std::string& Text() const { return text_; }

private:
    void FileLine(std::string_view text);
    void BothLine(const std::string& text);
    // The line of the pieces, built in the report's one line buffer.
    template <class... Pieces>
    const std::string& Compose(const Pieces&... pieces);

    ReportView& view_;
    std::string text_;
    std::string line_;
};

// The status text of an outcome in a mode; empty for a plain completion.
std::string OutcomeStatus(Outcome outcome, DesignMode mode);

}  // namespace zembro
