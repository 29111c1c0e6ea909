#pragma once

// The last design in the formats that simulators, schematic tools and
// spreadsheets read. Each export is the whole text of its file; the caller
// writes it where the user chose. Every export needs a completed design, and
// every number it holds is finite.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "analysis/network/network_analysis.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "core/network.h"
#include "io/whole_file.h"

namespace zembro {

inline constexpr std::string_view DefaultSubcircuitName = "ZEMBRO_LADDER";

// The files a design is exported in.
enum class ExportFormat { SpiceNetlist, Touchstone, Touchstone50Ohm, ElementTable, Response };

// What a Touchstone file's S-parameters are referred to.
enum class TouchstoneReference {
    // Touchstone 2.0: each port to its own termination, port 1 to the
    // low-impedance one and port 2 to the high one, so that the file shows
    // the match as designed: S11 and S22 are the reflections the terminations
    // see, S21 the transducer gain's root.
    Terminations,
    // Touchstone 1.1: both ports to 50 ohm, for tools that read only the first
    // version of the format; a reader renormalises them to the terminations.
    FiftyOhm,
};

// Why an export of a completed design is refused: it would hold a number that
// is not finite, because a quantity lies beyond what the analysis represents
// in double precision. A refused export has no text and no file is written.
enum class ExportRefusal {
    None,
    FrequenciesBeyondRange,   // the sweep's frequencies in radians per second overflow
    TerminationsBeyondRange,  // the product of the terminations underflows or overflows
    ElementsBeyondRange,      // an element in henry or farad is not a normal double
    ResponseBeyondRange,      // a figure of the response comes out infinite or undefined
};

// An export's whole text, or why there is none.
struct ExportText {
    std::string Text;
    ExportRefusal Refusal = ExportRefusal::None;
    bool Refused() const { return Refusal != ExportRefusal::None; }
};

// What beyond range a refusal means, in a few words for a message.
std::string_view ExportRefusalText(ExportRefusal refusal);

// What names a designed ladder in its exports' first comment line: its
// family, its order N and its band F1 to F2 in GHz.
struct LadderHeading {
    zembro::Topology Topology = zembro::Topology::QuasiLowpass;
    int Order = 2;
    double LowerGHz = 0;
    double UpperGHz = 0;
};
LadderHeading HeadingOf(const DesignRequest& request, const DesignState& state);

// A completed design as its exports take it: the listed ladder between its
// terminations, what names it, the loss it promises, its normalised element
// values (ElementValues[0..N+1], the terminations included) and the
// frequencies its files are swept over (ResponseSweepGHz).
struct DesignedLadder {
    Network Ladder;
    LadderHeading Heading;
    DesignedPassband Passband;
    std::vector<double> NormalisedValues;
    std::vector<double> SweepGHz;
};
DesignedLadder DesignedLadderOf(const Network& ladder, const DesignRequest& request, const DesignState& state,
                                std::span<const double> elementValues);

// A SPICE subcircuit of the ladder, ".SUBCKT name LO HI": LO the low-impedance
// port, HI the high-impedance port, node 0 ground, element values in henry and
// farad to the full precision of a double. The comment lines before it hold a
// test bench of the two terminations and an AC sweep (each bench line follows
// "*+ "); with the transducer gain 4 Rlow / Rhigh |V(HI) / V(SRC)|^2, its AC
// sweep from the first to the last of sweepGHz in as many points.
ExportText SpiceSubcircuit(const Network& ladder, const LadderHeading& heading, std::span<const double> sweepGHz,
                           std::string_view name = DefaultSubcircuitName);

// What starts every bench line of a subcircuit export: a comment to SPICE
// until the user removes it.
inline constexpr std::string_view SpiceBenchPrefix = "*+ ";

// The bench lines of a SpiceSubcircuit text, without their "*+ " prefix: what
// a deck that includes the subcircuit needs to run it between its terminations.
std::string SpiceTestBench(std::string_view subcircuitText);

// A Touchstone two-port file of the bare ladder: port 1 the low-impedance end,
// a line per frequency of frequenciesGHz, S-parameters as real and imaginary
// parts (S11 S21 S12 S22 on each line). Referred to the terminations, it is a
// Touchstone 2.0 file whose [Reference] names them; referred to 50 ohm, a
// Touchstone 1.1 file. Referred to the terminations, it is refused where their
// product is beyond range, as the terminated ladder's figures are.
ExportText TouchstoneFile(const Network& ladder, const LadderHeading& heading, TouchstoneReference reference,
                          std::span<const double> frequenciesGHz);

// The element table as CSV: one row per branch from the low-impedance end
// (position 1..N, series or shunt, L or C, value, nH or pF) and the two
// terminations as positions 0 and N+1 (R, ohm), each with its normalised value
// normalisedValues[position].
ExportText ElementTableCsv(const Network& ladder, std::span<const double> normalisedValues);

// The response table at frequenciesGHz: the header line, then per frequency
// the insertion loss the passband promises and, for the ladder as computed and
// as printed (PrintedNetwork), insertion loss, return loss and VSWR at both ports, S21 phase and
// group delay. A ladder that blocks (a printed 0 pF in series, 0 nH across)
// has empty loss, VSWR, phase and delay cells and return losses of 0.
// AllFinite is false when any other figure came out unbounded.
struct ResponseTable {
    std::string Text;
    bool AllFinite = true;
};
ResponseTable ResponseTableAt(const Network& ladder, const DesignedPassband& passband,
                              std::span<const double> frequenciesGHz);

// The response table at frequenciesGHz as CSV: per frequency the designed
// insertion loss and, for the computed and for the printed element values, insertion loss, return
// loss and VSWR at both ports, S21 phase and group delay.
//
// Where a ladder passes nothing at a frequency (AnalyseNetwork's blocked
// ladder: an element printed as 0 pF in series or as 0 nH across the line,
// which opens or shorts it), its insertion loss and both VSWRs are unbounded
// and its phase and group delay undefined: those fields are left empty, and
// both return losses are 0 dB, the total reflection.
ExportText ResponseCsv(const Network& ladder, const DesignedPassband& passband,
                       std::span<const double> frequenciesGHz);

// The export of a format, as the functions above make it, over the design's sweep.
ExportText MakeExport(ExportFormat format, const DesignedLadder& design);

// Writes an export's text to file, whole or not at all, and synchronised to
// the disk: an export is written on the user's word and kept.
WholeFileResult WriteExportFile(const std::filesystem::path& file, std::string_view text);

// An export written by WriteExport: refused (nothing written, the file left
// as it was), or written whole, or not written for the file's own reason.
struct ExportWriting {
    ExportRefusal Refusal = ExportRefusal::None;
    WholeFileResult File;
    bool Written() const { return Refusal == ExportRefusal::None && File.Written(); }
};

// The export of a format over the design's sweep written straight into file,
// as WriteExportFile writes MakeExport's text: the same bytes, whole or not at
// all and synchronised to the disk. The response table and the Touchstone
// files go into the new file a block of rows at a time, so that a sweep of
// any length takes the memory of one block; one that meets a figure that is
// not finite part way is refused and leaves the file as it was.
ExportWriting WriteExport(ExportFormat format, const DesignedLadder& design, const std::filesystem::path& file);

// The shortest decimal text that reads back as the same double.
std::string ExactNumber(double value);

}  // namespace zembro
