#include "analysis/network/exports.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>
#include <vector>

#include "analysis/network/export_numbers.h"
#include "analysis/network/network_analysis.h"
#include "core/design_inputs.h"
#include "core/units.h"

namespace zembro {

namespace {

using export_detail::AnalysisRange;
using export_detail::ExportNumbers;
using export_detail::Finish;
using export_detail::TerminationRange;

constexpr double FiftyOhms = 50;  // the reference of the Touchstone 1.1 form, both ports

std::string_view TopologyName(Topology t) {
    return t == Topology::QuasiHighpass ? "quasi-highpass" : "quasi-lowpass";
}

// The design in one comment line, in the words of the report.
std::string DesignSummary(const DesignRequest& request, const DesignState& state, ExportNumbers& number) {
    const DesignInputs inputs = ReadDesignInputs(request);
    return "Zembro matching ladder, " + std::string(TopologyName(request.Topology)) + ", N=" +
           std::to_string(2 * state.HalfOrder) + ", " + number(state.LowerFreqMHz / units::MhzPerGhz) + " to " +
           number(state.UpperFreqMHz / units::MhzPerGhz) + " GHz, " + number(inputs.LowZOhms) + " to " +
           number(inputs.HighZOhms) + " ohm";
}

}  // namespace

std::string_view ExportRefusalText(ExportRefusal refusal) {
    switch (refusal) {
    case ExportRefusal::None: return "";
    case ExportRefusal::FrequenciesBeyondRange:
        return "the band's frequencies are beyond what the analysis can represent";
    case ExportRefusal::TerminationsBeyondRange:
        return "the terminations are beyond what the analysis can represent";
    case ExportRefusal::ElementsBeyondRange:
        return "the element values are beyond what the analysis can represent";
    case ExportRefusal::ResponseBeyondRange:
        return "the response is beyond what the analysis can represent";
    }
    return "";
}

std::string ExactNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

ExportText SpiceSubcircuit(const DesignRequest& request, const DesignState& state,
                           std::span<const double> elementValues, std::string_view name) {
    const LadderNetwork network = ListedNetwork(request, state, elementValues);
    const std::vector<double> sweep = ResponseSweepGHz(state);
    if (const ExportRefusal range = AnalysisRange(network, sweep); range != ExportRefusal::None) return {"", range};
    ExportNumbers number;
    const std::string subcircuit(name);
    const std::string rLow = number(network.LowOhms);
    const std::string rHigh = number(network.HighOhms);
    std::ostringstream out;
    out << "* " << DesignSummary(request, state, number) << "\n";
    out << "* LO: the low-impedance port (" << rLow << " ohm), HI: the high-impedance port (" << rHigh
        << " ohm), 0: ground\n";
    out << "*\n";
    out << "* Test bench: a 1 V AC source behind the low-impedance termination drives the\n";
    out << "* ladder loaded by the high-impedance one. Remove \"" << SpiceBenchPrefix
        << "\" from each of its lines to use it.\n";
    out << "* Transducer gain |S21|^2 = 4 * " << rLow << " / " << rHigh << " * |V(HI) / V(SRC)|^2\n";
    out << SpiceBenchPrefix << "VSRC SRC 0 DC 0 AC 1\n";
    out << SpiceBenchPrefix << "RLOW SRC LO " << rLow << "\n";
    out << SpiceBenchPrefix << "XLADDER LO HI " << subcircuit << "\n";
    out << SpiceBenchPrefix << "RHIGH HI 0 " << rHigh << "\n";
    out << SpiceBenchPrefix << ".AC LIN " << sweep.size() << " " << number(sweep.front() * units::HzPerGhz) << " "
        << number(sweep.back() * units::HzPerGhz) << "\n";
    out << "*\n";
    out << ".SUBCKT " << subcircuit << " LO HI\n";
    // Series branches carry the line from node to node, the last of them onto
    // HI; shunt branches sit from the present node to ground.
    std::size_t lastSeries = network.Branches.size();
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        if (network.Branches[i].Placement == BranchPlacement::Series) lastSeries = i;
    }
    std::string node = "LO";
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        const LadderBranch& b = network.Branches[i];
        const std::string position = std::to_string(i + 1);
        const std::string value = number.Scaled(b.Value, export_detail::SiExponent(b.Kind));
        out << b.Kind << position << " ";
        if (b.Placement == BranchPlacement::Series) {
            const std::string next = i == lastSeries ? "HI" : "N" + position;
            out << node << " " << next;
            node = next;
        } else {
            out << node << " 0";
        }
        out << " " << value << "\n";
    }
    out << ".ENDS " << subcircuit << "\n";
    return Finish(out.str(), number);
}

