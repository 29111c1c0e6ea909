#pragma once

// The units of a design and the factors between them. A design is typed in GHz
// and ohms, carried in MHz inside the synthesis and listed in nH and pF; the
// analysis works in SI units (hertz, henry, farad, radians per second).

#include <numbers>

namespace zembro {

// pi as a double: the same value as 4 atan(1), which the design's formulas name.
inline constexpr double Pi = std::numbers::pi;

namespace units {

inline constexpr double MhzPerGhz = 1000;  // a typed band edge in GHz to MHz
inline constexpr double HzPerGhz = 1e9;
inline constexpr double HzPerMhz = 1e6;
inline constexpr double HenryPerNanohenry = 1e-9;
inline constexpr double FaradPerPicofarad = 1e-12;
inline constexpr double NanohenryPerHenry = 1e9;
inline constexpr double PicofaradPerFarad = 1e12;
inline constexpr double NanosecondsPerSecond = 1e9;

// Products of the design's own units.
inline constexpr double OhmsPerMhzNanohenry = 0.001;       // omega L: MHz x nH -> ohm
inline constexpr double SiemensPerMhzPicofarad = 1E-6;     // omega C: MHz x pF -> siemens
inline constexpr double NanohenryPerOhmPerMhz = 1000;      // Z / omega: ohm / MHz -> nH
inline constexpr double PicofaradPerSiemensPerMhz = 1000000;  // Y / omega: 1 / (ohm MHz) -> pF

}  // namespace units
}  // namespace zembro
