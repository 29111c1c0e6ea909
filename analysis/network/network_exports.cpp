#include "analysis/network/network_exports.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/export_numbers.h"
#include "analysis/network/ladder_writers.h"
#include "analysis/network/network_analysis.h"
#include "core/units.h"

namespace zembro {

namespace {

using export_detail::AnalysisRange;
using export_detail::ExportNumbers;
using export_detail::Finish;
using export_detail::SiExponent;
using export_detail::TerminationRange;



// The network in one comment line.
std::string NetworkSummary(const Network& network, ExportNumbers& number) {
    return "Zembro matching network for a measured load, " + std::to_string(network.Branches.size()) +
           (network.Branches.size() == 1 ? " element" : " elements") + ", source " + number(network.SourceOhms) +
           " ohm";
}

// The ranges every export of the network needs: the frequencies and the
// element values (AnalysisRange) and, for the figures between the source and
// the load's port, the product of their resistances.
ExportRefusal NetworkRange(const Network& network, std::span<const double> frequenciesGHz) {
    if (frequenciesGHz.empty()) return ExportRefusal::FrequenciesBeyondRange;
    Network ladder = network;
    ladder.LoadOhms = MatchLoadPortOhms;
    if (const ExportRefusal range = TerminationRange(ladder); range != ExportRefusal::None) return range;
    return AnalysisRange(ladder, frequenciesGHz);
}

// The bench's stand-in for the measured load: the fitted model's R with its
// elements in series (SRL, SRC, SRLC) or across it (PRL, PRC, PRLC), from
// LOAD to ground.
std::string BenchLoadLines(const LoadModelFit& model, ExportNumbers& number) {
    struct Part {
        char Kind;
        std::string Value;
    };
    std::vector<Part> parts{{'R', number(model.ResistanceOhms)}};
    if (HasInductance(model.Model)) parts.push_back({'L', number.Scaled(model.InductanceNh, SiExponent('L'))});
    if (HasCapacitance(model.Model)) parts.push_back({'C', number.Scaled(model.CapacitancePf, SiExponent('C'))});
    std::string lines;
    const bool series = IsSeriesModel(model.Model);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string from = !series || i == 0 ? "LOAD" : "NLOAD" + (i == 1 ? std::string() : std::to_string(i));
        const std::string to = !series || last ? "0" : "NLOAD" + (i == 0 ? std::string() : std::to_string(i + 1));
        lines += std::string(SpiceBenchPrefix) + parts[i].Kind + "LOAD " + from + " " + to + " " + parts[i].Value + "\n";
    }
    return lines;
}

}  // namespace

std::vector<double> MatchExportFrequenciesGHz(const MeasuredLoad& load) {
    std::vector<double> frequencies;
    for (const LoadSample& s : load.Samples) {
        if (s.FrequencyGHz > 0) frequencies.push_back(s.FrequencyGHz);
    }
    return frequencies;
}

ExportText NetworkSpiceSubcircuit(const Network& network, const LoadModelFit& benchLoad,
                                  std::span<const double> frequenciesGHz, std::string_view name) {
    if (const ExportRefusal range = NetworkRange(network, frequenciesGHz); range != ExportRefusal::None) {
        return {"", range};
    }
    // The model stands in the bench as a resistor and elements of its own.
    auto beyond = [](char kind, double value) {
        const double si = SiValue(Branch{BranchPlacement::Series, kind, value});
        return !std::isnormal(si) || si < 0;
    };
    if ((HasInductance(benchLoad.Model) && beyond('L', benchLoad.InductanceNh)) ||
        (HasCapacitance(benchLoad.Model) && beyond('C', benchLoad.CapacitancePf))) {
        return {"", ExportRefusal::ElementsBeyondRange};
    }
    if (!std::isnormal(benchLoad.ResistanceOhms) || benchLoad.ResistanceOhms < 0) {
        return {"", ExportRefusal::TerminationsBeyondRange};
    }

    ExportNumbers number;
    const std::string subcircuit(name);
    const std::string rs = number(network.SourceOhms);
    std::ostringstream out;
    out << "* " << NetworkSummary(network, number) << "\n";
    out << "* SRC: the source's side (" << rs << " ohm), LOAD: the load's terminals, 0: ground\n";
    out << "* Elements numbered from the load\n";
    out << "*\n";
    out << "* Test bench: a 1 V AC source behind the source's resistance drives the network,\n";
    out << "* terminated in the fitted " << LoadModelName(benchLoad.Model)
        << " model of the load as a stand-in for the measured data. Remove \"" << SpiceBenchPrefix
        << "\" from each of its lines to use it.\n";
    out << "* Reflection seen from the source: Gamma = 2 V(SRC) - 1\n";
    out << SpiceBenchPrefix << "VIN IN 0 DC 0 AC 1\n";
    out << SpiceBenchPrefix << "RSOURCE IN SRC " << rs << "\n";
    out << SpiceBenchPrefix << "XMATCH SRC LOAD " << subcircuit << "\n";
    out << BenchLoadLines(benchLoad, number);
    out << SpiceBenchPrefix << ".AC LIN " << frequenciesGHz.size() << " "
        << number(frequenciesGHz.front() * units::HzPerGhz) << " " << number(frequenciesGHz.back() * units::HzPerGhz)
        << "\n";
    out << "*\n";
    out << ".SUBCKT " << subcircuit << " SRC LOAD\n";
    // Numbered from the load: the walk starts at the load's terminals.
    out << export_detail::SpiceElementLines(network, {true, "LOAD", "SRC"}, number);
    out << ".ENDS " << subcircuit << "\n";
    return Finish(out.str(), number);
}

ExportText NetworkTouchstoneFile(const Network& network, std::span<const double> frequenciesGHz) {
    if (const ExportRefusal range = NetworkRange(network, frequenciesGHz); range != ExportRefusal::None) {
        return {"", range};
    }
    ExportNumbers number;
    std::ostringstream comments;
    comments << "! " << NetworkSummary(network, number) << "\n";
    comments << "! Port 1: the source's side, referred to the source's " << number(network.SourceOhms)
             << " ohm; port 2: the load's terminals, referred to " << number(MatchLoadPortOhms) << " ohm\n";
    // Above 0 Hz with every element in range nothing blocks: a branch that
    // does is beyond a double, and the writer refuses it.
    return export_detail::TouchstoneText(network, frequenciesGHz, {true, network.SourceOhms, MatchLoadPortOhms},
                                         comments.str(), number);
}

ExportText NetworkElementTableCsv(const Network& network) {
    ExportNumbers number;
    std::ostringstream out;
    out << "position,connection,kind,value,unit\n";
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        out << export_detail::ElementRow(i + 1, BranchFromLoad(network, i), number) << "\n";
    }
    out << network.Branches.size() + 1 << ",source,R," << number(network.SourceOhms) << ",ohm\n";
    return Finish(out.str(), number);
}

ExportText MakeNetworkExport(NetworkExportFormat format, const Network& network,
                             const LoadModelFit& benchLoad, std::span<const double> frequenciesGHz) {
    switch (format) {
    case NetworkExportFormat::SpiceNetlist: return NetworkSpiceSubcircuit(network, benchLoad, frequenciesGHz);
    case NetworkExportFormat::Touchstone: return NetworkTouchstoneFile(network, frequenciesGHz);
    case NetworkExportFormat::ElementTable: return NetworkElementTableCsv(network);
    }
    return {};
}

}  // namespace zembro