std::string SpiceTestBench(std::string_view text) {
    std::string bench;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.substr(0, SpiceBenchPrefix.size()) == SpiceBenchPrefix) {
            bench += line.substr(SpiceBenchPrefix.size());
            bench += "\n";
        }
        start = end + 1;
    }
    return bench;
}

ExportText TouchstoneFile(const DesignRequest& request, const DesignState& state,
                          std::span<const double> elementValues, TouchstoneReference reference, int points) {
    const LadderNetwork network = ListedNetwork(request, state, elementValues);
    const std::vector<double> sweep = ResponseSweepGHz(state, points);
    const bool atTerminations = reference == TouchstoneReference::Terminations;
    // Referred to the terminations, every S-parameter divides by the root of
    // their product: its range first, as the response's.
    if (atTerminations) {
        if (const ExportRefusal range = TerminationRange(network); range != ExportRefusal::None) return {"", range};
    }
    if (const ExportRefusal range = AnalysisRange(network, sweep); range != ExportRefusal::None) return {"", range};
    const double referenceLow = atTerminations ? network.LowOhms : FiftyOhms;
    const double referenceHigh = atTerminations ? network.HighOhms : FiftyOhms;
    ExportNumbers number;
    std::ostringstream out;
    out << "! " << DesignSummary(request, state, number) << "\n";
    out << "! Port 1: the low-impedance end (" << number(network.LowOhms)
        << " ohm termination); port 2: the high-impedance end (" << number(network.HighOhms) << " ohm)\n";
    if (atTerminations) {
        // The keywords in the order the format requires; the two-port order
        // 21_12 is the column order of the first version, S21 before S12.
        out << "! The bare ladder, each port referred to its own termination\n";
        out << "[Version] 2.0\n";
        out << "# GHz S RI\n";
        out << "[Number of Ports] 2\n";
        out << "[Two-Port Data Order] 21_12\n";
        out << "[Number of Frequencies] " << sweep.size() << "\n";
        out << "[Reference] " << number(referenceLow) << " " << number(referenceHigh) << "\n";
        out << "[Network Data]\n";
    } else {
        out << "! The bare ladder, referred to " << number(FiftyOhms) << " ohm at both ports\n";
        out << "# GHZ S RI R " << number(FiftyOhms) << "\n";
    }
    out << "! freq ReS11 ImS11 ReS21 ImS21 ReS12 ImS12 ReS22 ImS22\n";
    for (double f : sweep) {
        const ScatteringMatrix s = ScatteringParameters(network, f, referenceLow, referenceHigh);
        // The listed ladder has no element of 0: a branch that blocks it is
        // one beyond a double, whose S-parameters the file would only guess.
        if (s.Blocked) return {"", ExportRefusal::ResponseBeyondRange};
        out << number(f);
        for (const std::complex<double>& x : {s.S11, s.S21, s.S12, s.S22}) {
            out << " " << number(x.real()) << " " << number(x.imag());
        }
        out << "\n";
    }
    if (atTerminations) out << "[End]\n";
    return Finish(out.str(), number);
}

ExportText ElementTableCsv(const DesignRequest& request, const DesignState& state,
                           std::span<const double> elementValues) {
    const LadderNetwork network = ListedNetwork(request, state, elementValues);
    const std::size_t last = network.Branches.size() + 1;
    ExportNumbers number;
    std::ostringstream out;
    out << "position,placement,kind,value,unit,normalized\n";
    out << "0,termination,R," << number(network.LowOhms) << ",ohm," << number(elementValues[0]) << "\n";
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        const LadderBranch& b = network.Branches[i];
        out << i + 1 << "," << ToText(BranchPlacementNames, b.Placement) << "," << b.Kind
            << "," << number(b.Value) << "," << (b.Kind == 'L' ? "nH" : "pF") << "," << number(elementValues[i + 1])
            << "\n";
    }
    out << last << ",termination,R," << number(network.HighOhms) << ",ohm," << number(elementValues[last]) << "\n";
    return Finish(out.str(), number);
}

