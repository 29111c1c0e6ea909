#include "analysis/network/ladder_writers.h"

#include <complex>

#include "analysis/network/network_analysis.h"
#include "core/enum_names.h"

namespace zembro::export_detail {

std::string SpiceElementLines(const Network& network, const SpiceWalk& walk, ExportNumbers& number) {
    const std::size_t n = network.Branches.size();
    auto at = [&](std::size_t i) -> const Branch& {
        return network.Branches[walk.FromPort2 ? n - 1 - i : i];
    };
    std::size_t lastSeries = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (at(i).Placement == BranchPlacement::Series) lastSeries = i;
    }
    std::ostringstream out;
    std::string node(walk.From);
    for (std::size_t i = 0; i < n; ++i) {
        const Branch& b = at(i);
        const std::string position = std::to_string(i + 1);
        const std::string value = number.Scaled(b.Value, SiExponent(b.Kind));
        out << b.Kind << position << " ";
        if (b.Placement == BranchPlacement::Series) {
            const std::string next = i == lastSeries ? std::string(walk.To) : "N" + position;
            out << node << " " << next;
            node = next;
        } else {
            out << node << " 0";
        }
        out << " " << value << "\n";
    }
    if (lastSeries == n) out << "VLINK " << walk.To << " " << walk.From << " 0\n";
    return out.str();
}

ExportText TouchstoneText(const Network& network, std::span<const double> sweepGHz, const TouchstoneForm& form,
                          std::string_view comments, ExportNumbers& number) {
    std::ostringstream out;
    out << comments;
    if (form.Version2) {
        out << "[Version] 2.0\n";
        out << "# GHz S RI\n";
        out << "[Number of Ports] 2\n";
        out << "[Two-Port Data Order] 21_12\n";
        out << "[Number of Frequencies] " << sweepGHz.size() << "\n";
        out << "[Reference] " << number(form.Port1Ohms) << " " << number(form.Port2Ohms) << "\n";
        out << "[Network Data]\n";
    } else {
        out << "# GHZ S RI R " << number(form.Port1Ohms) << "\n";
    }
    out << "! freq ReS11 ImS11 ReS21 ImS21 ReS12 ImS12 ReS22 ImS22\n";
    for (double f : sweepGHz) {
        const ScatteringMatrix s = ScatteringParameters(network, f, form.Port1Ohms, form.Port2Ohms);
        if (s.Blocked) return {"", ExportRefusal::ResponseBeyondRange};
        out << number(f);
        for (const std::complex<double>& x : {s.S11, s.S21, s.S12, s.S22}) {
            out << " " << number(x.real()) << " " << number(x.imag());
        }
        out << "\n";
    }
    if (form.Version2) out << "[End]\n";
    return Finish(out.str(), number);
}

std::string ElementRow(std::size_t position, const Branch& b, ExportNumbers& number) {
    return std::to_string(position) + "," + std::string(ToText(BranchPlacementNames, b.Placement)) + "," +
           std::string(1, b.Kind) + "," + number(b.Value) + "," + ValueUnit(b.Kind);
}

}  // namespace zembro::export_detail
