#pragma once

#include "core/design_request.h"
#include "core/design_state.h"
#include "core/outcome.h"
#include "synthesis/listed_ladder.h"

namespace zembro {

enum class HeaderStyle { BaseHeader, OffsetHeader };

// How the synthesis of a mode ended, and the design's parameters as it ended
// with them: the derived parameters it was given, with the offset, the
// response and the passband figures its passes settled on.
struct ModeSynthesis {
    zembro::Outcome Outcome = zembro::Outcome::Completed;
    DesignState State;
};

// What a synthesis run tells as it goes: the report file, the panel and the
// status line of one design, in the order the run reaches them. The report
// layer implements it; the synthesis never writes a file itself.
class SynthesisReport {
public:
    virtual ~SynthesisReport() = default;

    virtual void OpenReport(HeaderStyle style, const DesignRequest& request, const DesignState& state) = 0;
    virtual void WriteBaseParameters(const DesignState& state) = 0;
    virtual void WriteOffsetParameters(const DesignState& state, double offsetDb) = 0;
    virtual void WriteElementListing(const DesignRequest& request, const Network& ladder) = 0;
    virtual void WriteZeroPlacement(const DesignState& state) = 0;
    // Status text and file lines of an outcome that is not a plain completion.
    virtual void ReportOutcome(Outcome outcome, DesignMode mode) = 0;
    virtual void CloseReport() = 0;
};

}  // namespace zembro
