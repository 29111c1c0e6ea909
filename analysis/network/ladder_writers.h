#pragma once

// The one writer of each export format's ladder: the SPICE element lines, the
// Touchstone two-port file (versions 1.1 and 2.0) and the element table's rows.
// The designed ladder's exports and the measured network's exports differ only
// in their comment lines, their node names and the resistances they refer to;
// each builds on these. For the export modules only.

#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "analysis/network/export_numbers.h"
#include "core/network.h"
#include "io/whole_file.h"

namespace zembro::export_detail {

// Which way a SPICE subcircuit walks the ladder and what its end nodes are
// called: from port 1 (the branches in their order) or from port 2 (the other
// way round), from the node From to the node To. The elements are numbered in
// the walk's order, from 1.
struct SpiceWalk {
    bool FromPort2 = false;
    std::string_view From;
    std::string_view To;
};

// The element lines of the subcircuit: series branches carry the line from
// node to node ("N" and the element's number), the last of them onto To;
// shunt branches sit from the present node to ground (node 0). A ladder with
// no series branch joins To to From through a 0 V source (VLINK), which AC
// analysis takes as a short. Values in henry and farad, the listing's digits
// with their exponent moved.
std::string SpiceElementLines(const Network& network, const SpiceWalk& walk, ExportNumbers& number);

// What a Touchstone file's S-parameters are referred to and in which version
// of the format they are written: 2.0 names each port's reference in
// [Reference]; 1.1 takes one reference for both ports in its option line.
struct TouchstoneForm {
    bool Version2 = true;
    double Port1Ohms = 50;  // ohm
    double Port2Ohms = 50;  // ohm; in version 1.1 the same as Port1Ohms
};

// The Touchstone two-port file of the bare network at sweepGHz: the comment
// lines (each ending in a newline), then for version 2.0 its keywords in the
// order the format requires ([Two-Port Data Order] 21_12, the column order of
// the first version, S21 before S12) or for 1.1 its option line, then a line
// per frequency in GHz with S11 S21 S12 S22 as real and imaginary parts, and
// [End] for 2.0. Refused where a branch blocks the network: its S-parameters
// the file would only guess.
ExportText TouchstoneText(const Network& network, std::span<const double> sweepGHz, const TouchstoneForm& form,
                          std::string_view comments, ExportNumbers& number);

// The same file a piece at a time, for WriteWholeFileInPieces: the head
// (comments, keywords or option line, the column line), then the rows of a
// block of frequencies per piece, then [End] for 2.0. It gives up where
// TouchstoneText is refused: a blocked network or a number not finite.
class TouchstonePieces : public PieceMaker {
public:
    TouchstonePieces(const Network& network, std::span<const double> sweepGHz, const TouchstoneForm& form,
                     std::string_view comments, ExportNumbers& number);
    PieceStep Next(std::string& piece) override;

private:
    const Network& network_;
    std::span<const double> sweep_;
    TouchstoneForm form_;
    std::string_view comments_;
    ExportNumbers& number_;
    std::size_t next_ = 0;  // the next frequency's row; the head before the first piece
    bool started_ = false;
};

// The frequencies a piece of an export's rows holds: some hundreds of
// kilobytes of text, few enough pieces that their writes cost nothing.
inline constexpr std::size_t RowsPerPiece = 2048;

// One row of an element table: "position,series|shunt,L|C,value,nH|pF",
// without its line's end, the value in the listing's unit.
std::string ElementRow(std::size_t position, const Branch& branch, ExportNumbers& number);

}  // namespace zembro::export_detail
