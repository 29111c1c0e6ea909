#include "analysis/exports.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "analysis/network_analysis.h"
#include "core/design_inputs.h"
#include "core/units.h"

namespace zembro {

namespace {

constexpr std::string_view BenchPrefix = "*+ ";
constexpr double TouchstoneReference = 50;  // ohms, both ports

// value x 10^decimalExponent as text, scaled in the decimal exponent so that
// no rounding is added: the shortest digits of value with their exponent moved.
std::string ScaledNumber(double value, int decimalExponent) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc{}) return "0";
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;  // not a finite number
    const int exponent = std::stoi(text.substr(e + 1)) + decimalExponent;
    return text.substr(0, e) + "e" + std::to_string(exponent);
}

std::string_view TopologyName(Topology t) {
    return t == Topology::QuasiHighpass ? "quasi-highpass" : "quasi-lowpass";
}

// The design in one comment line, in the words of the report.
std::string DesignSummary(const DesignRequest& request, const DesignState& state) {
    const DesignInputs inputs = ReadDesignInputs(request);
    return "Zembro matching ladder, " + std::string(TopologyName(request.Topology)) + ", N=" +
           std::to_string(2 * state.HalfOrder) + ", " + ExactNumber(state.LowerFreqMHz / units::MhzPerGhz) +
           " to " + ExactNumber(state.UpperFreqMHz / units::MhzPerGhz) + " GHz, " + ExactNumber(inputs.LowZOhms) +
           " to " + ExactNumber(inputs.HighZOhms) + " ohm";
}

}  // namespace

std::string ExactNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

std::string SpiceSubcircuit(const DesignRequest& request, const DesignState& state,
                            std::span<const double> elementValues, std::string_view name) {
    const LadderNetwork network = ListedNetwork(request, state, elementValues);
    const std::vector<double> sweep = ResponseSweepGHz(state);
    const std::string subcircuit(name);
    const std::string rLow = ExactNumber(network.LowOhms);
    const std::string rHigh = ExactNumber(network.HighOhms);
    std::ostringstream out;
    out << "* " << DesignSummary(request, state) << "\n";
    out << "* LO: the low-impedance port (" << rLow << " ohm), HI: the high-impedance port (" << rHigh
        << " ohm), 0: ground\n";
    out << "*\n";
    out << "* Test bench: a 1 V AC source behind the low-impedance termination drives the\n";
    out << "* ladder loaded by the high-impedance one. Remove \"" << BenchPrefix
        << "\" from each of its lines to use it.\n";
    out << "* Transducer gain |S21|^2 = 4 * " << rLow << " / " << rHigh << " * |V(HI) / V(SRC)|^2\n";
    out << BenchPrefix << "VSRC SRC 0 DC 0 AC 1\n";
    out << BenchPrefix << "RLOW SRC LO " << rLow << "\n";
    out << BenchPrefix << "XLADDER LO HI " << subcircuit << "\n";
    out << BenchPrefix << "RHIGH HI 0 " << rHigh << "\n";
    out << BenchPrefix << ".AC LIN " << sweep.size() << " " << ExactNumber(sweep.front() * units::HzPerGhz) << " "
        << ExactNumber(sweep.back() * units::HzPerGhz) << "\n";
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
        const std::string value = ScaledNumber(b.Value, b.Kind == 'L' ? -9 : -12);  // nH, pF to H, F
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
    return out.str();
}

std::string SpiceTestBench(std::string_view text) {
    std::string bench;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.substr(0, BenchPrefix.size()) == BenchPrefix) {
            bench += line.substr(BenchPrefix.size());
            bench += "\n";
        }
        start = end + 1;
    }
    return bench;
}

std::string TouchstoneFile(const DesignRequest& request, const DesignState& state,
                           std::span<const double> elementValues, int points) {
    const LadderNetwork network = ListedNetwork(request, state, elementValues);
    std::ostringstream out;
    out << "! " << DesignSummary(request, state) << "\n";
    out << "! Port 1: the low-impedance end (" << ExactNumber(network.LowOhms)
        << " ohm termination); port 2: the high-impedance end (" << ExactNumber(network.HighOhms) << " ohm)\n";
    out << "! The bare ladder, referred to " << ExactNumber(TouchstoneReference) << " ohm at both ports\n";
    out << "# GHZ S RI R " << ExactNumber(TouchstoneReference) << "\n";
    out << "! freq ReS11 ImS11 ReS21 ImS21 ReS12 ImS12 ReS22 ImS22\n";
    for (double f : ResponseSweepGHz(state, points)) {
        const ScatteringMatrix s = ScatteringParameters(network, f, TouchstoneReference, TouchstoneReference);
        out << ExactNumber(f);
        for (const std::complex<double>& x : {s.S11, s.S21, s.S12, s.S22}) {
            out << " " << ExactNumber(x.real()) << " " << ExactNumber(x.imag());
        }
        out << "\n";
    }
    return out.str();
}

std::string ElementTableCsv(const DesignRequest& request, const DesignState& state,
                            std::span<const double> elementValues) {
    const LadderNetwork network = ListedNetwork(request, state, elementValues);
    const std::size_t last = network.Branches.size() + 1;
    std::ostringstream out;
    out << "position,placement,kind,value,unit,normalized\n";
    out << "0,termination,R," << ExactNumber(network.LowOhms) << ",ohm," << ExactNumber(elementValues[0]) << "\n";
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        const LadderBranch& b = network.Branches[i];
        out << i + 1 << "," << (b.Placement == BranchPlacement::Series ? "series" : "shunt") << "," << b.Kind
            << "," << ExactNumber(b.Value) << "," << (b.Kind == 'L' ? "nH" : "pF") << ","
            << ExactNumber(elementValues[i + 1]) << "\n";
    }
    out << last << ",termination,R," << ExactNumber(network.HighOhms) << ",ohm,"
        << ExactNumber(elementValues[last]) << "\n";
    return out.str();
}

std::string ResponseCsv(const DesignRequest& request, const DesignState& state,
                        std::span<const double> elementValues, int points) {
    const LadderNetwork computed = ListedNetwork(request, state, elementValues, ElementRounding::AsComputed);
    const LadderNetwork printed = ListedNetwork(request, state, elementValues, ElementRounding::AsPrinted);
    std::ostringstream out;
    out << "frequency_ghz,designed_insertion_loss_db";
    for (const char* set : {"", "printed_"}) {
        for (const char* column : {"insertion_loss_db", "return_loss_low_db", "vswr_low", "return_loss_high_db",
                                   "vswr_high", "s21_phase_deg", "group_delay_ns"}) {
            out << "," << set << column;
        }
    }
    out << "\n";
    for (double f : ResponseSweepGHz(state, points)) {
        out << ExactNumber(f) << "," << ExactNumber(10 * std::log10(1 + DesignedLossFunction(request, state, f)));
        for (const LadderNetwork* network : {&computed, &printed}) {
            const NetworkResponse r = AnalyseNetwork(*network, f);
            for (double x : {r.InsertionLossDb, r.ReturnLossLowDb, r.VswrLow, r.ReturnLossHighDb, r.VswrHigh,
                             r.PhaseS21Deg, r.GroupDelayNs}) {
                out << "," << ExactNumber(x);
            }
        }
        out << "\n";
    }
    return out.str();
}

bool WriteExportFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace zembro
