#pragma once

// The matching network of a measured load (a Network from a source of
// SourceOhms to the load's terminals) in the formats that
// simulators, schematic tools and spreadsheets read, as a design's exports
// are (analysis/exports.h): each export is the whole text of its file, every
// number in it finite and in its shortest exact digits (ExactNumber), or the
// export is refused and has no text.
//
// The network is a two-port between the source and the load:
// - port 1 is the source's side, referred to the source's resistance
//   SourceOhms (SPICE node SRC);
// - port 2 is the load's terminals, referred to MatchLoadPortOhms, 50 ohm,
//   the reference a network analyser measures a load against (SPICE node
//   LOAD). Terminated in the measured load, the network's reflection seen
//   from the source is S11 + S12 S21 GammaL / (1 - S22 GammaL), with
//   GammaL = (ZL - 50) / (ZL + 50): the |Gamma| that EvaluateMatch reports.
// Element values are those of the network (computed or refined), never
// rounded.

#include <span>
#include <string_view>
#include <vector>

#include "analysis/network/exports.h"
#include "analysis/measured/load_fit.h"
#include "analysis/measured/measured_match.h"
#include "io/touchstone_reader.h"

namespace zembro {

inline constexpr std::string_view DefaultMatchSubcircuitName = "ZEMBRO_MATCH";

// The files a matching network is exported in.
enum class NetworkExportFormat { SpiceNetlist, Touchstone, ElementTable };

// The frequencies a network's Touchstone file and SPICE bench cover for a
// measured load: every frequency of the load's file above 0 Hz, so that the
// file cascades with the measured data point by point (at 0 Hz a series
// capacitor or a shunt inductor leaves no finite two-port to write).
std::vector<double> MatchExportFrequenciesGHz(const MeasuredLoad& load);

// A SPICE subcircuit of the network, ".SUBCKT name SRC LOAD": SRC the source's
// side, LOAD the load's terminals, node 0 ground, element values in henry and
// farad to the full precision of a double, each element numbered by its
// position from the load (L1 or C1 next to the load). A network without a
// series branch joins SRC to LOAD through a 0 V source (VLINK), which AC
// analysis takes as a short. The comment lines before it hold a test bench
// (each bench line follows "*+ ", as SpiceTestBench reads it): a 1 V AC
// source behind the source's resistance, the subcircuit, and benchLoad, the
// fitted model of the load, as the stand-in for the measured load, with an
// AC sweep over frequenciesGHz; the reflection seen from the source is then
// Gamma = 2 V(SRC) - 1. Refused where the frequencies, the source's
// resistance, the model or an element value is beyond range.
ExportText NetworkSpiceSubcircuit(const Network& network, const LoadModelFit& benchLoad,
                                  std::span<const double> frequenciesGHz,
                                  std::string_view name = DefaultMatchSubcircuitName);

// A Touchstone 2.0 two-port file of the bare network at frequenciesGHz
// (each above 0, increasing): port 1 the source's side referred to
// SourceOhms, port 2 the load's terminals referred to MatchLoadPortOhms
// ("[Reference] Rs 50"), GHz, S-parameters as real and imaginary parts, S11
// S21 S12 S22 on each line ("[Two-Port Data Order] 21_12"), ending "[End]".
ExportText NetworkTouchstoneFile(const Network& network, std::span<const double> frequenciesGHz);

// The element table as CSV, "position,connection,kind,value,unit": one row
// per branch from the load's terminals (position 1) to the source (position
// N), series or shunt, L or C, the value in nH or pF; then the source as
// position N+1, "source,R", its resistance in ohm.
ExportText NetworkElementTableCsv(const Network& network);

// The export of a format, as the functions above make it.
ExportText MakeNetworkExport(NetworkExportFormat format, const Network& network,
                             const LoadModelFit& benchLoad, std::span<const double> frequenciesGHz);

}  // namespace zembro
