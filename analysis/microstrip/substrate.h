#pragma once

// The board a microstrip ladder is etched on: its dielectric and its copper,
// and the named laminates Zembro ships (data/laminates.txt), read by a strict
// reader that names the line of every fault.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// Annealed copper, S/m.
inline constexpr double CopperConductivity = 5.8e7;

struct Substrate {
    double RelativePermittivity = 3.66;  // er of the dielectric
    double HeightMm = 0.508;             // h, dielectric between strip and ground, mm
    double CopperUm = 35;                // t, the strip's thickness, um
    double LossTangent = 0.0037;         // tan delta of the dielectric
    double Conductivity = CopperConductivity;  // sigma of the strip, S/m
};

// Why a substrate cannot carry a line model, in words, or nothing: er of 1 or
// more, a height above 0, a thickness of 0 or more and below the height, a
// loss tangent from 0 to below 1, a conductivity above 0, all finite.
std::optional<std::string> SubstrateProblem(const Substrate& substrate);

struct Laminate {
    std::string Name;
    zembro::Substrate Substrate;
};

// The laminates of a file, or the first fault met with its line ("line 7: ...").
struct LaminateReading {
    std::vector<Laminate> Laminates;
    std::string Problem;  // empty when read
    bool Read() const { return Problem.empty(); }
};

// One laminate a line: a name (letters, digits, '-', '_', '.', '+'), then the
// relative permittivity, the height in mm, the copper thickness in um, the
// loss tangent and the conductivity in S/m, each one plain decimal number
// (the settings' rule). Blank lines and text from '#' on are comments. A
// line of other fields, a number that is none or outside its range, and a
// name given twice are refused.
LaminateReading ReadLaminates(std::string_view text);

// The laminates shipped with the program (data/laminates.txt, built in).
std::string_view ShippedLaminatesText();
std::vector<Laminate> ShippedLaminates();

// The shipped laminate of that name, or nothing.
std::optional<Substrate> ShippedLaminate(std::string_view name);

}  // namespace zembro
