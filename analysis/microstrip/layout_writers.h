#pragma once

// The microstrip network as files: the sections as a CSV table and as a
// SPICE subcircuit of lossy lines, and its copper to place on a board, a
// KiCad footprint (.kicad_mod) or a DXF drawing. Each returns the file's
// whole text, for the whole-file writer.
//
// The copper, in mm: the path runs along x from port 1 at x = 0, centred on
// y = 0, each line a rectangle of its width and length; a stub stands at the
// node between the lines around it, centred on that node along x, its copper
// from the path's centre line to its open end, at negative y (upwards on a
// KiCad board). A pad at each port lies on the copper of the line there, its
// width, and min(PortPadMm, the line's length) long.

#include <string>
#include <vector>

#include "analysis/microstrip/realisation.h"

namespace zembro {

inline constexpr double PortPadMm = 0.5;

struct CopperRectangle {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // mm, X1 < X2, Y1 < Y2
};

struct CopperLayout {
    std::vector<CopperRectangle> Sections;  // one a section, in the sections' order
    CopperRectangle Pad1, Pad2;             // at port 1 and port 2
};

CopperLayout LayoutCopper(const MicrostripNetwork& network);

// "position,kind,connection,element,z0_ohm,eeff,width_mm,length_mm", a row a
// section from port 1, every number by its shortest exact digits.
std::string MicrostripSectionsCsv(const MicrostripNetwork& network);

// "frequency_ghz,gamma_microstrip,gamma_lumped": |Gamma| at port 1 of the
// sections and of the lumped ladder they stand for, each between its
// terminations, at the band's MicrostripBandSamples frequencies from F1 to
// F2, every number by its shortest exact digits.
std::string MicrostripResponseCsv(const MicrostripNetwork& network, const Network& lumped, double f1GHz, double f2GHz);

// A subcircuit ZEMBRO_MICROSTRIP P1 P2 of ngspice's lossy lines (LTRA): each
// line's R, L and C per metre at the band's centre (the dielectric's loss
// within R) and its length as it acts (its copper, its steps and a stub's
// open end), with a test bench in comments as the ladder's netlist has.
std::string MicrostripSpiceNetlist(const MicrostripNetwork& network, double f1GHz, double f2GHz);

// The copper as a KiCad footprint of the format of KiCad 6 and later: filled
// rectangles on F.Cu, the pads "1" and "2" (SMD, F.Cu with paste and mask).
// Coordinates in mm to 6 decimals, KiCad's own resolution of 1 nm.
std::string MicrostripFootprint(const MicrostripNetwork& network, const std::string& name);

// The copper as a DXF drawing (R12, mm): each rectangle a closed polyline on
// the layer COPPER, each pad on the layer PADS.
std::string MicrostripDxf(const MicrostripNetwork& network);

}  // namespace zembro