ResponseTable ResponseTableAt(const DesignRequest& request, const DesignState& state,
                              std::span<const double> elementValues, std::span<const double> frequenciesGHz) {
    const LadderNetwork computed = ListedNetwork(request, state, elementValues, ElementRounding::AsComputed);
    const LadderNetwork printed = ListedNetwork(request, state, elementValues, ElementRounding::AsPrinted);
    // A figure with no finite value is an empty cell, and is told.
    bool allFinite = true;
    auto cell = [&allFinite](double value) {
        allFinite = allFinite && std::isfinite(value);
        return std::isfinite(value) ? ExactNumber(value) : std::string();
    };
    std::ostringstream out;
    out << "frequency_ghz,designed_insertion_loss_db";
    for (const char* set : {"", "printed_"}) {
        for (const char* column : {"insertion_loss_db", "return_loss_low_db", "vswr_low", "return_loss_high_db",
                                   "vswr_high", "s21_phase_deg", "group_delay_ns"}) {
            out << "," << set << column;
        }
    }
    out << "\n";
    for (double f : frequenciesGHz) {
        out << cell(f) << "," << cell(10 * std::log10(1 + DesignedLossFunction(request, state, f)));
        for (const LadderNetwork* network : {&computed, &printed}) {
            const NetworkResponse r = AnalyseNetwork(*network, f);
            if (r.Blocked) {
                // Nothing passes: loss and VSWR unbounded, phase and delay
                // undefined, both ports reflect everything.
                out << ",," << cell(r.ReturnLossLowDb) << ",," << cell(r.ReturnLossHighDb) << ",,,";
                continue;
            }
            for (double x : {r.InsertionLossDb, r.ReturnLossLowDb, r.VswrLow, r.ReturnLossHighDb, r.VswrHigh,
                             r.PhaseS21Deg, r.GroupDelayNs}) {
                out << "," << cell(x);
            }
        }
        out << "\n";
    }
    return {out.str(), allFinite};
}

ExportText ResponseCsv(const DesignRequest& request, const DesignState& state,
                       std::span<const double> elementValues, int points) {
    const LadderNetwork computed = ListedNetwork(request, state, elementValues, ElementRounding::AsComputed);
    const std::vector<double> sweep = ResponseSweepGHz(state, points);
    // The terminations first: their product scales every figure. The printed
    // ladder may hold an element of 0 on purpose: the computed one stands for
    // both in the range of the element values.
    for (const ExportRefusal range : {TerminationRange(computed), AnalysisRange(computed, sweep)}) {
        if (range != ExportRefusal::None) return {"", range};
    }
    ResponseTable table = ResponseTableAt(request, state, elementValues, sweep);
    if (!table.AllFinite) return {"", ExportRefusal::ResponseBeyondRange};
    return {std::move(table.Text), ExportRefusal::None};
}

ExportText MakeExport(ExportFormat format, const DesignRequest& request, const DesignState& state,
                      std::span<const double> elementValues) {
    switch (format) {
    case ExportFormat::SpiceNetlist: return SpiceSubcircuit(request, state, elementValues);
    case ExportFormat::Touchstone: return TouchstoneFile(request, state, elementValues);
    case ExportFormat::Touchstone50Ohm:
        return TouchstoneFile(request, state, elementValues, TouchstoneReference::FiftyOhm);
    case ExportFormat::ElementTable: return ElementTableCsv(request, state, elementValues);
    case ExportFormat::Response: return ResponseCsv(request, state, elementValues);
    }
    return {};
}

WholeFileResult WriteExportFile(const std::filesystem::path& file, std::string_view text) {
    return WriteWholeFile(file, text, Durability::Synchronised);
}

}  // namespace zembro
