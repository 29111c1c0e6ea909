#include "report/design_report.h"

#include "report/format_pattern.h"

namespace zembro {

namespace {

// Inputs outside the domain of the formulas: the status text, which the report
// file repeats in a notice block. Each is short enough to show whole in the
// windows' status line, which cannot scroll.
std::string_view InputProblemText(Outcome outcome) {
    switch (outcome) {
    case Outcome::NetworkOrderNotOffered: return "ORDER MUST BE 2, 4, 6, 8 OR 10";
    case Outcome::BandEdgeBeyondRange: return "BAND EDGE BEYOND RANGE";
    case Outcome::BandEdgeNegative: return "BAND EDGE IS NEGATIVE";
    case Outcome::BandInverted: return "F2 MUST BE ABOVE F1";
    case Outcome::HighpassLowerEdgeZero: return "QUASI-HP NEEDS F1 ABOVE 0";
    case Outcome::TerminationBeyondRange: return "TERMINATION BEYOND RANGE";
    case Outcome::TerminationNotPositive: return "PORT Z MUST BE ABOVE 0";
    case Outcome::TerminationsEqual: return "HIGH Z MUST NOT EQUAL LOW Z";
    case Outcome::TerminationsSwapped: return "HIGH Z MUST BE ABOVE LOW Z";
    case Outcome::OffsetTooLarge: return "OFFSET TOO LARGE FOR PORTS";
    case Outcome::TerminationsTooClose: return "PORT Z TOO CLOSE TO ABSORB";
    case Outcome::LoadElementZero: return "LOAD ELEMENT CANNOT BE 0";
    case Outcome::LoadElementNegative: return "LOAD MUST NOT BE NEGATIVE";
    case Outcome::LoadElementBeyondRange: return "LOAD ELEMENT BEYOND RANGE";
    case Outcome::BeyondPrecision: return "BEYOND AVAILABLE PRECISION";
    case Outcome::SearchNotConverged: return "OFFSET SEARCH FAILED";
    default: return "";
    }
}

}  // namespace

std::string OutcomeStatus(Outcome outcome, DesignMode mode) {
    const bool manual = mode == DesignMode::ManualPlacement;
    switch (outcome) {
    case Outcome::Completed: return "";
    case Outcome::SolutionOutOfRange:
        return manual ? "             SOLUTION OUT OF RANGE" : "          SOLUTION OUT OF RANGE";
    case Outcome::MinimumQCase: return "          - MINIMUM Q CASE -";
    case Outcome::DesiredQTooLarge: return "        DESIRED Q IS TOO LARGE";
    default: return std::string(InputProblemText(outcome));
    }
}

DesignReport::DesignReport(ReportView& view) : view_(view) {}

void DesignReport::FileLine(std::string_view text) {
    if (!text.empty()) {
        text_ += LeftMargin;
        text_ += text;
    }
    text_ += "\r\n";
}

void DesignReport::BothLine(const std::string& text) {
    FileLine(text);
    view_.AppendLine(text);
}

template <class... Pieces>
const std::string& DesignReport::Compose(const Pieces&... pieces) {
    line_.clear();
    (line_.append(pieces), ...);
    return line_;
}

void DesignReport::OpenReport(HeaderStyle style, const DesignRequest& request, const DesignState& state) {
    text_.clear();
    text_.reserve(2048);  // a report of order 10 with its zero placement
    const bool base = style == HeaderStyle::BaseHeader;
    FileLine(base ? " ZEMBRO IMPEDANCE MATCH" : "   ZEMBRO IMPEDANCE MATCH");
    FileLine(base ? "      Korvanex Design Tools" : "        Korvanex Design Tools");
    FileLine("");
    FileLine(Compose("Lower band edge: F1=", request.LowerFreqText, " GHz"));
    FileLine(Compose("Upper band edge: F2=", request.UpperFreqText, " GHz"));
    FileLine("");
    FileLine(Compose("Network order: N=", FormatPattern(2 * state.HalfOrder, "##")));
    FileLine("");
    FileLine(Compose("High Z termination =", request.HighZText, " Ohms"));
    FileLine(Compose("Low  Z termination =", request.LowZText, " Ohms"));
}

void DesignReport::WriteBaseParameters(const DesignState& state) {
    FileLine("");
    BothLine(Compose("% Bandwidth =", FormatPattern(state.FracBandwidth * 100, "###.##"), " %"));
    BothLine(Compose("Lower Stopband Loss =", FormatPattern(state.StopbandLossDb, "##.####"), " dB"));
    BothLine(Compose("Passband Ripple Loss =", FormatPattern(state.RippleLossDb, "##.####"), " dB"));
    BothLine(Compose("Passband Ripple VSWR =", FormatPattern(state.RippleVswr, "##.###"), ":1"));
    BothLine("");
}

void DesignReport::WriteOffsetParameters(const DesignState& state, double offsetDb) {
    BothLine("");
    BothLine(Compose("% Bandwidth =", FormatPattern(100 * state.FracBandwidth, "###.##"), " %"));
    BothLine(Compose("Offset=", FormatPattern(offsetDb, "#0.###"), " dB,  Ripple=",
                     FormatPattern(state.RippleLossDb, "#0.###"), " dB"));
    BothLine(Compose("Passband Maximum Loss=", FormatPattern(state.RippleLossDb + offsetDb, "#0.####"), " dB"));
    BothLine(Compose("Passband VSWR(Ripple+Offset)", FormatPattern(state.RippleVswr, "##.###"), ":1"));
    BothLine("");
}

void DesignReport::WriteElementListing(const DesignRequest& request, const Network& ladder) {
    BothLine("");
    BothLine(request.Topology == Topology::QuasiHighpass ? "*** QUASI-HIGHPASS MATCH ***"
                                                         : "*** QUASI-LOWPASS  MATCH ***");
    BothLine("----------------------------");
    BothLine(Compose("R=", request.LowZText, " Ohm"));
    for (const Branch& element : ladder.Branches) {
        const std::string value = FormatPattern(element.Value, ElementValuePattern);
        BothLine(element.Kind == 'C' ? Compose("C=", value, " Pico-Farad") : Compose("L=", value, " Nano-Henry"));
    }
    BothLine(Compose("R=", request.HighZText, " Ohm"));
}

void DesignReport::WriteZeroPlacement(const DesignState& state) {
    FileLine("");
    FileLine("  REFLECTION ZERO PLACEMENT");
    FileLine("----------------------------");
    for (int k = 1; k <= state.HalfOrder; ++k) {
        FileLine(Compose("Zero( ", std::to_string(k),
                         state.ZeroSide[k] == -1 ? " ): Left  Half Plane" : " ): Right Half Plane"));
    }
}

void DesignReport::ReportOutcome(Outcome outcome, DesignMode mode) {
    view_.SetStatus(OutcomeStatus(outcome, mode));
    switch (outcome) {
    case Outcome::Completed: break;
    case Outcome::SolutionOutOfRange:
        FileLine("");
        FileLine("   ***   SOLUTION OUT OF RANGE   ***");
        FileLine("      (with available precision)");
        FileLine("");
        break;
    case Outcome::MinimumQCase:
        if (mode == DesignMode::AutomaticAbsorption) {
            FileLine("");
            FileLine("         -*- MINIMUM Q CASE -*- ");
        }
        break;
    case Outcome::DesiredQTooLarge:
        FileLine("");
        FileLine("       DESIRED Q  IS TOO LARGE");
        FileLine("         [Change Q and/or N]");
        break;
    default:
        FileLine("");
        FileLine(Compose("   ***   ", InputProblemText(outcome), "   ***"));
        FileLine("");
        break;
    }
}

// The text is whole once the report closes; the caller writes it as the report file.
void DesignReport::CloseReport() {}

}  // namespace zembro
