#include "analysis/network/ladder_writers.h"

#include <algorithm>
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

namespace {

// Upper bounds of a row's text: a number's shortest digits take at most 24
// characters, with its separator 25.
constexpr std::size_t NumberWidth = 25;
constexpr std::size_t TouchstoneRowWidth = 9 * NumberWidth + 1;

void AppendTouchstoneHead(std::string& text, std::size_t frequencies, const TouchstoneForm& form,
                          std::string_view comments, ExportNumbers& number) {
    text += comments;
    if (form.Version2) {
        text += "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n";
        text += "[Number of Frequencies] ";
        text += std::to_string(frequencies);
        text += "\n[Reference] ";
        number.Append(text, form.Port1Ohms);
        text += ' ';
        number.Append(text, form.Port2Ohms);
        text += "\n[Network Data]\n";
    } else {
        text += "# GHZ S RI R ";
        number.Append(text, form.Port1Ohms);
        text += '\n';
    }
    text += "! freq ReS11 ImS11 ReS21 ImS21 ReS12 ImS12 ReS22 ImS22\n";
}

// The rows of the frequencies sweepGHz; false where a branch blocks the network.
bool AppendTouchstoneRows(std::string& text, const Network& network, std::span<const double> sweepGHz,
                          const TouchstoneForm& form, ExportNumbers& number) {
    for (double f : sweepGHz) {
        const ScatteringMatrix s = ScatteringParameters(network, f, form.Port1Ohms, form.Port2Ohms);
        if (s.Blocked) return false;
        number.Append(text, f);
        for (const std::complex<double>& x : {s.S11, s.S21, s.S12, s.S22}) {
            text += ' ';
            number.Append(text, x.real());
            text += ' ';
            number.Append(text, x.imag());
        }
        text += '\n';
    }
    return true;
}

}  // namespace

ExportText TouchstoneText(const Network& network, std::span<const double> sweepGHz, const TouchstoneForm& form,
                          std::string_view comments, ExportNumbers& number) {
    std::string text;
    text.reserve(comments.size() + 256 + sweepGHz.size() * TouchstoneRowWidth);
    AppendTouchstoneHead(text, sweepGHz.size(), form, comments, number);
    if (!AppendTouchstoneRows(text, network, sweepGHz, form, number)) return {"", ExportRefusal::ResponseBeyondRange};
    if (form.Version2) text += "[End]\n";
    return Finish(std::move(text), number);
}

TouchstonePieces::TouchstonePieces(const Network& network, std::span<const double> sweepGHz,
                                   const TouchstoneForm& form, std::string_view comments, ExportNumbers& number)
    : network_(network), sweep_(sweepGHz), form_(form), comments_(comments), number_(number) {}

PieceStep TouchstonePieces::Next(std::string& piece) {
    if (!started_) {
        started_ = true;
        AppendTouchstoneHead(piece, sweep_.size(), form_, comments_, number_);
        return number_.AllFinite() ? PieceStep::More : PieceStep::Abandon;
    }
    const std::size_t count = std::min(RowsPerPiece, sweep_.size() - next_);
    piece.reserve(count * TouchstoneRowWidth + 8);
    if (!AppendTouchstoneRows(piece, network_, sweep_.subspan(next_, count), form_, number_)) return PieceStep::Abandon;
    if (!number_.AllFinite()) return PieceStep::Abandon;
    next_ += count;
    if (next_ < sweep_.size()) return PieceStep::More;
    if (form_.Version2) piece += "[End]\n";
    return PieceStep::Last;
}

std::string ElementRow(std::size_t position, const Branch& b, ExportNumbers& number) {
    return std::to_string(position) + "," + std::string(ToText(BranchPlacementNames, b.Placement)) + "," +
           std::string(1, b.Kind) + "," + number(b.Value) + "," + ValueUnit(b.Kind);
}

}  // namespace zembro::export_detail
