#pragma once

// A quasi-lowpass ladder built in microstrip: each series inductor a short
// line of high impedance, each shunt capacitor a short line of low impedance
// or, where that line would be long, an open stub of low impedance; the
// sections' lengths then refined so that the distributed network's in-band
// |Gamma|^2 follows the lumped ladder's as closely as it can (the least
// largest difference over the band), which brings its worst |Gamma| to the
// lumped one's. Refined for the least worst |Gamma| alone, the lines would
// leave the ladder behind: an inductor's line shrunk to nothing, a
// capacitor's grown into a transformer, a network no longer the design.

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/microstrip/line_model.h"
#include "analysis/microstrip/substrate.h"
#include "core/network.h"

namespace zembro {

// What a section is on the board: a line in the path from port to port, or
// an open stub from a node of that path.
enum class SectionKind { Line, OpenStub };

struct MicrostripSection {
    SectionKind Kind = SectionKind::Line;
    // A line carries the path (series); a stub hangs from the node between
    // the lines around it (shunt).
    BranchPlacement Connection = BranchPlacement::Series;
    char Element = 'L';    // the lumped element it stands for: 'L' or 'C'
    double WidthMm = 0;
    double LengthMm = 0;   // the copper's length; a stub's from the path's centre line
    double Z0Ohm = 0;      // the line model's at the band's centre
    double EpsEff = 0;     // the line model's at the band's centre
};

// The sections from port 1 to port 2 between the ladder's terminations.
struct MicrostripNetwork {
    zembro::Substrate Substrate;
    std::vector<MicrostripSection> Sections;
    double SourceOhms = 0;  // port 1
    double LoadOhms = 0;    // port 2
};

// The impedances the sections may take and the narrowest line the board's
// etching holds: a series inductor takes the line of ZMaxOhm (or of WMinMm
// where that is wider), a shunt capacitor the line of ZMinOhm.
struct MicrostripLimits {
    double ZMinOhm = 20;
    double ZMaxOhm = 120;
    double WMinMm = 0.1;
};

// A shunt capacitor whose low-impedance line would be electrically longer
// than this at the band's centre (radians) is an open stub instead.
inline constexpr double LongestShuntLineRadians = 1.0471975511965976;  // 60 degrees

// The in-band frequencies every figure is taken at: this many, evenly from
// F1 to F2 inclusive; the refinement works on a coarser even choice.
inline constexpr int MicrostripBandSamples = 1001;
inline constexpr int MicrostripRefinementSamples = 41;

struct MicrostripRealisation {
    MicrostripNetwork Network;
    double GammaMax = 0;        // the distributed network's worst in-band |Gamma| at port 1
    double LumpedGammaMax = 0;  // the lumped ladder's, over the same frequencies
    double StartGammaMax = 0;   // the sections before their lengths were refined
    int Evaluations = 0;        // of the refinement's reflections with their gradients
    std::string Problem;        // why no realisation was made; empty when made
    bool Made() const { return Problem.empty(); }
};

// Why the limits cannot bound a realisation, in words, or empty: each a
// finite number above 0, ZMin below ZMax.
std::string MicrostripLimitsProblem(const MicrostripLimits& limits);

// The band's frequencies in Hz: MicrostripBandSamples evenly from f1GHz to f2GHz.
std::vector<double> MicrostripBandFrequencies(double f1GHz, double f2GHz, int samples = MicrostripBandSamples);

// The chain (ABCD) matrix of the sections at frequencyHz, the line model's
// own at every section, each line lengthened by the step to a narrower
// neighbour on the path and each stub by its open end.
struct ChainMatrix {
    std::complex<double> A{1}, B{0}, C{0}, D{1};
};
ChainMatrix SectionsChainMatrix(const MicrostripNetwork& network, double frequencyHz);

// How much longer than its copper section k acts at frequencyHz, mm: a
// line's steps to narrower neighbours less the displacements of the stubs'
// junctions beside it, a stub's open end less its junction's displacement.
double SectionExtensionMm(const MicrostripNetwork& network, int k, double frequencyHz);

// The T-junction of stub k with the path (its main arms the lines either
// side, a missing one at a port taken as the other's width); nothing for a
// line or a stub with no line beside it.
std::optional<TeeJunction> SectionJunction(const MicrostripNetwork& network, int k, double frequencyHz);

// |Gamma| at port 1, looking into the sections loaded by LoadOhms, referred to SourceOhms.
double MicrostripReflection(const MicrostripNetwork& network, double frequencyHz);

// The realisation of a lumped ladder of series inductors and shunt
// capacitors (port 1 first) over the band f1GHz to f2GHz.
MicrostripRealisation RealiseInMicrostrip(const Network& lumped, const Substrate& substrate,
                                          const MicrostripLimits& limits, double f1GHz, double f2GHz);

// The name of a section's kind and of its connection as the exports write them.
inline const char* SectionKindName(SectionKind kind) { return kind == SectionKind::Line ? "line" : "open_stub"; }
inline const char* SectionConnectionName(BranchPlacement p) { return p == BranchPlacement::Series ? "series" : "shunt"; }

}  // namespace zembro
